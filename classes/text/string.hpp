// The data of a String.
#pragma once

#include <zav/string.h>

#include <cstring>
#include <string_view>

#include "engine/objects/object.hpp"

namespace zav {

// The record lies in the object's block, behind the pointer to it that C code expects there.
class StringData {
public:
    StringData() = default;
    StringData(const StringData&) = delete;
    ~StringData() { reset(); }

    std::string_view view() const { return {record_.buf, record_.length}; }
    const char* c_str() const { return record_.buf; }

    // How many UTF-8 characters the text holds.
    size_t characters() const;

    // A short block, in which a new String's text and its NUL may be copied whole.
    static constexpr size_t kShortBlock = 32;

    // Makes this new, empty String what appending the text would make of it, the recorded capacity too.
    // `readable` bytes may be read from the text's start; a short block's worth lets it be copied whole.
    void fill(std::string_view text, size_t readable);

    // Makes this new, empty String one of the recorded capacity, more than 1 and at most a short block, whose
    // block holds `length` bytes and a NUL after them.
    void take_short_block(char* block, size_t length, size_t capacity) {
        record_ = {block, capacity, length};
    }

    // The capacity that "+" records for the sum of texts of these lengths.
    static size_t capacity_of_sum(size_t first, size_t second);

    // The text may be this String's own.
    void append(std::string_view text);

    // Makes this String what "+" would make of it and `text`, which is not its own: the same text and the
    // same recorded capacity as a new String. For a String that nobody else can see.
    void append_as_sum(std::string_view text);

    // Makes this new String, which has no block yet, what "+" makes of two texts that are not its own.
    void become_sum(std::string_view first, std::string_view second);

    void reset();

private:
    static inline char no_text_[1] = "";

    // Records the capacity for an append of the text, in a new block; the text, which may be this String's
    // own, as it then lies.
    [[gnu::noinline]] std::string_view grow_for(std::string_view text, size_t capacity);

    // Records the capacity, and gives the buffer the block that belongs to it; the text stays.
    // Inline in the appends, which are all defined beside it.
    [[gnu::always_inline]] inline void set_capacity(size_t capacity);

    [[maybe_unused]] zav_string_t* cell_ = &record_;
    zav_string_t record_{no_text_, 1, 0};
};

struct String {
    using Data = StringData;
    static constexpr uint32_t kType = ZAV_DTYPE_STRING;
    static zavkl_obj_t* klass() { return ZavStringClass; }
};

// Whether the texts are the same bytes. The texts compared with a literal are mostly a handful of bytes,
// which are compared here in two words that may overlap, without the library's call.
[[gnu::always_inline]] inline bool same_text(std::string_view first, std::string_view second) {
    const size_t size = first.size();
    if (size != second.size()) return false;
    const auto ends_match = [&]<typename Word>(Word) {
        Word head[2];
        Word tail[2];
        std::memcpy(&head[0], first.data(), sizeof(Word));
        std::memcpy(&head[1], second.data(), sizeof(Word));
        std::memcpy(&tail[0], first.data() + size - sizeof(Word), sizeof(Word));
        std::memcpy(&tail[1], second.data() + size - sizeof(Word), sizeof(Word));
        return ((head[0] ^ head[1]) | (tail[0] ^ tail[1])) == 0;
    };
    if (size > 16) return std::memcmp(first.data(), second.data(), size) == 0;
    if (size >= 8) return ends_match(uint64_t{});
    if (size >= 4) return ends_match(uint32_t{});
    if (size >= 2) return ends_match(uint16_t{});
    return size == 0 || first[0] == second[0];
}

// A new String of the text, as make_string() gives it, while the shortcuts hold: String's "init" is then
// the built-in one, which does no more than attach the data. See StringData::fill() for `readable`.
Value new_string(std::string_view text, size_t readable = 0);

// The same for a text of `length` bytes, at least one and fewer than StringData::kShortBlock - 1, that
// starts a short block's worth of bytes padded with NULs, as a literal keeps it.
Value new_short_string(const char* padded, size_t length);

// The same with the recorded capacity, more than the length and 1 and at most StringData::kShortBlock: what
// "+" makes of two texts whose sum is `padded`, by capacity_of_sum().
Value new_short_string(const char* padded, size_t length, size_t capacity);

// What String's "+" gives for the two texts, which may belong to other Strings. Only while the shortcuts
// hold: no "init" then runs that could change them.
Result<Value> string_sum(std::string_view first, std::string_view second);

}  // namespace zav
