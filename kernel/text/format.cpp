// The kernel's printf.
//
// Each conversion is laid out as a Field: a few short pieces of text with runs of zeros between them.
// Runs and padding are only counts, and the output counts what it has no room for, so no width or
// precision needs memory of its own or time beyond what is stored. The digits come from std::to_chars,
// which is exact and knows no locale.
#include <zavkl/str.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <span>

#include "kernel/text/bytes.hpp"

using namespace zav;

namespace {

constexpr size_t kLongestText = INT_MAX;
constexpr int kDefaultPrecision = 6;
constexpr int kLowestFixedExponent = -4;  // of %g

enum class Length { kChar, kShort, kInt, kLong, kLongDouble };

// %z, %j, %t and %ll are all read as %l.
static_assert(sizeof(long) == sizeof(intmax_t) && sizeof(long) == sizeof(size_t));

struct Directive {
    bool left = false;
    bool zero_padded = false;
    bool alternate = false;
    std::string_view plus;  // what stands before a number that is not negative
    size_t width = 0;
    int precision = -1;  // negative for none
    Length length = Length::kInt;
    char conversion = '\0';

    bool upper_case() const { return conversion >= 'A' && conversion <= 'Z'; }
};

// The members are in the order of output.
struct Field {
    std::string_view sign;
    std::string_view radix;
    size_t leading_zeros = 0;
    std::string_view body;
    std::string_view point;
    size_t trailing_zeros = 0;
    std::string_view exponent;

    size_t size() const {
        return sign.size() + radix.size() + leading_zeros + body.size() + point.size() + trailing_zeros +
               exponent.size();
    }
};

class Output {
public:
    Output(char* buffer, size_t size) : next_(size > 0 ? buffer : nullptr), room_(size > 0 ? size - 1 : 0) {}

    void put(std::string_view text) {
        if (const std::span<char> place = claim(text.size()); !place.empty()) {
            std::memcpy(place.data(), text.data(), place.size());
        }
    }

    void put(const Field& field, const Directive& directive, bool may_pad_with_zeros = false) {
        const size_t padding = directive.width - std::min(directive.width, field.size());
        const bool zeros = may_pad_with_zeros && directive.zero_padded && !directive.left;
        if (!directive.left && !zeros) repeat(' ', padding);
        put(field.sign);
        put(field.radix);
        repeat('0', field.leading_zeros + (zeros ? padding : 0));
        put(field.body);
        put(field.point);
        repeat('0', field.trailing_zeros);
        put(field.exponent);
        if (directive.left) repeat(' ', padding);
    }

    // Ends the text and returns the length that it would have with room enough.
    size_t finish() {
        if (next_) *next_ = '\0';
        return length_;
    }

private:
    void repeat(char c, size_t count) { std::ranges::fill(claim(count), c); }

    std::span<char> claim(size_t count) {
        if (count == 0) return {};
        const std::span<char> place(next_, std::min(count, room_));
        next_ += place.size();
        room_ -= place.size();
        length_ += count;
        return place;
    }

    char* next_;
    size_t room_;
    size_t length_ = 0;
};

// A private copy of an argument list, so that the caller's can be used again.
class Arguments {
public:
    explicit Arguments(va_list list) { va_copy(list_, list); }
    Arguments(const Arguments&) = delete;
    ~Arguments() { va_end(list_); }

    template <typename T>
    T next() {
        return va_arg(list_, T);
    }

