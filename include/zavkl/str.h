/* Conversions between text and numbers, bounded copies, small edits and formatting.
 *
 * Texts are NUL-terminated byte strings, and no function keeps any state. One that writes into a buffer
 * of a given size stores at most size - 1 bytes and a NUL (nothing for size 0) and returns the length of
 * the complete text. A new string comes from malloc and is the caller's to free, unless the function
 * takes a pool. */
#ifndef ZAVKL_STR_H
#define ZAVKL_STR_H

#include <zavkl/error.h>

ZAVKL_BEGIN_API

/* ---- Strict parsing. White space may lead; nothing may follow. A failure leaves *value alone. ---- */

/* Takes what strtod takes. Subnormal numbers convert; one that rounds to zero or infinity fails, like
 * any other text, with ZAVKL_EC_STR_TO_DOUBLE. */
zavkl_error_t* zavkl_str_to_double(const char* text, double* value);

/* Decimal with an optional sign; these fail with ZAVKL_EC_STR_TO_INTEGER. */
zavkl_error_t* zavkl_str_to_integer(const char* text, int32_t* value);
zavkl_error_t* zavkl_str_to_int64(const char* text, int64_t* value);

/* ---- Bases 2 to 62. The digits are 0-9, A-Z, a-z, so "f" is no digit of base 16. ---- */

/* Reads white space, a sign and as many digits as there are. Base 0 takes the base from a prefix "0x"
 * or "0"; base 16 allows "0x". *end (optional) receives the position behind the last digit, or `text`
 * when there is none. On overflow *value is clamped, *end is left alone and the call fails with
 * ZAVKL_EC_STR_TO_INTEGER. */
zavkl_error_t* zavkl_str_base62_to_int64(const char* text, char** end, int base, int64_t* value);

/* Writes nothing and returns 0 for a base outside 2 to 62. */
size_t zavkl_str_int64_to_base62(int64_t value, int base, char* buffer, size_t size);

/* ---- Predicates and measures ---- */

/* Whether the text is an optional sign and one or more decimal digits, and nothing else. */
int zavkl_str_is_integer(const char* text);

uint32_t zavkl_str_len(const char* text);

/* The number of code points of valid UTF-8. */
size_t zavkl_str_utf8_len(const char* text);
/* The same for the first `size` bytes, or up to a zero among them. */
size_t zavkl_str_utf8_count(const char* text, size_t size);

/* Compares with A to Z folded to lower case. Bytes are signed: 0x80 to 0xFF sort below ASCII. */
int zavkl_str_stricmp(const char* a, const char* b);

/* ---- Copying and editing ---- */

size_t zavkl_str_strlcpy(char* buffer, const char* text, size_t size);
size_t zavkl_str_strlcat(char* buffer, const char* text, size_t size);

/* These two work in place and return the text. Trimming accepts NULL. */
char* zavkl_str_trim(char* text);
char* zavkl_str_replace_char(char* text, char from, char to);

/* A new string with the first occurrence replaced; NULL when memory runs out. */
char* zavkl_str_replace(const char* text, const char* from, const char* to);

/* The same for every occurrence; inserted text is not searched again. A NULL or empty `from` and a
 * NULL `to` give a plain copy. */
char* zavkl_str_replace_all(const char* text, const char* from, const char* to);

/* ---- Formatting ----
 *
 * The formats are those of C's printf, without %n and wide characters. The output depends on neither
 * the C library nor the locale: a NULL string is "(null)", a NULL pointer "(nil)", and a negative zero
 * and a NaN have no minus sign. An unknown conversion and a result longer than INT_MAX are format
 * errors. */

/* These return -1 on a format error, and never allocate. The v forms leave `arguments` unread. */
int zavkl_str_snprintf(char* buffer, size_t size, const char* format, ...) ZAVKL_PRINTF(3, 4);
int zavkl_str_vsnprintf(char* buffer, size_t size, const char* format, va_list arguments);

/* These return the new string's length; -1 and a NULL *text on a format error or without memory. */
int zavkl_str_asprintf(char** text, const char* format, ...) ZAVKL_PRINTF(2, 3);
int zavkl_str_vasprintf(char** text, const char* format, va_list arguments);

/* These return NULL on a format error or without memory. */
char* zavkl_str_psprintf(apr_pool_t* pool, const char* format, ...) ZAVKL_PRINTF(2, 3);
char* zavkl_str_pvsprintf(apr_pool_t* pool, const char* format, va_list arguments);

ZAVKL_END_API

#endif
