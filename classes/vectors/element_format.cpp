// Element formats are checked with PCRE2 and then left to the C library's printf.
#include "classes/vectors/element_format.hpp"

// Prints single elements with the C library and matches printf formats against a compiled PCRE2
// pattern. FormatPattern::compile() has to succeed before check() can accept a format. The width
// has to be defined before pcre2.h is included, which picks its 8-bit functions and types by it.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <zav/errors.h>

#include <array>
#include <cstdio>
#include <zavxx/owners.hpp>

namespace zav {
namespace {

constexpr size_t kMessageSize = 120;

std::array<char, kMessageSize> message_of(int result) {
    std::array<char, kMessageSize> message{};
    pcre2_get_error_message(result, reinterpret_cast<PCRE2_UCHAR*>(message.data()), message.size());
    // Returned by value, so the text lives until the end of the caller's full expression, long
    // enough for failf() to read it.
    return message;
}

Error invalid_format(const char* format, const char* reason) {
    return failf(ZavInvalidArgumentEC, "Invalid format '%s' (%s)", format, reason);
}

}  // namespace

Error append_element(Text& text, const char* format, ...) {
    char* printed = nullptr;
    va_list arguments;
    va_start(arguments, format);
    const int length = vasprintf(&printed, format, arguments);
    va_end(arguments);
    if (length < 0) return too_wide(format);
    // Owned only from here on: after a failed vasprintf() the pointer may hold anything and must
    // not be freed.
    const Malloced<char> owner(printed);
    text.append({printed, static_cast<size_t>(length)});
    return {};
}

Error too_wide(const char* format) {
    return invalid_format(format, "too wide");
}

Error FormatPattern::compile(const char* pattern, int32_t error_code) {
    // Frees what an earlier compile() left, so a pattern can be compiled again without a leak.
    release();
    int result = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, 0, &result, &offset,
                          nullptr);
    if (!code_) return failf(error_code, "Cannot compile regex, %s", message_of(result).data());
    match_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    return match_ ? Error() : fail(error_code, "Cannot allocate regex match data");
}

void FormatPattern::release() {
    pcre2_match_data_free(std::exchange(match_, nullptr));
    pcre2_code_free(std::exchange(code_, nullptr));
}

// Once released, which a script's "fini" may see at shut-down, the pattern refuses every format.
Error FormatPattern::check(const char* format) const {
    const int result = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(format), PCRE2_ZERO_TERMINATED, 0, 0,
                                   match_, nullptr);
    // The match data was sized from the pattern, so a match gives at least 1; a format that does
    // not fit gives a negative code, which message_of() puts into words.
    return result > 0 ? Error() : invalid_format(format, message_of(result).data());
}

}  // namespace zav
