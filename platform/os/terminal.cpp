#include "platform/os/terminal.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>

namespace zav::os {
namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr int kWaitForever = -1;

// The bytes of one sequence arrive together, so an ESC that stays alone for this long is the key itself.
constexpr int kSequenceMilliseconds = 100;

constexpr int kStopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// What follows "ESC [" or "ESC O" on xterm, the Linux console and rxvt, without the modifiers.
constexpr struct {
    std::string_view sequence;
    NamedKey key;
} kSequences[] = {
    {"A", NamedKey::kUp},   {"B", NamedKey::kDown},  {"C", NamedKey::kRight}, {"D", NamedKey::kLeft},
    {"H", NamedKey::kHome}, {"1~", NamedKey::kHome}, {"7~", NamedKey::kHome}, {"3~", NamedKey::kDelete},
    {"F", NamedKey::kEnd},  {"4~", NamedKey::kEnd},  {"8~", NamedKey::kEnd},
};

termios earlier_settings;

void restore_settings() {
    tcsetattr(STDIN_FILENO, TCSANOW, &earlier_settings);
}

void restore_and_stop(int signal) {
    restore_settings();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A signal that the program handles or ignores is left to the program.
void replace_stop_handlers(void (*expected)(int), void (*replacement)(int)) {
    for (const int signal : kStopSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == expected)
            std::signal(signal, replacement);
    }
}

std::optional<unsigned char> read_byte(int milliseconds) {
    for (;;) {
        pollfd input{.fd = STDIN_FILENO, .events = POLLIN};
        unsigned char byte = 0;
        ssize_t count = poll(&input, 1, milliseconds);
        if (count > 0) count = read(STDIN_FILENO, &byte, 1);
        if (count > 0) return byte;
        if (count == 0 || (errno != EINTR && errno != EAGAIN)) return {};
    }
}

// A sequence is a run of parameter bytes and one final byte. Nothing for one that names no key here, which
// covers one cut short.
std::optional<NamedKey> read_sequence() {
    constexpr unsigned char kFirstFinalByte = '@';
    std::string parameters;
    std::optional<unsigned char> byte;
    while ((byte = read_byte(kSequenceMilliseconds)) && *byte < kFirstFinalByte) parameters += *byte;
    if (!byte) return {};
    if (*byte == '[') read_byte(kSequenceMilliseconds);  // the Linux console's F1 is "ESC [ [ A"

    std::string sequence = *byte == '~' ? parameters.substr(0, parameters.find(';')) : "";
    sequence += *byte;
    for (const auto& known : kSequences)
        if (known.sequence == sequence) return known.key;
    return {};
}

// Nothing for a sequence that names no key here.
std::optional<Key> read_key_or_sequence() {
    std::optional<unsigned char> byte = read_byte(kWaitForever);
    if (!byte) return NamedKey::kNone;
    // An ESC directly in front of a key says that Alt was held, which does not change the key.
    while (*byte == kEscape) {
        byte = read_byte(kSequenceMilliseconds);
        if (!byte) return kEscape;
        if (*byte == '[' || *byte == 'O') return read_sequence();
    }
    return *byte;
}

}  // namespace

std::optional<TerminalSize> terminal_size() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
    return TerminalSize{size.ws_col, size.ws_row};
}

RawInput::RawInput() : active_(tcgetattr(STDIN_FILENO, &earlier_settings) == 0) {
    if (!active_) return;
    replace_stop_handlers(SIG_DFL, restore_and_stop);
    termios raw = earlier_settings;
    raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | ISTRIP | IXON);
    raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

RawInput::~RawInput() {
    if (!active_) return;
    restore_settings();
    replace_stop_handlers(restore_and_stop, SIG_DFL);
}

uint32_t RawInput::earlier_mode() const {
    return active_ ? earlier_settings.c_lflag : 0;
}

// Shift-Tab, the function keys and the marks around pasted text, among others, are passed over; what was
// pasted then comes as if it was typed.
Key read_key() {
    for (;;) {
        if (const std::optional<Key> key = read_key_or_sequence()) return *key;
    }
}

}  // namespace zav::os
