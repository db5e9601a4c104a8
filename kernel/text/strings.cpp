// Measuring, comparing, copying and editing byte strings.
#include <zavkl/str.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kernel/text/bytes.hpp"

using namespace zav;

namespace {

signed char folded(char c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

bool is_utf8_continuation(char c) {
    return (c & 0xC0) == 0x80;
}

// Hands out the pieces of the text with its first `limit` occurrences replaced.
template <typename Visit>
void visit_replaced(const char* text, std::string_view from, std::string_view to, size_t limit, Visit visit) {
    for (const char* found; limit > 0 && (found = std::strstr(text, from.data())); --limit) {
        visit({text, found});
        visit(to);
        text = found + from.size();
    }
    visit(text);
}

char* new_replaced(const char* text, const char* from, const char* to, size_t limit) {
    size_t size = 1;
    bool overflow = false;
    visit_replaced(text, from, to, limit, [&](std::string_view piece) {
        overflow |= __builtin_add_overflow(size, piece.size(), &size);
    });
    char* result = overflow ? nullptr : static_cast<char*>(std::malloc(size));
    if (!result) return nullptr;

    char* end = result;
    visit_replaced(text, from, to, limit,
                   [&](std::string_view piece) { end += piece.copy(end, piece.size()); });
    *end = '\0';
    return result;
}

}  // namespace

uint32_t zavkl_str_len(const char* text) {
    return static_cast<uint32_t>(std::strlen(text));
}

size_t zavkl_str_utf8_len(const char* text) {
    return zavkl_str_utf8_count(text, std::strlen(text));
}

// The code points of a text whose size is known, up to a zero byte among it, as where a C string would end.
// Mostly the text is ASCII: where each of its words has no byte with the top bit set and none that is zero,
// every byte is a character. The last word overlaps the one before it, so nothing is read past the text.
size_t zavkl_str_utf8_count(const char* text, size_t size) {
    constexpr uint64_t kTopBits = 0x8080808080808080;
    constexpr uint64_t kOnes = 0x0101010101010101;
    const auto is_plain = [](uint64_t word) { return (((word - kOnes) | word) & kTopBits) == 0; };
    const auto word_at = [](const char* bytes) {
        uint64_t word = 0;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    };
    if (size >= sizeof(uint64_t)) {
        bool plain = true;
        for (size_t at = 0; plain && at + sizeof(uint64_t) < size; at += sizeof(uint64_t))
            plain = is_plain(word_at(text + at));
        if (plain && is_plain(word_at(text + size - sizeof(uint64_t)))) return size;
    }
    const auto has_zero = [](uint64_t word) { return ((word - kOnes) & ~word & kTopBits) != 0; };
    size_t at = 0;
    size_t continuations = 0;
    for (; at + sizeof(uint64_t) <= size; at += sizeof(uint64_t)) {
        const uint64_t word = word_at(text + at);
        if (has_zero(word)) break;
        continuations += ((word & ~(word << 1) & kTopBits) >> 7) * kOnes >> 56;
    }
    for (; at < size && text[at] != '\0'; ++at) continuations += is_utf8_continuation(text[at]);
    return at - continuations;
}

int zavkl_str_stricmp(const char* a, const char* b) {
    for (; *a && folded(*a) == folded(*b); ++a) ++b;
    return folded(*a) - folded(*b);
}

size_t zavkl_str_strlcpy(char* buffer, const char* text, size_t size) {
    return copy_bounded(text, buffer, size);
}

size_t zavkl_str_strlcat(char* buffer, const char* text, size_t size) {
    const size_t used = size > 0 ? strnlen(buffer, size) : 0;
    return used + copy_bounded(text, buffer + used, size - used);
}

char* zavkl_str_trim(char* text) {
    if (!text) return nullptr;
    const std::string_view rest = text + std::strspn(text, kWhiteSpace);
    const size_t length = rest.find_last_not_of(kWhiteSpace) + 1;
    copy_bounded(rest, text, length + 1);
    return text;
}

char* zavkl_str_replace_char(char* text, char from, char to) {
    std::replace(text, text + std::strlen(text), from, to);
    return text;
}

char* zavkl_str_replace(const char* text, const char* from, const char* to) {
    return new_replaced(text, from, to, 1);
}

char* zavkl_str_replace_all(const char* text, const char* from, const char* to) {
    return from && *from && to ? new_replaced(text, from, to, SIZE_MAX) : strdup(text);
}
