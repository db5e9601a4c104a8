// The line editor. The text lives in the public record, where the history functions change it too; a read
// adds only the cursor. The whole row is drawn anew after every key.

#include <apr_strings.h>
#include <zavkl/readline.h>
#include <zavkl/str.h>

#include <algorithm>
#include <cstring>
#include <zavxx/owners.hpp>

#include "platform/os/terminal.hpp"

using namespace zav;

namespace {

constexpr uint64_t kFirstCapacity = 20;
constexpr uint64_t kSpareBytes = 10;
constexpr int32_t kEditedLine = -1;
constexpr int kRubout = 127;
constexpr const char* kClearScreen = "\033[2J\033[0;0H";

constexpr int control(char letter) {
    return letter - '@';
}

int key_code(os::NamedKey key) {
    switch (key) {
        case os::NamedKey::kDelete: return ZAVKL_RI_KEY_DELETE;
        case os::NamedKey::kUp: return ZAVKL_RI_KEY_UP;
        case os::NamedKey::kDown: return ZAVKL_RI_KEY_DOWN;
        case os::NamedKey::kRight: return ZAVKL_RI_KEY_RIGHT;
        case os::NamedKey::kLeft: return ZAVKL_RI_KEY_LEFT;
        case os::NamedKey::kEnd: return ZAVKL_RI_KEY_END;
        case os::NamedKey::kHome: return ZAVKL_RI_KEY_HOME;
        case os::NamedKey::kNone: break;
    }
    return ZAVKL_RI_KEY_NONE;
}

// There is no buffer before the first read.
const char* text_of(const zavkl_ri_t* editor) {
    return editor->line ? editor->line : "";
}

void replace_line(zavkl_ri_t* editor, const char* text) {
    const size_t size = std::strlen(text) + 1;
    if (!editor->line || size > std::strlen(editor->line) + 1) zavkl_ri_readline_growbuffer(editor, size);
    std::memcpy(editor->line, text, size);
}

// The reading of one line.
class Reading {
public:
    explicit Reading(zavkl_ri_t* editor) : editor_(editor) {}

    Error run() {
        const os::RawInput raw;
        editor_->console_mode = raw.earlier_mode();
        std::fflush(stdout);
        echo("%s", prompt());
        for (;;) {
            const int key = dl_readchar(editor_);
            echo("\r%*c\r", editor_->width - 1, ' ');
            const bool finished = ZAV_TRY(act(key));
            echo("\r%s%s", prompt(), editor_->line);
            if (finished) return {};
            echo("\r%s%.*s", prompt(), static_cast<int>(cursor_), editor_->line);
        }
    }

private:
    // Tells whether the key finishes the line.
    Result<bool> act(int key) {
        switch (key) {
            case ZAVKL_RI_KEY_NONE: return fail(ZAVKL_EC_CONSOLE_READ);
            case control('C'):
                echo("\n^C\n");
                replace_line(editor_, "");
                return true;
            case control('D'):
                echo("^D\n");
                if (length() == 0) return fail(ZAVKL_EC_CONSOLE_HALTED);
                return false;
            case '\r':
                if (length() > 0) ZAV_TRY(zavkl_ri_readline_addhist(editor_->line, editor_));
                [[fallthrough]];
            case '\n': insert('\n'); return true;
            default: edit(key); return false;
        }
    }

    void edit(int key) {
        switch (key) {
            case control('A'):
            case ZAVKL_RI_KEY_HOME: cursor_ = 0; break;
            case control('E'):
            case ZAVKL_RI_KEY_END: cursor_ = length(); break;
            case ZAVKL_RI_KEY_LEFT:
                if (cursor_ > 0) --cursor_;
                break;
            case control('L'): echo("%s", kClearScreen); [[fallthrough]];
            case ZAVKL_RI_KEY_RIGHT: cursor_ = std::min(cursor_ + 1, length()); break;
            case '\b':
            case kRubout:
                if (cursor_ > 0) erase(--cursor_);
                break;
            case ZAVKL_RI_KEY_DELETE: erase(cursor_); break;
            case ZAVKL_RI_KEY_UP:
            case ZAVKL_RI_KEY_DOWN:
                if (zavkl_ri_readline_hist(editor_, key == ZAVKL_RI_KEY_UP)) cursor_ = length();
                break;
            case control('K'):
            case control('N'):
            case control('P'): break;
            default: insert(static_cast<char>(key));
        }
    }

