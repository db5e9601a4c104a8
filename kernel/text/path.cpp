// The directory and the last component of a path, found by looking at the text alone.
#include <zavkl/util.h>

#include "kernel/text/bytes.hpp"

using namespace zav;

namespace {

// Both calls cut the path to its significant part, look for the last separator in that, and hand
// the piece to deliver. A null or empty path counts as the current directory.
constexpr std::string_view kSeparators = "/\\";
constexpr std::string_view kCurrentDirectory = ".";

// A root keeps its first separator.
std::string_view without_trailing_separators(std::string_view path) {
    // For "///" the search finds nothing, npos + 1 wraps to 0, and max keeps one separator.
    return path.substr(0, std::max<size_t>(path.find_last_not_of(kSeparators) + 1, 1));
}

std::string_view significant_part(const char* path) {
    return path && *path ? without_trailing_separators(path) : kCurrentDirectory;
}

size_t deliver(std::string_view result, char* buffer, size_t size) {
    return size < 2 ? 0 : copy_bounded(result, buffer, size);
}

}  // namespace

size_t zavkl_util_dirname(const char* path, char* buffer, size_t size) {
    const std::string_view text = significant_part(path);
    const size_t separator = text.find_last_of(kSeparators);
    if (separator == text.npos) return deliver(kCurrentDirectory, buffer, size);
    // "a//b" is cut to "a//" and then to "a", while "/usr" gives "/".
    return deliver(without_trailing_separators(text.substr(0, separator + 1)), buffer, size);
}

size_t zavkl_util_basename(const char* path, char* buffer, size_t size) {
    const std::string_view text = significant_part(path);
    // A lone "/" is its own last component; the substr would leave nothing of it.
    return deliver(text.size() == 1 ? text : text.substr(text.find_last_of(kSeparators) + 1), buffer, size);
}
