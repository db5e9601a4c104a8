/* Importing typed tables from text files.
 *
 *     Data Integer Double "Some type"
 *     1, 2.5, "a text"
 *
 * Tokens are separated by white space, commas and "=", as zavkl/prsd.h describes. The first record is the
 * word Data and a type name for each column, from a vocabulary of the caller's; every other one is a row.
 * Surplus tokens are ignored and missing cells are zero.
 *
 * With a start tag, reading begins behind the line that consists of it, and fails if there is none. With an
 * end tag it stops at such a line. Either may be NULL. */
#ifndef ZAV_DIMP_H
#define ZAV_DIMP_H

#include <zav/types.h>

ZAVKL_BEGIN_API

/* What a type name stands for. A cell must look like its type: 4 is no double, and "4" no string. */
enum {
    ZAV_DIMP_INTEGER = 1, /* int32_t */
    ZAV_DIMP_DOUBLE = 2,
    ZAV_DIMP_STRING = 3, /* char* */
    ZAV_DIMP_IGNORE = 4
};

enum { ZAV_DIMP_PHASE_HEADER = 0, ZAV_DIMP_PHASE_ROWS = 1 };

typedef struct zav_dimp_column_t {
    int32_t type; /* an index into the vocabulary */
    void* values; /* one for each row */
} zav_dimp_column_t;

typedef struct zav_dimp_t {
    int32_t* column_types;           /* an index into the vocabulary for each column of the header */
    zav_dimp_column_t* kept_columns; /* those that are not ignored */
    int32_t rows;
    int32_t free_slots;
    int32_t kept_count;
    int32_t column_count;
    int32_t phase;
    apr_pool_t* scratch_pool; /* only during the import */
    int32_t type_count;
    const char** type_names;
    void* extra; /* the caller's */
    const uint32_t* type_codes;
} zav_dimp_t;

/* Overwrites `state` with the table, which lives in the pool. Type names are matched without regard to
 * case. After a failure the state holds the rows read before it. */
zavkl_error_t* zav_dimp_import(const char* file, const char* start_tag, const char* end_tag, int type_count,
                               const char** type_names, void* extra, const uint32_t* type_codes,
                               zav_dimp_t* state, apr_pool_t* pool);

/* The line may be changed, and lasts until the function returns. An error ends the reading. */
typedef zavkl_error_t* (*zav_dimp_line_fn)(char* line, void* data, apr_pool_t* pool, void* data2);

/* Hands over each line whole: trimmed if there is an end tag, otherwise as it stands, with its line end. */
zavkl_error_t* zav_dimp_read(const char* file, const char* start_tag, const char* end_tag,
                             zav_dimp_line_fn callback, void* data, apr_pool_t* pool, void* data2);

/* Copies the arguments (file) or (file, start tag, end tag) of an import method into the pool. The pointer
 * for a String that is not given, or is empty, is left alone. */
zavkl_error_t* zav_dimp_zavfmtargs(zav_ast_t* arguments, char** file, char** start_tag, char** end_tag,
                                   void* extra, apr_pool_t* pool);

ZAVKL_END_API

#endif
