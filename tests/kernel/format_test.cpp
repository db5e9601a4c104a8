/*
 * Checks the library's own printf-style formatter, mainly by running it beside the C library's
 * over a grid of flags, sizes and values. Separate tests pin down where its output is its own, how
 * it treats huge widths and precisions, and how the growing text buffer uses it. All but the
 * direct buffer calls and the pool and Text cases go through one helper that turns a negative
 * length into a fixed string.
 */
#include <zavkl/str.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <zavxx/text.hpp>

#include "tests/support/support.hpp"

namespace zav::test {
namespace {

// Takes formats that the compiler would object to.
std::string formatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char* text = nullptr;
    const int length = zavkl_str_vasprintf(&text, format, arguments);
    va_end(arguments);
    const Malloced<char> owner(text);
    // Built from the returned length, so a zero byte in the output would not shorten the result.
    return length < 0 ? "format error" : std::string(text, length);
}

// Every combination of flags, and some widths and precisions, against the C library.
template <typename T>
void expect_as_printf(std::initializer_list<const char*> conversions, std::initializer_list<T> values) {
    constexpr std::string_view kFlags = "-+ #0";
    // Five flags give 32 subsets, one bit each: chosen = 5 sets bits 0 and 2 and yields "%- ".
    for (unsigned chosen = 0; chosen < 1u << kFlags.size(); ++chosen) {
        std::string flags = "%";
        for (size_t i = 0; i < kFlags.size(); ++i) flags.append(chosen >> i & 1, kFlags[i]);
        for (const char* size : {"", "12", ".0", "9.3", ".15", "1300.1200"}) {
            for (const char* conversion : conversions) {
                const std::string format = flags + size + conversion;
                for (const T value : values) {
                    // The longest result, -1e400L under %Lf with 1200 decimals, takes about 1603
                    // characters.
                    char expected[2000];
                    std::snprintf(expected, sizeof expected, format.c_str(), value);
                    ASSERT_EQ(formatted(format.c_str(), value), expected) << format;
                }
            }
        }
    }
}

TEST(Format, AgreesWithTheCLibrary) {
    // The short forms must narrow the int: 40000 becomes -25536 under %hd and 64 under %hhu.
    expect_as_printf<int>({"d", "u", "o", "x", "X", "hd", "hhu"}, {0, 1, -1, 40000, INT_MIN});
    // These modifiers all read a long, which relies on long, long long, size_t and intmax_t having
    // one width.
    expect_as_printf<long>({"ld", "lli", "zu", "lo", "jx"}, {LONG_MIN, LONG_MAX, -1});
    expect_as_printf<double>({"f", "e", "E", "g", "G"}, {0, 0.5, -2.5, 0.1, 1e-5, 123456789, 1e15, -DBL_MAX,
                                                         DBL_TRUE_MIN, -INFINITY, NAN});
    expect_as_printf<double>({"a", "A"}, {0, 1, -0.1, 1e300});
    expect_as_printf<long double>({"Lf", "Lg"}, {0.1L, -1e400L});
    expect_as_printf<const char*>({"s"}, {"", "some text"});
}

TEST(Format, HasItsOwnSpellings) {
    EXPECT_EQ(formatted("%s %p %p", nullptr, nullptr, 0xABCL), "(null) (nil) 0xabc");
    // Negative zero and negative NaN lose their sign here, so neither appears among the values
    // compared with the C library.
    EXPECT_EQ(formatted("%g %.1f %+e %g", -0.0, -0.0, -0.0, -NAN), "0 0.0 +0.000000e+00 nan");
    // A negative width means left alignment, and a negative precision counts as none, hence six
    // decimals.
    EXPECT_EQ(formatted("%*c|%.*s|%.*f|100%%", -3, 'x', 2, "abc", -1, 1.0), "x  |ab|1.000000|100%");
    for (const char* bad : {"%", "%5", "%q", "%n", "%ls"}) EXPECT_EQ(formatted(bad, nullptr), "format error");
}

TEST(Format, IsSafeForEverySize) {
    char buffer[6];
    volatile int huge = INT_MAX;
    // "0." plus INT_MAX - 2 decimals is exactly INT_MAX characters, the longest length an int can
    // report.
    EXPECT_EQ(zavkl_str_snprintf(buffer, sizeof buffer, "%.*f", huge - 2, 0.5), INT_MAX);
    EXPECT_STREQ(buffer, "0.500");
    // The # flag keeps trailing zeros, so "0.00" plus INT_MAX digits exceeds an int and the call
    // fails.
    EXPECT_EQ(zavkl_str_snprintf(buffer, sizeof buffer, "%#.*g", huge, 0.001), -1);
    EXPECT_EQ(zavkl_str_snprintf(nullptr, 0, "%*d", huge, 1), INT_MAX);
    // INT_MIN has no positive counterpart in an int, so it cannot become a left-aligned width.
    EXPECT_EQ(formatted("%*d", INT_MIN, 1), "format error");
    EXPECT_EQ(formatted("%99999999999999999999d", 1), "format error");

    const char unterminated[] = {'a', 'b'};
    // The precision must stop the read after two bytes, as no terminator follows them.
    EXPECT_EQ(formatted("%.2s", unterminated), "ab");
    const Pool pool = new_pool();
    for (const size_t length : {255, 256, 100000}) {
        const std::string text(length, 'x');
        EXPECT_EQ(zavkl_str_psprintf(pool.get(), "%s", text.c_str()), text);
    }
}

TEST(Text, GrowsAndKeepsEveryByte) {
    Text text;
    text.clear();
    EXPECT_STREQ(text.c_str(), "");

    std::string expected;
    for (int i = 0; i < 700; ++i) {
        text.appendf("%*d", i, 7);
        text.append('\0');
        text.append("ab");
        // Widths 0 and 1 both give a bare "7", so the padding is i - 1 spaces but not below zero.
        expected += std::string(std::max(i - 1, 0), ' ') + '7' + '\0' + "ab";
    }
    Text moved = std::move(text);
    EXPECT_EQ(moved.view(), expected);
    moved.clear();
    moved.appendf("%g", -0.0);
    EXPECT_STREQ(moved.c_str(), "0");
}

}  // namespace
}  // namespace zav::test
