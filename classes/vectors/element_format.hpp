// Elements as text, and the check of the printf formats that scripts give for them.
#pragma once

#include <limits>
#include <zavxx/text.hpp>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace zav {

// The digits behind the point in every text of elements that has no format of its own.
inline constexpr int kPrintPrecision = std::numeric_limits<double>::digits10;

// Appends by the rules of the C library, under which, unlike the kernel's, a negative zero keeps its sign.
// Fails with too_wide() for a width or precision beyond what printf can count.
ZAVKL_PRINTF(2, 3) Error append_element(Text& text, const char* format, ...);

// Quotes the format as the script gave it, which may not be the one that was printed with.
Error too_wide(const char* format);

// A pattern that lets only formats with one fitting conversion through. It serves one thread.
class FormatPattern {
public:
    // A failure has the given code.
    Error compile(const char* pattern, int32_t error_code);
    void release();

    Error check(const char* format) const;

private:
    pcre2_real_code_8* code_ = nullptr;
    pcre2_real_match_data_8* match_ = nullptr;
};

}  // namespace zav
