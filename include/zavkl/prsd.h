/* Parsed data: the typed tokens of one record of a text table.
 *
 * Lines are split at separator bytes. Between tokens, a double quote opens a token that runs to the next
 * one, and a backslash followed by nothing but separators continues the record on the next line. A token
 * may be of any length; an empty one is not stored. */
#ifndef ZAVKL_PRSD_H
#define ZAVKL_PRSD_H

#include <zavkl/error.h>

ZAVKL_BEGIN_API

/* A token has the first kind that fits its text (see zavkl_str_to_integer and zavkl_str_to_double). */
enum { ZAVKL_PRSD_INTEGER = 1, ZAVKL_PRSD_DOUBLE = 2, ZAVKL_PRSD_STRING = 3 };

enum {
    ZAVKL_PRSD_BETWEEN_TOKENS = 0,
    ZAVKL_PRSD_IN_TOKEN = 1,
    ZAVKL_PRSD_IN_QUOTES = 2,
    ZAVKL_PRSD_AFTER_BACKSLASH = 3
};

/* Only the field of the token's kind is set; the others are 0. */
typedef struct zavkl_prsd_token_t {
    double d;
    int32_t i;
    char* s;
    uint32_t kind;
} zavkl_prsd_token_t;

/* The caller's, zeroed before its first use. */
typedef struct zavkl_prsd_t {
    uint32_t n_doubles;
    uint32_t n_strings;
    uint32_t n_ints;
    uint32_t n_tokens;
    uint32_t spare; /* free slots behind the tokens */
    zavkl_prsd_token_t* tokens;
    uint32_t state; /* where the last line ended */
} zavkl_prsd_t;

/* Appends the line's tokens. The array and the strings come from the pool. Never fails. */
zavkl_error_t* zavkl_prsd_parse_p(zavkl_prsd_t* record, const char* line, const char* separators,
                                  apr_pool_t* pool);

/* Whether the record goes on in the next line. */
int zavkl_prsd_incomplete(const zavkl_prsd_t* record);

/* Zeroes the record. Its memory stays in the pool. */
void zavkl_prsd_clear_p(zavkl_prsd_t* record);

ZAVKL_END_API

#endif
