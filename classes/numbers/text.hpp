// The texts that "to_s" gives for an Integer and a Float, for code that writes them where they are needed
// instead of making a String of each.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zav {

// Room for either text.
using NumberText = std::array<char, 32>;

// In decimal.
std::string_view integer_text(int64_t x, NumberText& room);

// Writes the decimal digits of x from `first` on, and gives their end.
char* decimal_digits(uint64_t x, char* first);

// Fifteen significant digits, and a point kept on a whole number.
std::string_view float_text(double x, NumberText& room);

}  // namespace zav
