/* Bit fields, paths and checksums. */
#ifndef ZAVKL_UTIL_H
#define ZAVKL_UTIL_H

#include <stddef.h>
#include <zavkl/api.h>

ZAVKL_BEGIN_API

size_t zavkl_util_basename(const char* path, char* buffer, size_t size);

ZAVKL_END_API

#endif
