/* Conversions between text and numbers, bounded copies and formatting. */
#ifndef ZAVKL_STR_H
#define ZAVKL_STR_H

#include <zavkl/error.h>

ZAVKL_BEGIN_API

int zavkl_str_vsnprintf(char* buffer, size_t size, const char* format, va_list arguments);
char* zavkl_str_pvsprintf(apr_pool_t* pool, const char* format, va_list arguments);

ZAVKL_END_API

#endif
