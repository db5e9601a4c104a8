/*
 * Drives the interactive line editor through a pseudo-terminal, with the test holding the keyboard
 * end. A helper thread waits for raw mode and writes the keys while the main thread reads the line
 * through redirected standard streams. Keys left unread stay for the next read, and one editor
 * with its history serves all the lines of a test. After each test the terminal modes must be back
 * to what they were.
 */
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zavkl/readline.h>

#include <csignal>
#include <thread>

#include "tests/support/support.hpp"

namespace zav::test {
namespace {

using namespace testing;

const std::string kUp = "\033[A", kDown = "\033[B", kLeft = "\033[D", kDelete = "\033[3~";

// Puts another file behind a standard stream for the length of a scope.
class Redirection {
public:
    // The stream is duplicated in the initialiser list, before the body replaces it; the
    // destructor needs that duplicate to put it back.
    Redirection(int stream, int file) : stream_(stream), saved_(dup(stream)) { point_at(file); }
    ~Redirection() {
        point_at(saved_);
        close(saved_);
    }

private:
    void point_at(int file) const {
        // Text still buffered would otherwise come out in the file switched to.
        std::fflush(stdout);
        dup2(file, stream_);
    }

    int stream_;
    int saved_;
};

// An editor on a pseudo-terminal of 6 columns.
class LineEditor : public Test {
protected:
    void SetUp() override {
        const winsize size{.ws_row = 24, .ws_col = 6};
        ASSERT_EQ(openpty(&keyboard, &terminal, nullptr, nullptr, &size), 0);
        ASSERT_OK(zavkl_ri_readline_init(&editor, "> ", 0, pool.get()));
        // Recorded before any editing, as the baseline for detecting raw mode and for the check in
        // TearDown.
        usual_modes = modes();
    }

    void TearDown() override {
        EXPECT_EQ(modes(), usual_modes);
        zavkl_ri_readline_terminate(editor);
        close(keyboard);
        close(terminal);
    }

    std::pair<tcflag_t, tcflag_t> modes() const {
        termios settings{};
        tcgetattr(terminal, &settings);
        return {settings.c_iflag, settings.c_lflag};
    }

    void wait_for_raw_mode() const {
        // Keys sent earlier would meet the terminal's usual processing, where Ctrl-C raises a
        // signal and a carriage return may be translated. Gives up after about five seconds.
        for (int i = 0; i < 5000 && modes() == usual_modes; ++i) usleep(1000);
    }

    // The line, or the code of the error.
    std::string read_line(int input, int output) {
        const Redirection in(STDIN_FILENO, input), out(STDOUT_FILENO, output);
        char* line = nullptr;
        zavkl_error_t* error = zavkl_ri_readline(&line, editor);
        return error ? std::to_string(code_of(error)) : line;
    }

    std::string type(const std::string& keys) {
        // Joined when the function returns, so the captured reference to keys stays valid
        // throughout.
        const std::jthread typist([&] {
            wait_for_raw_mode();
            EXPECT_EQ(write(keyboard, keys.data(), keys.size()), keys.size());
        });
        return read_line(terminal, terminal);
    }

    std::string screen() const {
        std::string text;
        // The output counts as complete after 100 ms of silence.
        pollfd drawn{keyboard, POLLIN};
        for (char c; poll(&drawn, 1, 100) > 0 && read(keyboard, &c, 1) == 1;) text += c;
        return text;
    }

