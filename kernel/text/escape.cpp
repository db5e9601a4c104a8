// Backslash escapes, to bytes and back. Measuring and writing are one pass over the source: the output
// counts every byte and stores those for which it has a place.
#include <zavkl/escape.h>

#include <algorithm>
#include <climits>
#include <string_view>
#include <zavxx/error.hpp>

#include "kernel/text/bytes.hpp"

using namespace zav;

namespace {

constexpr std::string_view kControlLetters = "abtnvfr";  // for the bytes from '\a' up
constexpr std::string_view kSelfEscaped = "\"'?\\";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

constexpr uint32_t kDroppedCodePoint = 0xFFFF;
constexpr uint32_t kLastCodePoint = 0x10FFFF;
constexpr size_t kLongestSequence = 4;  // of UTF-8

class Source {
public:
    // Moves the caller's position. Without an end, the text's NUL stops every escape.
    explicit Source(const char*& position, const char* end = nullptr) : position_(position), end_(end) {}

    bool empty() const { return position_ == end_; }
    uint8_t peek() const { return empty() ? 0 : *position_; }
    uint8_t take() { return *position_++; }

private:
    const char*& position_;
    const char* end_;
};

class Output {
public:
    Output(char* buffer, size_t capacity)
        : buffer_(capacity > 0 ? buffer : nullptr),
          limit_(capacity > 0 ? capacity - 1
                 : buffer     ? 0
                              : SIZE_MAX) {}
    Output(const Output&) = delete;

    ~Output() {
        if (buffer_) buffer_[std::min(length_, limit_)] = '\0';
    }

    size_t room() const { return limit_ - std::min(length_, limit_); }
    size_t size() const { return length_ + 1; }

    void put(uint8_t byte) {
        if (buffer_ && length_ < limit_) buffer_[length_] = byte;
        ++length_;
    }

    void put(std::string_view bytes) {
        for (const char byte : bytes) put(byte);
    }

private:
    char* buffer_;
    size_t limit_;
    size_t length_ = 0;
};

bool is_octal_digit(uint8_t c) {
    return c >= '0' && c <= '7';
}

Error take_hex(Source& source, int most, uint32_t* value) {
    int count = 0;
    *value = 0;
    for (; count < most && CharSet[source.peek()] & (ZAVKL_CHAR_DIGIT | ZAVKL_CHAR_HEX_LETTER); ++count) {
        const uint8_t c = source.take();
        *value = *value * 16 + (is_decimal_digit(c) ? c - '0' : c >= 'a' ? c - 'a' + 10 : c - 'A' + 10);
    }
    return count > 0 ? Error() : fail(ZAVKL_EC_HEX_NO_DIGITS);
}

// `c` is the byte after the backslash and has been taken.
Error take_escape(Source& source, uint8_t c, uint32_t* value) {
    if (c == 'x') return take_hex(source, 2, value);
    if (c == 'u') return take_hex(source, 4, value);
    if (is_octal_digit(c)) {
        *value = c - '0';
        for (int more = 2; more > 0 && is_octal_digit(source.peek()); --more) {
            *value = *value * 8 + (source.take() - '0');
        }
    } else {
        const size_t control = kControlLetters.find(c);
        *value = control == kControlLetters.npos ? c : '\a' + control;
    }
    return {};
}

void put_unit(Output& output, uint16_t unit, bool wide) {
    output.put(unit & UCHAR_MAX);
    if (wide) output.put(unit >> CHAR_BIT);
}

Error put_code_point(Output& output, uint32_t code_point) {
    char sequence[kLongestSequence];
    char* end = sequence;
    size_t room = output.room();
    if (convert_from_ucs(code_point, &end, &room) != 1) return fail(0);
    output.put({sequence, end});
    return {};
}

// How the byte is written in printable text.
class Spelling {
public:
    explicit Spelling(uint8_t byte) {
        const size_t control = byte - size_t{'\a'};
        if (control < kControlLetters.size()) {
            set('\\', kControlLetters[control]);
        } else if (byte < ' ' || byte > '~') {
            set('\\', 'x', kHexDigits[byte / 16], kHexDigits[byte % 16]);
        } else if (kSelfEscaped.find(byte) != kSelfEscaped.npos) {
            set('\\', byte);
        } else {
            set(byte);
        }
    }

    std::string_view view() const { return {text_, length_}; }

private:
    void set(auto... bytes) { ((text_[length_++] = bytes), ...); }

    char text_[4];
    size_t length_ = 0;
};

}  // namespace

zavkl_error_t* scan_hex(int most, const char** position, uint32_t* value) {
    Source source(++*position);
    return take_hex(source, most, value);
}

zavkl_error_t* esc_char(int c, const char** position, uint32_t* value) {
    Source source(++*position);
    return take_escape(source, c, value);
}

int convert_from_ucs(uint32_t code_point, char** position, size_t* room) {
    if (code_point > kLastCodePoint) return -1;
    if (code_point == kDroppedCodePoint) return 1;
    const size_t continuations = (code_point >= 0x80) + (code_point >= 0x800) + (code_point >= 0x10000);
    if (*room <= continuations) return 0;
    *room -= 1 + continuations;
    if (!position) return 1;

    constexpr uint8_t kLeadMarks[kLongestSequence] = {0x00, 0xC0, 0xE0, 0xF0};
    size_t shift = 6 * continuations;
    *(*position)++ = kLeadMarks[continuations] | code_point >> shift;
    while (shift > 0) {
        shift -= 6;
        *(*position)++ = 0x80 | (code_point >> shift & 0x3F);
    }
    return 1;
}

zavkl_error_t* zavkl_str_escape_parse(char* buffer, size_t* size, const char* text, size_t length, int wide,
                                      int codepage) {
    Output output(buffer, *size);
    for (Source source(text, text + length); !source.empty();) {
        const uint8_t c = source.take();
        if (c == '\\' && !source.empty()) {
            uint32_t value = 0;
            ZAV_TRY(take_escape(source, source.take(), &value));
            if (value > UCHAR_MAX) {
                ZAV_TRY(put_code_point(output, value));
            } else {
                put_unit(output, value, wide);
            }
        } else if (CharSet[c] & ZAVKL_CHAR_LEAD && !source.empty()) {
            output.put(c);
            output.put(source.take());
        } else {
            put_unit(output, wide && codepage ? UniCode[c] : c, wide);
        }
    }
    *size = output.size();
    return nullptr;
}

zavkl_error_t* zavkl_str_escape_unparse(char* buffer, size_t* size, const char* text, size_t length) {
    Output output(buffer, buffer ? *size : 0);
    size_t done = 0;
    for (; done < length; ++done) {
        const Spelling spelling(text[done]);
        if (spelling.view().size() > output.room()) break;
        output.put(spelling.view());
    }
    *size = output.size();
    return done < length ? fail(ZAVKL_EC_BUFFER_TOO_SMALL) : Error();
}