    // A line from the history fills its buffer, so one doubling may not be enough.
    void insert(char c) {
        while (length() + kSpareBytes >= editor_->capacity)
            zavkl_ri_readline_growbuffer(editor_, 2 * editor_->capacity);
        char* rest = editor_->line + cursor_++;
        std::memmove(rest + 1, rest, std::strlen(rest) + 1);
        *rest = c;
    }

    // Does nothing at the end of the line.
    void erase(size_t position) {
        char* rest = editor_->line + position;
        std::memmove(rest, rest + 1, std::strlen(rest));
    }

    ZAVKL_PRINTF(2, 3) void echo(const char* format, ...) const {
        if (!editor_->echo) return;
        va_list arguments;
        va_start(arguments, format);
        std::vprintf(format, arguments);
        va_end(arguments);
        std::fflush(stdout);
    }

    size_t length() const { return std::strlen(editor_->line); }
    const char* prompt() const { return editor_->prompt ? editor_->prompt : ""; }

    zavkl_ri_t* editor_;
    size_t cursor_ = 0;
};

Result<zavkl_ri_t*> create_editor(const char* prompt, uint32_t echo, apr_pool_t* parent) {
    Pool pool = ZAV_TRY(create_pool(parent));
    auto* editor = pool_new<zavkl_ri_t>(pool.get());
    editor->prompt = apr_pstrdup(pool.get(), prompt);
    editor->echo = echo;
    ZAV_TRY(zavkl_strlist_create(&editor->history, pool.get()));
    editor->line_pool = ZAV_TRY(create_pool(pool.get())).release();
    editor->pool = pool.release();
    return editor;
}

}  // namespace

zavkl_error_t* zavkl_ri_readline_init(zavkl_ri_t** editor, const char* prompt, uint32_t echo,
                                      apr_pool_t* pool) {
    return create_editor(prompt, echo, pool).wrap("Can't initialize readline.").store(editor);
}

void zavkl_ri_readline_terminate(zavkl_ri_t* editor) {
    apr_pool_destroy(editor->pool);
}

zavkl_error_t* zavkl_ri_readline(char** line, zavkl_ri_t* editor) {
    apr_pool_clear(editor->line_pool);
    editor->line = editor->saved_line = nullptr;
    zavkl_ri_readline_growbuffer(editor, kFirstCapacity);
    editor->hist_index = kEditedLine;
    editor->fresh = 1;

    const auto size = os::terminal_size();
    if (!size) return fail(ZAVKL_EC_CONSOLE_DIMENSIONS).wrap("Can't retrive line.");
    editor->width = size->columns;
    editor->height = size->rows;

    ZAV_TRY(Reading(editor).run());
    *line = editor->line;
    return nullptr;
}

zavkl_error_t* zavkl_ri_readline_addhist(const char* line, zavkl_ri_t* editor) {
    ZAV_TRY(zavkl_strlist_addfirst(editor->history, line, editor->pool),
            "Readline: can't add string to history.");
    ++editor->hist_count;
    return nullptr;
}

void zavkl_ri_readline_growbuffer(zavkl_ri_t* editor, uint64_t size) {
    editor->capacity = std::max<uint64_t>(size, 1);
    auto* buffer = static_cast<char*>(apr_pcalloc(editor->line_pool, editor->capacity));
    zavkl_str_strlcpy(buffer, text_of(editor), editor->capacity);
    editor->line = buffer;
}

int zavkl_ri_readline_hist(zavkl_ri_t* editor, int older) {
    if (!older && editor->fresh) return 0;
    const int32_t index = editor->hist_index + (older ? 1 : -1);
    const char* text = index == kEditedLine ? editor->saved_line : zavkl_strlist_getn(editor->history, index);
    if (!text) return 0;
    if (std::exchange(editor->fresh, 0)) editor->saved_line = apr_pstrdup(editor->line_pool, text_of(editor));
    editor->hist_index = index;
    replace_line(editor, text);
    return 1;
}

int dl_readchar(zavkl_ri_t*) {
    const os::Key key = os::read_key();
    if (const auto* byte = std::get_if<unsigned char>(&key)) return *byte;
    return key_code(std::get<os::NamedKey>(key));
}
