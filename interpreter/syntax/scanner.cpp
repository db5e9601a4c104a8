// What the scanner's rules do beyond matching.
#include "interpreter/syntax/scanner.hpp"

#include <zavkl/escape.h>

#include <algorithm>

namespace zav {
namespace {

constexpr size_t kReadSize = 8192;

}  // namespace

// Flex matches an unfinished token again from its start after every refill. Once a token is long, a refill
// therefore brings as much again (but never more than the line), which keeps scanning linear.
size_t Scanner::read(std::span<char> buffer, size_t pending) {
    const size_t wanted = pending < kReadSize ? 1 : std::min(pending, buffer.size());
    size_t filled = 0;
    while (filled < wanted && !drained_) {
        const size_t room = std::min(buffer.size() - filled, kReadSize);
        const size_t count = zav_parse_get_next_chars(&parser_, &buffer[filled], room);
        drained_ = count == 0;
        filled += count;
        if (count > 0 && buffer[filled - 1] == '\n') break;
    }
    return filled;
}

void Scanner::start_line(zav_location_t& location) {
    location.first_line = location.last_line = ++line_;
    rewind_column();
}

// No escape sequence is shorter than what it stands for, so the record's own copy has room for the result.
// A string with a bad sequence stays as it was written.
zav_ast_symbol_t* Scanner::decoded_string(const zav_location_t& location) {
    const std::string_view written = literal_.view();
    zav_ast_symbol_t* string = symbol(written, ZAV_SYMBOL_STRING);
    if (written.find('\\') == written.npos) return string;

    size_t size = written.size() + 1;
    Error error = zavkl_str_escape_parse(string->name, &size, written.data(), written.size(), false, false);
    if (!error.clear()) return string;
    complain(location, "Invalid escape sequence in string.\n");
    return symbol(written, ZAV_SYMBOL_STRING);
}

void Scanner::complain(const zav_location_t& location, const char* format, ...) {
    Text message;
    va_list arguments;
    va_start(arguments, format);
    message.vappendf(format, arguments);
    va_end(arguments);
    yyerror(&location, &parser_, handle_, "%s", message.c_str());
    failed_ = true;
}

}  // namespace zav
