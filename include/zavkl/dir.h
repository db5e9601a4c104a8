/* Walking a directory tree with lists of shell patterns.
 *
 * A list is one text of patterns separated by ";". Patterns are matched against a file's whole path. */
#ifndef ZAVKL_DIR_H
#define ZAVKL_DIR_H

#include <apr_tables.h>
#include <zavkl/error.h>

ZAVKL_BEGIN_API

enum {
    ZAVKL_DIR_FNMATCH_FLAGS = 0x0F, /* the bits that hold APR_FNM_ flags */
    ZAVKL_DIR_RECURSIVE = 0x10,
    ZAVKL_DIR_STOP_ON_ERROR = 0x20 /* without it, a callback's error is printed to standard error */
};

/* The path, and whatever is allocated in the pool, last until the callback returns. */
typedef zavkl_error_t* (*zavkl_dir_callback_fn)(const char* path, void* usr, apr_pool_t* pool);

/* The caller's, zeroed before it is filled. */
typedef struct zavkl_dir_ctx_t {
    uint32_t flags;
    apr_array_header_t* exclude; /* NULL: nothing is excluded */
    apr_array_header_t* include; /* NULL: everything is included */
    zavkl_dir_callback_fn callback;
    void* usr;
} zavkl_dir_ctx_t;

/* Calls back for each regular file and symbolic link that the patterns accept: first those of the
 * directory, then those of each subdirectory. Links are not followed. A list that is not NULL replaces
 * the context's array with one from the pool. A directory that cannot be read ends the walk. */
zavkl_error_t* zavkl_dir_traverse(const char* directory, const char* include, const char* exclude,
                                  zavkl_dir_ctx_t* context, apr_pool_t* pool);

/* Splits a list into a new array of texts, without the empty ones. A NULL list leaves *patterns alone. */
void compilePattern(const char* list, apr_array_header_t** patterns, apr_pool_t* pool);

/* Whether any pattern matches. A NULL array matches everything, and otherwise a NULL path nothing. */
int matchToCompositePattern(const char* path, const apr_array_header_t* patterns, const uint32_t* flags);

ZAVKL_END_API

#endif
