/* Backslash escapes of the C family, to bytes and back.
 *
 * The escapes are \a \b \f \n \r \t \v, one to three octal digits, \x with one or two and \u with one to
 * four hexadecimal digits. Any other byte after a backslash stands for itself, and so does a backslash
 * that ends the text. */
#ifndef ZAVKL_ESCAPE_H
#define ZAVKL_ESCAPE_H

#include <zavkl/error.h>

ZAVKL_BEGIN_API

enum {
    ZAVKL_CHAR_LETTER = 0x01, /* also "_" and the accented letters of code page 437 */
    ZAVKL_CHAR_DIGIT = 0x02,
    ZAVKL_CHAR_HEX_LETTER = 0x04,
    ZAVKL_CHAR_SPECIAL = 0x08, /* line break, backslash, "?" and NUL */
    ZAVKL_CHAR_PUNCTUATION = 0x10,
    ZAVKL_CHAR_OPERATOR = 0x20,
    ZAVKL_CHAR_BLANK = 0x40,
    ZAVKL_CHAR_LEAD = 0x80 /* first of two bytes that are copied unchanged; none as shipped */
};

/* The classes of each byte, and its code point in code page 437. A host may edit them before use. */
extern uint32_t CharSet[256];
extern uint16_t UniCode[256];

/* Resolves the escapes of `length` bytes. A value up to 255 becomes one byte and a larger one UTF-8.
 * With `wide`, each plain byte (mapped through UniCode with `codepage`) and each value up to 255 becomes
 * two bytes, low byte first.
 *
 * *size is the buffer's capacity on entry, and on success the size of the complete output with its NUL;
 * where that is more than the capacity, the output was cut. A NULL buffer only measures, and a capacity
 * of 0 is then no limit. Fails with ZAVKL_EC_HEX_NO_DIGITS, or with code 0 when a UTF-8 sequence does
 * not fit as a whole. */
zavkl_error_t* zavkl_str_escape_parse(char* buffer, size_t* size, const char* text, size_t length, int wide,
                                      int codepage);

/* The reverse: writes printable ASCII only. *size and a NULL buffer are as above, but an output that
 * does not fit ends after its last whole escape and fails with ZAVKL_EC_BUFFER_TOO_SMALL; *size is then
 * the number of bytes written, the NUL included. */
zavkl_error_t* zavkl_str_escape_unparse(char* buffer, size_t* size, const char* text, size_t length);

/* ---- The parser's steps. The text at *position must be NUL-terminated. ---- */

/* Decodes one escape. *position points at `c`, the byte after the backslash, and ends behind the escape. */
zavkl_error_t* esc_char(int c, const char** position, uint32_t* value);

/* Reads one to `most` hexadecimal digits that follow the byte at *position, and ends behind them. */
zavkl_error_t* scan_hex(int most, const char** position, uint32_t* value);

/* Takes the code point's UTF-8 length from *room and, unless `position` is NULL, writes the sequence
 * there and advances. U+FFFF has no sequence. Returns 1, 0 when the room is too small, or -1 above
 * U+10FFFF. */
int convert_from_ucs(uint32_t code_point, char** position, size_t* room);

ZAVKL_END_API

#endif
