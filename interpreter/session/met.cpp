// The errors that the processes of a job meet and carry on from, as under --keep-going or at the prompt.
//
// Only process 0 shows errors, so an error that the others meet alone would be lost, and one that all meet
// must not be told again. Every process therefore keeps the text of each distinct error that it showed, or
// would have shown on process 0, and the job compares them as its processes leave together. Texts are
// compared without the addresses and numbers of objects, which differ from process to process. Only the
// first few distinct errors are kept; of the others a process keeps their number and the sum of their
// fingerprints, which is the same on processes that met the same. A line without an error costs nothing.
#include "interpreter/session/met.hpp"

#include <zav/config.h>
#include <zav/session.h>
#include <zavkl/util.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <string>
#include <string_view>

#include "interpreter/session/output.hpp"

namespace zav {
namespace {

// The longest text kept of one error; a longer one is compared by its beginning.
constexpr size_t kLongestText = size_t{16} * 1024;

struct {
    int depth = 0;     // of ErrorShown scopes
    std::string text;  // of the error being shown
    std::array<std::string, ZAV_SES_ERRORS_KEPT> texts;
    zav_ses_errors_met_t met{};
} errors;

// The text with every address or number of an object ("0x55d4c2a1b2c0", "obj #94151717437168") made
// "#". Shorter numbers are taken to mean something.
std::string without_addresses(std::string_view text) {
    constexpr size_t kShortest = 6;
    std::string kept;
    while (!text.empty()) {
        const size_t prefix = text.starts_with("0x") ? 2 : text.starts_with('#') ? 1 : 0;
        const auto digit = [&](unsigned char c) { return prefix == 2 ? std::isxdigit(c) : std::isdigit(c); };
        size_t end = prefix;
        while (prefix > 0 && end < text.size() && digit(text[end])) ++end;
        if (prefix > 0 && end - prefix >= kShortest) {
            kept += '#';
            text.remove_prefix(end);
        } else {
            kept += text.front();
            text.remove_prefix(1);
        }
    }
    return kept;
}

void keep(std::string text) {
    zav_ses_errors_met_t& met = errors.met;
    const uint32_t fingerprint = zav_ses_error_fingerprint(text.c_str());
    const auto kept = std::span(met.fingerprints).first(met.count);
    if (std::ranges::find(kept, fingerprint) != kept.end()) return;
    if (met.count == ZAV_SES_ERRORS_KEPT) {
        ++met.further;
        met.further_sum += fingerprint;
        return;
    }
    met.fingerprints[met.count] = fingerprint;
    errors.texts[met.count] = std::move(text);
    met.texts[met.count] = errors.texts[met.count].c_str();
    ++met.count;
}

}  // namespace

ErrorShown::ErrorShown(bool carries_on) : carries_on_(carries_on) {
    if (errors.depth++ > 0 || ZavMpiSize < 2) return;
    errors.text.clear();
    copy_transcript_to(&errors.text, kLongestText);
}

ErrorShown::~ErrorShown() {
    if (--errors.depth > 0 || ZavMpiSize < 2) return;
    copy_transcript_to(nullptr, 0);
    if (carries_on_ && !errors.text.empty()) keep(std::move(errors.text));
    errors.text.clear();
}

void forget_errors_met() {
    errors.texts = {};
    errors.met = {};
}

}  // namespace zav

using namespace zav;

const zav_ses_errors_met_t* zav_ses_errors_met(void) {
    return &errors.met;
}

uint32_t zav_ses_error_fingerprint(const char* text) {
    const std::string masked = without_addresses(text);
    return zavkl_util_crc32(0, masked.data(), masked.size()) | 1;
}
