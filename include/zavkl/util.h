/* Bit fields, paths and checksums. All of these are pure functions. */
#ifndef ZAVKL_UTIL_H
#define ZAVKL_UTIL_H

#include <stddef.h>
#include <stdint.h>
#include <zavkl/api.h>

ZAVKL_BEGIN_API

/* ---- Bits ---- */

/* The bits `from` to `to` (from <= to <= 31), shifted down to bit 0. */
uint32_t zavkl_util_get_bits_from_word(uint32_t value, uint32_t from, uint32_t to);

/* Whether any bit is set; if so, *index receives the position of the highest. */
int zavkl_util_bit_scan_reverse(uint32_t* index, uint32_t value);

/* The mask of a field that holds `count` different values, and in *width (optional) its number of bits.
 * A count of 0 or above 2^30 gives width 31 and a mask of all ones. */
uint32_t zavkl_util_create_mask(uint32_t count, uint32_t* width);

/* The number of set bits. */
uint32_t zavkl_util_nsb32(uint32_t value);
uint32_t zavkl_util_nsb64(uint64_t value);

/* ---- Paths ----
 *
 * Both "/" and "\" separate, and trailing separators are ignored. A NULL or empty path gives ".", one of
 * separators only its first character. The result is written as by zavkl_str_strlcpy, and the buffer may
 * be the path itself; a size below 2 writes nothing and returns 0. */

size_t zavkl_util_dirname(const char* path, char* buffer, size_t size);
size_t zavkl_util_basename(const char* path, char* buffer, size_t size);

/* ---- Checksums. 0 starts one and an earlier result continues it; NULL bytes give 0. ---- */

/* CRC-32/ISO-HDLC. */
uint32_t zavkl_util_crc32(uint32_t crc, const void* bytes, size_t length);

/* CRC-16/ARC. */
uint16_t zavkl_util_crc16(uint16_t crc, const void* bytes, size_t length);

ZAVKL_END_API

#endif