    template <typename Long, typename Int, typename Short, typename Char>
    Long next_integer(Length length) {
        switch (length) {
            case Length::kChar: return static_cast<Char>(next<int>());
            case Length::kShort: return static_cast<Short>(next<int>());
            case Length::kInt: return next<Int>();
            default: return next<Long>();
        }
    }

private:
    va_list list_;
};

// ---- Reading a directive ----

bool take(const char*& format, char c) {
    if (*format != c) return false;
    ++format;
    return true;
}

void take_flags(const char*& format, Directive& directive) {
    for (;; ++format) {
        switch (*format) {
            case '-': directive.left = true; break;
            case '0': directive.zero_padded = true; break;
            case '#': directive.alternate = true; break;
            case '+': directive.plus = "+"; break;
            case ' ':
                if (directive.plus.empty()) directive.plus = " ";
                break;
            default: return;
        }
    }
}

// A width or precision. Written digits saturate just above INT_MAX.
int64_t take_count(const char*& format, Arguments& arguments) {
    if (take(format, '*')) return arguments.next<int>();
    int64_t count = 0;
    for (; is_decimal_digit(*format); ++format) {
        count = std::min<int64_t>(count * 10 + (*format - '0'), kLongestText + 1);
    }
    return count;
}

Length take_length(const char*& format) {
    switch (*format++) {
        case 'h': return take(format, 'h') ? Length::kChar : Length::kShort;
        case 'l': take(format, 'l'); return Length::kLong;
        case 'j':
        case 't':
        case 'z': return Length::kLong;
        case 'L': return Length::kLongDouble;
        default: --format; return Length::kInt;
    }
}

Directive take_directive(const char*& format, Arguments& arguments) {
    Directive directive;
    take_flags(format, directive);
    const int64_t width = take_count(format, arguments);
    directive.left |= width < 0;
    directive.width = std::abs(width);
    if (take(format, '.')) directive.precision = std::min<int64_t>(take_count(format, arguments), INT_MAX);
    directive.length = take_length(format);
    directive.conversion = *format++;
    return directive;
}

// ---- Conversions ----

void to_upper_case(char* first, char* last) {
    std::transform(first, last, first, [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
}

void put_integer(Output& output, const Directive& directive, Field field, uint64_t magnitude, int base) {
    char digits[std::numeric_limits<uint64_t>::digits / 3 + 1];
    char* end = digits;
    if (magnitude != 0 || directive.precision != 0)
        end = std::to_chars(digits, std::end(digits), magnitude, base).ptr;
    if (directive.upper_case()) to_upper_case(digits, end);

    field.body = {digits, end};
    field.leading_zeros = std::max<ptrdiff_t>(directive.precision - (end - digits), 0);
    if (base == 8 && directive.alternate && field.leading_zeros == 0 && field.body != "0")
        field.leading_zeros = 1;
    output.put(field, directive, directive.precision < 0);
}

void put_signed(Output& output, const Directive& directive, int64_t value) {
    const uint64_t bits = value;
    put_integer(output, directive, {.sign = value < 0 ? "-" : directive.plus}, value < 0 ? -bits : bits, 10);
}

std::string_view hexadecimal_mark(const Directive& directive) {
    return directive.upper_case() ? "0X" : "0x";
}

void put_unsigned(Output& output, const Directive& directive, Arguments& arguments, int base) {
    const auto value = arguments.next_integer<unsigned long, unsigned, uint16_t, uint8_t>(directive.length);
    const bool marked = base == 16 && directive.alternate && value != 0;
    put_integer(output, directive, {.radix = marked ? hexadecimal_mark(directive) : ""}, value, base);
}

void put_pointer(Output& output, const Directive& directive, const void* pointer) {
    if (!pointer) return output.put({.body = "(nil)"}, directive);
    put_integer(output, directive, {.radix = "0x"}, reinterpret_cast<uintptr_t>(pointer), 16);
}

// With a precision the text need not be terminated.
void put_string(Output& output, const Directive& directive, const char* text) {
    if (!text) text = "(null)";
    const size_t length = directive.precision < 0 ? std::strlen(text) : strnlen(text, directive.precision);
    output.put({.body = {text, length}}, directive);
}

struct Notation {
    std::chars_format format;
    int64_t precision;  // negative for as many digits as it takes
};

// "%#g" keeps its trailing zeros, which std::to_chars cannot do, so it is resolved to %e or %f here.
template <typename Real>
Notation resolve_general(Real magnitude, int64_t significant, int exact_digits, std::span<char> scratch) {
    const char* end =
        std::to_chars(scratch.data(), scratch.data() + scratch.size(), magnitude,
                      std::chars_format::scientific, std::min<int64_t>(significant - 1, exact_digits))
            .ptr;
    scratch[end - scratch.data()] = '\0';
    const int exponent = std::atoi(std::strchr(scratch.data(), 'e') + 1);
    if (exponent < kLowestFixedExponent || exponent >= significant) {
        return {std::chars_format::scientific, significant - 1};
    }
    return {std::chars_format::fixed, significant - 1 - exponent};
}

Notation notation_of(const Directive& directive) {
    const int precision = directive.precision < 0 ? kDefaultPrecision : directive.precision;
    switch (directive.conversion) {
        case 'a':
        case 'A': return {std::chars_format::hex, directive.precision};
        case 'e':
        case 'E': return {std::chars_format::scientific, precision};
        case 'f':
        case 'F': return {std::chars_format::fixed, precision};
        default: return {std::chars_format::general, std::max(precision, 1)};
    }
}

// Kept out of line for its large buffer, which the other conversions should not pay for.
template <typename Real>
[[gnu::noinline]] void put_real(Output& output, const Directive& directive, Real value) {
    using Limits = std::numeric_limits<Real>;
    constexpr int kExactDigits = Limits::digits - Limits::min_exponent;  // all later ones are zeros
    char text[Limits::max_exponent10 + kExactDigits + sizeof "0."];

    const Real magnitude = std::abs(value);
    const bool finite = std::isfinite(value);
    Notation notation = notation_of(directive);
    if (finite && directive.alternate && notation.format == std::chars_format::general) {
        notation = resolve_general(magnitude, notation.precision, kExactDigits, text);
    }
    const int precision = std::min<int64_t>(notation.precision, kExactDigits);
    char* end = precision < 0
                    ? std::to_chars(text, std::end(text), magnitude, notation.format).ptr
                    : std::to_chars(text, std::end(text), magnitude, notation.format, precision).ptr;

    Field field{.sign = value < 0 ? "-" : directive.plus, .body = {text, end}};
    if (finite && notation.format != std::chars_format::general) {
        const bool hexadecimal = notation.format == std::chars_format::hex;
        char* exponent = std::find(text, end, hexadecimal ? 'p' : 'e');
        field.body = {text, exponent};
        field.exponent = {exponent, end};
        field.trailing_zeros = notation.precision - precision;
        if (hexadecimal) field.radix = hexadecimal_mark(directive);
        if (directive.alternate && field.body.find('.') == field.body.npos) field.point = ".";
    }
    if (directive.upper_case()) to_upper_case(text, end);
    output.put(field, directive, finite);
}

// False for a conversion that the formatter does not have.
bool put_argument(Output& output, const Directive& directive, Arguments& arguments) {
    const bool narrow = directive.length == Length::kInt;
    switch (directive.conversion) {
        case '%': output.put("%"); return true;
        case 'd':
        case 'i':
            put_signed(output, directive,
                       arguments.next_integer<long, int, int16_t, int8_t>(directive.length));
            return true;
        case 'o': put_unsigned(output, directive, arguments, 8); return true;
        case 'u': put_unsigned(output, directive, arguments, 10); return true;
        case 'x':
        case 'X': put_unsigned(output, directive, arguments, 16); return true;
        case 'p': put_pointer(output, directive, arguments.next<const void*>()); return true;
        case 'c': {
            const char c = static_cast<char>(arguments.next<int>());
            output.put({.body = {&c, 1}}, directive);
            return narrow;
        }
        case 's':
            if (narrow) put_string(output, directive, arguments.next<const char*>());
            return narrow;
        case 'a':
        case 'A':
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
            if (directive.length == Length::kLongDouble) {
                put_real(output, directive, arguments.next<long double>());
            } else {
                put_real(output, directive, arguments.next<double>());
            }
            return true;
        default: return false;
    }
}

bool put_formatted(Output& output, const char* format, Arguments& arguments) {
    for (;;) {
        const char* literal = format;
        while (*format != '\0' && *format != '%') ++format;
        output.put({literal, format});
        if (!take(format, '%')) return true;
        if (!put_argument(output, take_directive(format, arguments), arguments)) return false;
    }
}

// Formats into memory of exactly the size needed. Most texts are short and are formatted only once.
template <typename Allocate>
int format_new(char** text, const char* format, va_list arguments, Allocate allocate) {
    char first_try[256];
    const int length = zavkl_str_vsnprintf(first_try, sizeof first_try, format, arguments);
    const size_t size = static_cast<size_t>(length) + 1;
    *text = length < 0 ? nullptr : static_cast<char*>(allocate(size));
    if (!*text) return -1;
    if (size > sizeof first_try) return zavkl_str_vsnprintf(*text, size, format, arguments);
    std::memcpy(*text, first_try, size);
    return length;
}

}  // namespace

int zavkl_str_vsnprintf(char* buffer, size_t size, const char* format, va_list arguments) {
    Output output(buffer, size);
    Arguments remaining(arguments);
    const bool well_formed = put_formatted(output, format, remaining);
    const size_t length = output.finish();
    return well_formed && length <= kLongestText ? static_cast<int>(length) : -1;
}

int zavkl_str_vasprintf(char** text, const char* format, va_list arguments) {
    return format_new(text, format, arguments, std::malloc);
}

char* zavkl_str_pvsprintf(apr_pool_t* pool, const char* format, va_list arguments) {
    char* text = nullptr;
    format_new(&text, format, arguments, [pool](size_t size) { return apr_palloc(pool, size); });
    return text;
}

int zavkl_str_snprintf(char* buffer, size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = zavkl_str_vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}

int zavkl_str_asprintf(char** text, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = zavkl_str_vasprintf(text, format, arguments);
    va_end(arguments);
    return length;
}

char* zavkl_str_psprintf(apr_pool_t* pool, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char* text = zavkl_str_pvsprintf(pool, format, arguments);
    va_end(arguments);
    return text;
}