    Pool pool = new_pool();
    zavkl_ri_t* editor = nullptr;
    int keyboard = -1, terminal = -1;
    std::pair<tcflag_t, tcflag_t> usual_modes;
};

TEST_F(LineEditor, ActsOnKeys) {
    // A carriage return inserts the line end at the cursor: "ab", Left, "x" gives "ax", the line
    // end, then "b". Ctrl-C yields an empty line. Ctrl-D fails with 120133 on an empty line but
    // does nothing after text. Deleting or moving past either end has no effect, and the modifier
    // in "1;5C" is ignored, so the cursor moves one character.
    const std::pair<std::string, std::string> cases[] = {
        {kUp + kDown + "a\r", "a\n"},
        {"ab" + kLeft + "x\r", "ax\nb"},
        {"bc\001a\005d\n", "abcd\n"},
        {"b\033[Ha\033OFc\033[1~\033[1;5C-\033[4~\r", "a-bc\n"},
        {"abcd\177" + kLeft + "\b\005\r", "ac\n"},
        {"ab" + kDelete + "\001\b" + kLeft + kDelete + "\f\f\r", "b\n"},
        {"a\013\016\020\004\t\023\032\xC3\xA9\r", "a\t\023\032\xC3\xA9\n"},
        {"abc\003", ""},
        {"\004", "120133"},
        // Shift-Tab, F5, F1 of the Linux console and Shift-F1 name no key here.
        {"a\033[Zb\033[15~\033[[A\033[1;2P\r", "ab\n"},
    };
    for (const auto& [keys, line] : cases) EXPECT_EQ(type(keys), line);
    EXPECT_EQ(screen(), "");
}

// The marks around pasted text are passed over, and a line end in it ends the line as if it was typed.
TEST_F(LineEditor, TakesPastedTextAsTyped) {
    const std::string paste = "\033[200~", pasted = "\033[201~";
    EXPECT_EQ(type("x" + paste + " = 1\rprint(x" + pasted), "x = 1\n");
    // The first read stopped at the carriage return, so "print(x" and the end mark still wait in
    // the terminal. Restoring the modes must not discard them.
    EXPECT_EQ(type(")\r"), "print(x)\n");
    EXPECT_EQ(editor->hist_count, 2);
}

TEST_F(LineEditor, BrowsesTheHistory) {
    for (const char* keys : {"one\r", "\r", "not kept\n", "two\r"}) type(keys);
    // Only non-empty lines ended by a carriage return are kept; a line feed ends a line without
    // recording it.
    EXPECT_EQ(editor->hist_count, 2);
    EXPECT_EQ(type(kUp + "!\n"), "two!\n");
    // A third Up stays on the oldest of the two entries.
    EXPECT_EQ(type(kUp + kUp + kUp + "\n"), "one\n");
    EXPECT_EQ(type(kUp + kUp + kUp + kDown + "\n"), "two\n");
    // Down past the newest entry brings back the unfinished line, and a further Down changes
    // nothing.
    EXPECT_EQ(type("new" + kUp + kDown + kDown + "\n"), "new\n");
}

TEST_F(LineEditor, GrowsItsBufferWheneverItIsShort) {
    const std::string text(25, 'x');
    EXPECT_EQ(type(text + "\r"), text + "\n");
    EXPECT_EQ(editor->capacity, 40);
    EXPECT_EQ(type(kUp + text + text + "\n"), text + text + text + "\n");
    // Three times 25 characters, the newline and the terminator need 77 bytes.
    EXPECT_GT(editor->capacity, 76);

    // The second recall leaves a buffer of three bytes, to which the edited line comes back.
    for (const char* line : {"ab", "a"}) ASSERT_OK(zavkl_ri_readline_addhist(line, editor));
    EXPECT_EQ(type(text + kUp + kUp + kDown + kDown + "\n"), text + "\n");
    EXPECT_GT(editor->capacity, 26);
}

TEST_F(LineEditor, DrawsTheRowAfterEveryKey) {
    editor->echo = 1;
    type("a" + kLeft + "\003");
    // Five blanks, one less than the width, so that erasing does not run into the last column.
    const std::string erase = "\r     \r";
    // Each key erases the row, draws it whole, then draws it again up to the cursor to place the
    // cursor there. After Left, that second pass is just the prompt.
    EXPECT_EQ(screen(), "> " + erase + "\r> a\r> a" + erase + "\r> a\r> " + erase + "\r\n^C\r\n\r> ");
}

TEST_F(LineEditor, FailsWithoutInputOrTerminal) {
    // Opens without trouble but is no terminal, so each stream can be tried alone: 120131 stands
    // for input and 120130 for output.
    const int nothing = open("/dev/null", O_RDWR);
    EXPECT_EQ(read_line(nothing, terminal), "120131");
    EXPECT_EQ(read_line(terminal, nothing), "120130");
    close(nothing);
}

TEST_F(LineEditor, RestoresTheTerminalWhenTheProcessIsStopped) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        read_line(terminal, terminal);
        // Leaves without running the exit handlers inherited from the test process.
        _exit(0);
    }
    wait_for_raw_mode();
    // Without this, a child that never reached raw mode would let the check in TearDown pass for
    // nothing.
    EXPECT_NE(modes(), usual_modes);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    // The child must still die of the signal after restoring the modes, not exit normally. Waiting
    // for it also ensures that TearDown sees the final modes.
    EXPECT_TRUE(KilledBySignal(SIGTERM)(status));
}

}  // namespace
}  // namespace zav::test
