// What the text units share: byte classes that ignore the locale, and the bounded copy.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zav {

inline constexpr char kWhiteSpace[] = " \t\n\v\f\r";

constexpr bool is_decimal_digit(char c) {
    return c >= '0' && c <= '9';
}

// Stores what fits of the text and a NUL, and returns the text's length. The two may overlap.
inline size_t copy_bounded(std::string_view text, char* buffer, size_t size) {
    if (size > 0) {
        const size_t kept = std::min(text.size(), size - 1);
        std::memmove(buffer, text.data(), kept);
        buffer[kept] = '\0';
    }
    return text.size();
}

}  // namespace zav
