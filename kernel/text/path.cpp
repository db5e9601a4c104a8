#include <zavkl/util.h>

#include <cstdio>
#include <string_view>

size_t zavkl_util_basename(const char* path, char* buffer, size_t size) {
    return std::snprintf(buffer, size, "%s", path + (std::string_view(path).find_last_of("/\\") + 1));
}
