/*
 * Checks number conversion, editing, path splitting, escapes and record parsing on C strings,
 * often by tables of input and expected output. Several calls that fill a buffer report the length
 * they needed, so the tests check both the shortened text and that number. The tokenizer carries a
 * record from line to line, so there the order of calls matters.
 */
#include <zavkl/escape.h>
#include <zavkl/prsd.h>
#include <zavkl/str.h>
#include <zavkl/util.h>

#include <algorithm>
#include <cfloat>
#include <numeric>
#include <span>

#include "tests/support/support.hpp"

namespace zav::test {
namespace {

using namespace std::string_literals;

TEST(Strings, ParsesNumbersStrictly) {
    int32_t small = 0;
    EXPECT_OK(zavkl_str_to_integer(" -2147483648", &small));
    for (const std::string text : {"", " ", "12 ", "0x10", "+"}) {
        EXPECT_EQ(printed(zavkl_str_to_integer(text.c_str(), &small)),
                  "Error(120062): Cannot convert string '" + text + "' to integer \n");
    }
    EXPECT_EQ(printed(zavkl_str_to_integer("2147483648", &small)),
              "Error(120062): Cannot convert string '2147483648' to integer: "s + strerror(ERANGE) + " \n");
    // Failed conversions must not touch the output.
    EXPECT_EQ(small, INT32_MIN);

    int64_t large = 0;
    EXPECT_OK(zavkl_str_to_int64("+9223372036854775807", &large));
    EXPECT_THAT(printed(zavkl_str_to_int64("-9223372036854775809", &large)),
                testing::HasSubstr("to int64: "));
    EXPECT_EQ(large, INT64_MAX);

    double real = 0;
    // The smallest subnormal is a valid number although strtod may set ERANGE for it; 1e-999 falls
    // to zero and is refused.
    for (const auto& [text, value] :
         {std::pair{"0x1p3", 8.0}, {"1e-308", 1e-308}, {"5e-324", DBL_TRUE_MIN}}) {
        EXPECT_OK(zavkl_str_to_double(text, &real));
        EXPECT_EQ(real, value);
    }
    for (const char* text : {"1e5x", "1e999", "1e-999"})
        EXPECT_EQ(code_of(zavkl_str_to_double(text, &real)), 120063);

    EXPECT_TRUE(zavkl_str_is_integer("-0012"));
    for (const char* text : {"", "-", " 1", "1.0"}) EXPECT_FALSE(zavkl_str_is_integer(text)) << text;
}

TEST(Strings, ConvertsInEveryRadix) {
    // The longest case is INT64_MIN in base 2: a sign, 64 digits and the terminator make 66.
    char buffer[70];
    int64_t value = 0;
    for (int base = 2; base <= 62; ++base) {
        for (const int64_t number : {INT64_MIN, int64_t{0}, INT64_MAX}) {
            zavkl_str_int64_to_base62(number, base, buffer, sizeof buffer);
            EXPECT_OK(zavkl_str_base62_to_int64(buffer, nullptr, base, &value));
            EXPECT_EQ(value, number) << base;
        }
    }
    // The digits are 61, 35 and 0, spelled -zZ0. Four bytes hold -zZ and the terminator, but the
    // full length of 4 is returned.
    EXPECT_EQ(zavkl_str_int64_to_base62(-(61 * 62 * 62 + 35 * 62), 62, buffer, 4), 4u);
    EXPECT_EQ(zavkl_str_int64_to_base62(1, 63, buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "-zZ");

    // Base 0 picks the radix from the prefix: -0x1F is -31, and 07778 is read as octal 777, which
    // is 511, up to the 8. With an explicit base 16 the prefix is not accepted and the whole text
    // is left over.
    const struct {
        const char* text;
        int base;
        int64_t value;
        const char* rest;
    } cases[] = {
        {"  -0x1F!", 0, -31, "!"}, {"07778", 0, 511, "8"}, {"777", 0, 777, ""}, {"0xff", 16, 0, "0xff"}};
    for (const auto& c : cases) {
        char* end = nullptr;
        EXPECT_OK(zavkl_str_base62_to_int64(c.text, &end, c.base, &value));
        EXPECT_EQ(value, c.value);
        EXPECT_STREQ(end, c.rest);
    }
    EXPECT_EQ(printed(zavkl_str_base62_to_int64("9223372036854775808", nullptr, 10, &value)),
              "Error(120062): '9223372036854775808' does not fit into 64-bit signed integer. \n");
    // Unlike the strict parsers, an overflow here stores the nearest limit.
    EXPECT_EQ(value, INT64_MAX);
}

TEST(Strings, CopiesComparesAndEdits) {
    char buffer[8] = "abcd";
    // The result is the length of the joined text, 4 + 6, while the buffer holds 7 characters and
    // the terminator.
    EXPECT_EQ(zavkl_str_strlcat(buffer, "efghij", sizeof buffer), 10u);
    // The limit of 3 is below the length of the text, so nothing is added and the result is 3 + 1.
    EXPECT_EQ(zavkl_str_strlcat(buffer, "x", 3), 4u);
    EXPECT_STREQ(zavkl_str_replace_char(buffer, 'c', '-'), "ab-defg");
    // Trimming returns a pointer into the temporary string, which lives until the end of the
    // statement.
    EXPECT_STREQ(zavkl_str_trim("  x y \t"s.data()), "x y");
    EXPECT_STREQ(zavkl_str_trim(" \r\n"s.data()), "");

    EXPECT_EQ(zavkl_str_stricmp("ABC", "abc"), 0);
    EXPECT_LT(zavkl_str_stricmp("ABC", "abd"), 0);
    EXPECT_GT(zavkl_str_stricmp("a", "\xC3"), 0);
    EXPECT_EQ(zavkl_str_utf8_len("a\u00E9\u263A"), 3u);
    std::string every_byte;
    for (int byte = 1; byte < 256; ++byte) every_byte += static_cast<char>(byte);
    for (size_t start = 0; start < 9; ++start)  // the 64 continuation bytes at each place in a word
        EXPECT_EQ(zavkl_str_utf8_len(every_byte.c_str() + start), 255 - start - 64);
    // Each size, from the bytes below 0x80 on, and a zero in a whole word and in the last one.
    for (size_t size = 0; size <= every_byte.size(); ++size) {
        // Bytes 1 to 127 come first, then the 64 continuation bytes 0x80 to 0xBF, which do not
        // start a character.
        const size_t continuations = size > 127 ? std::min<size_t>(size - 127, 64) : 0;
        EXPECT_EQ(zavkl_str_utf8_count(every_byte.c_str(), size), size - continuations);
    }
    EXPECT_EQ(zavkl_str_utf8_count("ab\0cdefghij", 12), 2u);
    EXPECT_EQ(zavkl_str_utf8_count("abcdefgh\xC3\xA9\0x", 12), 9u);
    EXPECT_EQ(zavkl_str_utf8_count("abcdefghij\0l", 12), 10u);
    EXPECT_EQ(zavkl_str_utf8_count("abcdefghijkl", 12), 12u);

    EXPECT_STREQ(Malloced<char>(zavkl_str_replace("a.b.c", ".", "")).get(), "ab.c");
    // Inserted text is not searched again, or the replacement would not end.
    EXPECT_STREQ(Malloced<char>(zavkl_str_replace_all("aaa", "a", "aa")).get(), "aaaaaa");
    EXPECT_STREQ(Malloced<char>(zavkl_str_replace_all("abc", "", "x")).get(), "abc");
}

TEST(Paths, SplitAtEitherSeparator) {
    const struct {
        const char *path, *directory, *base;
    } cases[] = {{"a/b/c", "a/b", "c"}, {"a//b//", "a", "b"}, {"//a", "/", "a"},
                 {"a/", ".", "a"},      {"///", "/", "/"},    {"c:\\x", "c:", "x"},
                 {nullptr, ".", "."},   {"", ".", "."},       {"\\\\server\\share", "\\\\server", "share"}};
    char buffer[20];
    for (const auto& c : cases) {
        EXPECT_EQ(zavkl_util_dirname(c.path, buffer, sizeof buffer), strlen(c.directory));
        EXPECT_STREQ(buffer, c.directory);
        zavkl_util_basename(c.path, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.base);
    }
    // The result is the full length of a/bcd, though just a/ fits. With room for one byte basename
    // returns 0 and leaves the buffer alone, so a/ is still there.
    EXPECT_EQ(zavkl_util_dirname("a/bcd/e", buffer, 3), 5u);
    EXPECT_EQ(zavkl_util_basename("x", buffer, 1), 0u);
    EXPECT_STREQ(buffer, "a/");
}

// Measures, then converts into exactly that much room.
std::string unescaped(std::string_view text, bool wide = false) {
    // Both passes count the terminator in size, so it is taken off at the end. The explicit length
    // keeps zero bytes inside the text.
    size_t size = 0;
    if (zavkl_error_t* error = zavkl_str_escape_parse(nullptr, &size, text.data(), text.size(), wide, true)) {
        return "error " + std::to_string(code_of(error));
    }
    std::vector<char> buffer(size);
    EXPECT_OK(zavkl_str_escape_parse(buffer.data(), &size, text.data(), text.size(), wide, true));
    return {buffer.data(), size - 1};
}

TEST(Escapes, ResolveToBytesAndUtf8) {
    const std::pair<std::string_view, std::string> cases[] = {
        {R"(\a\b\t\n\v\f\r\q\\\0.)", "\a\b\t\n\v\f\rq\\\0."s},
        {R"(\u263a\777\1018\x4142\xE9\uFFFF)", "\u263A\u01FFA8A42\xE9"},
        {"\x80\\", "\x80\\"},
        {{R"(\x41)", 3}, "\x04"},
        {R"(\xg)", "error 120064"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(unescaped(text), expected);
    // In wide mode a raw byte is read as in code page 437, where 0xB0 is U+2591, while the escaped
    // \x80 stays U+0080. Each becomes two bytes, the low one first.
    EXPECT_EQ(unescaped("\xB0\\x80", true), "\x91\x25\x80\0"s);

    const char* position = "u20AC5";
    uint32_t value = 0;
    EXPECT_OK(esc_char(*position, &position, &value));
    EXPECT_EQ(value, 0x20ACu);
    EXPECT_STREQ(position, "5");

    char sequence[5] = "";
    char* end = sequence;
    size_t room = 4;
    // A value past U+10FFFF fails without using up room, since the next call needs all four bytes.
    EXPECT_EQ(convert_from_ucs(0x110000, &end, &room), -1);
    EXPECT_EQ(convert_from_ucs(0x1F600, &end, &room), 1);
    EXPECT_STREQ(sequence, "\U0001F600");
}

TEST(Escapes, SpellEveryByteReversibly) {
    std::string bytes(256, '\0');
    std::iota(bytes.begin(), bytes.end(), 0);
    size_t size = 1;
    EXPECT_OK(zavkl_str_escape_unparse(nullptr, &size, bytes.data(), bytes.size()));
    std::vector<char> text(size);
    EXPECT_OK(zavkl_str_escape_unparse(text.data(), &size, bytes.data(), bytes.size()));
    EXPECT_THAT(text.data(), testing::HasSubstr(R"(\x1F !\"#$%&\'()"));
    EXPECT_EQ(unescaped(text.data()), bytes);
}

TEST(Escapes, NeverSplitASequenceInAShortBuffer) {
    char buffer[5];
    size_t size = 3;
    EXPECT_OK(zavkl_str_escape_parse(buffer, &size, "abcdef", 6, false, false));
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(size, 7u);
    size = 4;
    EXPECT_EQ(code_of(zavkl_str_escape_parse(buffer, &size, R"(a\u263A)", 7, false, false)), 0);

    size = sizeof buffer;
    // The tab takes 2 characters; \x01 needs 4 more and the terminator, which is beyond 5. It is
    // left out whole, and size counts what was written.
    EXPECT_EQ(code_of(zavkl_str_escape_unparse(buffer, &size, "\t\1A", 3)), 120066);
    EXPECT_STREQ(buffer, R"(\t)");
    EXPECT_EQ(size, 3u);
}

class Tokenizer : public testing::Test {
protected:
    // All tokens of the record so far, each marked with its kind.
    std::string parse(const std::string& line) {
        // The record is not reset between calls, so the returned text covers earlier lines too.
        EXPECT_OK(zavkl_prsd_parse_p(&record_, line.c_str(), " =,\t\r\n", pool_.get()));
        std::ostringstream text;
        for (const zavkl_prsd_token_t& token : std::span(record_.tokens, record_.n_tokens)) {
            if (token.kind == ZAVKL_PRSD_INTEGER) text << "i:" << token.i << '|';
            if (token.kind == ZAVKL_PRSD_DOUBLE) text << "d:" << token.d << '|';
            if (token.kind == ZAVKL_PRSD_STRING) text << "s:" << token.s << '|';
        }
        return text.str();
    }

    Pool pool_ = new_pool();
    zavkl_prsd_t record_{};
};

TEST_F(Tokenizer, TypesTokens) {
    // The empty quotes give no token and the lone backslash is dropped. 3000000000 exceeds int32_t
    // and becomes a double, as does 0x10. Quoted text is typed too: " 7" is an integer, but "7 "
    // with its trailing blank stays a string.
    EXPECT_EQ(parse(R"(1, 2.5="a b" "" a"b\ 3000000000 0x10 " 7" "7 " \ x)"),
              R"(i:1|d:2.5|s:a b|s:a"b\|d:3e+09|d:16|i:7|s:7 |s:x|)");
    EXPECT_EQ(std::tuple(record_.n_ints, record_.n_doubles, record_.n_strings), std::tuple(2u, 3u, 4u));
    EXPECT_FALSE(zavkl_prsd_incomplete(&record_));
}

TEST_F(Tokenizer, CarriesItsStateToTheNextLine) {
    parse("1 \\ \n");
    // A lone backslash at the end of a line asks for more; an open quote, as in the next line,
    // does not.
    EXPECT_TRUE(zavkl_prsd_incomplete(&record_));
    parse("\"a\n");
    EXPECT_FALSE(zavkl_prsd_incomplete(&record_));
    // The quote opened on the line before still holds, so b c is one token, but the end of that
    // line closed the token a.
    EXPECT_EQ(parse("b c\" \\"), "i:1|s:a\n|s:b c|");
    zavkl_prsd_clear_p(&record_);
    EXPECT_FALSE(zavkl_prsd_incomplete(&record_));
    EXPECT_EQ(parse(""), "");
}

TEST_F(Tokenizer, KeepsLongTokensAndLongRecords) {
    std::string line(5000, 'x');
    std::string expected = "s:" + line + '|';
    for (int i = 0; i < 1000; ++i) {
        line += ' ' + std::to_string(i);
        expected += "i:" + std::to_string(i) + '|';
    }
    EXPECT_EQ(parse(line), expected);
    // The long word and 1000 numbers make 1001 tokens, so with 9 spare there is room for 1010.
    EXPECT_EQ(record_.spare, 9u);
}

}  // namespace
}  // namespace zav::test
