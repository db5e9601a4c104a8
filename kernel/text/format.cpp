#include <apr_strings.h>
#include <zavkl/str.h>

#include <cstdio>

int zavkl_str_vsnprintf(char* buffer, size_t size, const char* format, va_list arguments) {
    return std::vsnprintf(buffer, size, format, arguments);
}

char* zavkl_str_pvsprintf(apr_pool_t* pool, const char* format, va_list arguments) {
    char text[4096];
    std::vsnprintf(text, sizeof text, format, arguments);
    return apr_pstrdup(pool, text);
}
