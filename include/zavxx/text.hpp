// A growing text, over uthash's utstring.
#pragma once

#include <zavkl/str.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <zavxx/error.hpp>

namespace zav::detail {

[[noreturn, gnu::cold]] inline void text_out_of_memory() {
    zavkl_error_malfunction(zavkl_error_create_i(ZAVKL_ERROR_TYPE_MALFUNCTION, 0, 0, nullptr, nullptr,
                                                 nullptr, "Cannot allocate memory for string."));
    std::abort();  // the append that asked for the memory cannot go on
}

}  // namespace zav::detail

#define utstring_oom() ::zav::detail::text_out_of_memory()
#include <utstring.h>

namespace zav {

// Holds any bytes and keeps a NUL behind them. Nothing is allocated before the first append. An append
// may move the text, so what is appended must not point into it.
class Text {
public:
    Text() = default;
    Text(Text&& other) : string_(std::exchange(other.string_, {})) {}
    ~Text() { utstring_done(&string_); }

    Text& operator=(Text&& other) {
        std::swap(string_, other.string_);
        return *this;
    }

    void append(std::string_view text) {
        make_room(text.size());
        utstring_bincpy(&string_, text.data(), text.size());
    }

    void append(char c) { append({&c, 1}); }

    // Formats as zavkl_str_snprintf does; a format error appends nothing.
    ZAVKL_PRINTF(2, 3) void appendf(const char* format, ...) {
        va_list arguments;
        va_start(arguments, format);
        vappendf(format, arguments);
        va_end(arguments);
    }

    void vappendf(const char* format, va_list arguments) {
        make_room(0);
        const int length = zavkl_str_vsnprintf(end(), room(), format, arguments);
        if (std::cmp_greater_equal(length, room())) {
            make_room(length);
            zavkl_str_vsnprintf(end(), room(), format, arguments);
        }
        string_.i += std::max(length, 0);
        *end() = '\0';
    }

    // Keeps the memory for the next use.
    void clear() {
        if (utstring_body(&string_)) utstring_clear(&string_);
    }

    const char* c_str() const { return utstring_body(&string_) ? utstring_body(&string_) : ""; }
    std::string_view view() const { return {c_str(), size()}; }
    size_t size() const { return utstring_len(&string_); }
    bool empty() const { return size() == 0; }

private:
    static constexpr size_t kFirstCapacity = 100;

    char* end() { return utstring_body(&string_) + size(); }
    size_t room() const { return string_.n - size(); }

    // For that many bytes and a NUL. Left to itself utstring grows by just what is asked, which makes a
    // long run of appends quadratic.
    void make_room(size_t bytes) {
        if (bytes < room()) [[likely]]
            return;
        const size_t growth = std::max({bytes + 1, string_.n + 1, kFirstCapacity});
        utstring_reserve(&string_, growth);
    }

    UT_string string_{};
};

}  // namespace zav
