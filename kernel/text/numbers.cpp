// Text to numbers, strictly, and integers to and from text in the bases 2 to 62.
#include <zavkl/str.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <zavxx/error.hpp>

#include "kernel/text/bytes.hpp"
#include "kernel/text/numbers.hpp"

using namespace zav;

namespace {

// Turns text into numbers and back, along two separate paths. The scan_number overloads run
// strtoll or strtod and pass the outcome to accept, which wants the text used up to its end;
// convert adds an error message for the zavkl_str_to_* functions. The pair for other bases works
// on this table instead: a digit's index is its value, so 'A' is 10 and 'a' is 36. Its parser may
// stop before the end of the text and can report where.
constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

template <typename Number>
Scan accept(const char* text, const char* end, bool in_range, Number parsed, Number* value) {
    // Range is judged before shape, so 99999999999999999999x counts as out of range, not as
    // malformed.
    if (!in_range) return Scan::kOutOfRange;
    if (end == text || *end != '\0') return Scan::kMalformed;
    *value = parsed;
    return Scan::kNumber;
}

template <typename Integer>
Scan scan_integer(const char* text, Integer* value) {
    char* end = nullptr;
    // strtoll leaves errno alone on success, so an old ERANGE would make a good number fail.
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 10);
    // For int32_t, 3000000000 passes strtoll but fails in_range, and accept then drops the
    // narrowed copy.
    return accept(text, end, errno != ERANGE && std::in_range<Integer>(parsed), static_cast<Integer>(parsed),
                  value);
}

template <typename Number>
Error convert(const char* text, Number* value, int32_t code, const char* kind) {
    const Scan scan = scan_number(text, value);
    if (scan == Scan::kNumber) return {};
    if (scan == Scan::kMalformed) return failf(code, "Cannot convert string '%s' to %s", text, kind);
    return failf(code, "Cannot convert string '%s' to %s: %s", text, kind, std::strerror(ERANGE));
}

const char* behind_sign(const char* text) {
    return text + (*text == '+' || *text == '-');
}

// Steps over a prefix that the base allows, and returns the base that holds.
int take_radix_prefix(const char*& text, int base) {
    if ((base == 0 || base == 16) && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text += 2;
        return 16;
    }
    if (base != 0) return base;
    // The leading zero stays in the text as an octal digit, so a lone 0 still yields a number, and
    // 017 reads as 15.
    return *text == '0' ? 8 : 10;
}

}  // namespace

Scan zav::scan_number(const char* text, int32_t* value) {
    return scan_integer(text, value);
}

Scan zav::scan_number(const char* text, int64_t* value) {
    return scan_integer(text, value);
}

Scan zav::scan_number(const char* text, double* value) {
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text, &end);
    // The C library also calls a subnormal result a range error, although it has converted it.
    const bool lost = errno == ERANGE && (parsed == 0 || std::isinf(parsed));
    return accept(text, end, !lost, parsed, value);
}

zavkl_error_t* zavkl_str_to_double(const char* text, double* value) {
    return convert(text, value, ZAVKL_EC_STR_TO_DOUBLE, "double");
}

zavkl_error_t* zavkl_str_to_integer(const char* text, int32_t* value) {
    return convert(text, value, ZAVKL_EC_STR_TO_INTEGER, "integer");
}

zavkl_error_t* zavkl_str_to_int64(const char* text, int64_t* value) {
    return convert(text, value, ZAVKL_EC_STR_TO_INTEGER, "int64");
}

int zavkl_str_is_integer(const char* text) {
    const std::string_view digits = behind_sign(text);
    // A bare sign leaves no digits and is refused. Size is not looked at, so a yes does not
    // promise that the number fits an integer type.
    return !digits.empty() && std::ranges::all_of(digits, is_decimal_digit);
}

zavkl_error_t* zavkl_str_base62_to_int64(const char* text, char** end, int base, int64_t* value) {
    const char* first = text + std::strspn(text, kWhiteSpace);
    const bool negative = *first == '-';
    first = behind_sign(first);
    base = take_radix_prefix(first, base);
    const std::string_view digits = kDigits.substr(0, std::max(base, 0));

    // Each digit is added with the number's sign, so the most negative value needs no special case.
    int64_t number = 0;
    const char* next = first;
    for (size_t digit; (digit = digits.find(*next)) != digits.npos; ++next) {
        const int64_t step = static_cast<int64_t>(digit);
        if (__builtin_mul_overflow(number, base, &number) ||
            __builtin_add_overflow(number, negative ? -step : step, &number)) {
            *value = negative ? INT64_MIN : INT64_MAX;
            return failf(ZAVKL_EC_STR_TO_INTEGER, "'%s' does not fit into 64-bit signed integer.", text);
        }
    }
    *value = number;
    // Without a digit, *end goes back to the start of the text, before white space, sign and
    // prefix, and *value is 0.
    if (end) *end = const_cast<char*>(next == first ? text : next);
    return nullptr;
}

size_t zavkl_str_int64_to_base62(int64_t value, int base, char* buffer, size_t size) {
    if (base < 2 || base > std::ssize(kDigits)) return 0;
    char text[1 + 64];  // a sign and the digits of base 2
    char* first = std::end(text);
    int64_t rest = value;
    // Digits come out last first and fill the array from its end. The remainder has the sign of
    // rest, so abs is taken of it and not of the value, as INT64_MIN has no positive counterpart.
    // In base 16, -255 gives F, F and then the sign: -FF.
    do {
        *--first = kDigits[std::abs(rest % base)];
        rest /= base;
    } while (rest != 0);
    if (value < 0) *--first = '-';
    return copy_bounded({first, std::end(text)}, buffer, size);
}
