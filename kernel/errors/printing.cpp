// Turning an error chain into lines. Nothing here allocates, so a chain that reports a lack of memory
// can always be shown.
#include <zavkl/str.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "kernel/errors/registry.hpp"

namespace {

// One printed line. An over-long piece is cut, which leaves room for the pieces after it.
class Line {
public:
    ZAVKL_PRINTF(2, 3) void append(const char* format, ...) {
        va_list arguments;
        va_start(arguments, format);
        zavkl_str_vsnprintf(end_, std::min<size_t>(kPieceSize, std::end(text_) - end_), format, arguments);
        va_end(arguments);
        end_ += std::strlen(end_);
    }

    // As append("%s ", text), without the formatter, which costs several times as much: most lines are a
    // message and nothing else.
    void append_word(const char* text) {
        const size_t room = std::min<size_t>(kPieceSize, std::end(text_) - end_);
        if (room == 0) return;
        const size_t length = std::min(std::strlen(text), room - 1);
        std::memcpy(end_, text, length);
        end_ += length;
        if (length < room - 1) *end_++ = ' ';
        *end_ = '\0';
    }

    const char* text() const { return text_; }

private:
    static constexpr size_t kPieceSize = 4106;
    char text_[5096];
    char* end_ = text_;
};

void zavkl_error_format(const zavkl_error_t& link, Line& line) {
    constexpr const char* kLabels[] = {"Error", "Warning", "Malfunction", "Assert"};
    if (link.type != ZAVKL_ERROR_TYPE_PLAIN) {
        if (link.type < std::size(kLabels)) line.append("%s", kLabels[link.type]);
        if (link.code != 0) line.append("(%d)", link.code);
        line.append(": ");
    }
    if (const char* text = link.message ? link.message : zav::error_code_text(link.code)) {
        line.append_word(text);
    } else {
        line.append("Unknown ZavKL error (code=%d) ", link.code);
    }
    if (link.file && link.func) line.append("[%s(%d), %s]", link.file, link.line, link.func);
}

bool repeats_earlier_link(const zavkl_error_t* head, const zavkl_error_t* link) {
    if (link->message) return false;
    for (; head != link; head = head->cause) {
        if (!head->message && head->code == link->code) return true;
    }
    return false;
}

}  // namespace

zavkl_error_t* zavkl_error_handle(zavkl_error_t* chain, zavkl_error_handler_fn handler, void* data) {
    for (const zavkl_error_t* link = chain; link; link = link->cause) {
        if (repeats_earlier_link(chain, link)) continue;
        Line line;
        zavkl_error_format(*link, line);
        handler(line.text(), data);
    }
    return chain;
}

void zavkl_error_stdhandler(const char* line, void* stream) {
    std::fprintf(stream ? static_cast<FILE*>(stream) : stderr, "%s\n", line);
}
