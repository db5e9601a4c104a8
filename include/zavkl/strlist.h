/* Ordered lists of strings. A string is copied into the pool given with it and dies with that pool. Only
 * the tokenizer can fail. */
#ifndef ZAVKL_STRLIST_H
#define ZAVKL_STRLIST_H

#include <zavkl/dllist.h>

ZAVKL_BEGIN_API

typedef struct zavkl_strlist_t {
    zavkl_dl_node_t* list; /* any of the nodes, whose data are the strings */
} zavkl_strlist_t;

zavkl_error_t* zavkl_strlist_create(zavkl_strlist_t** list, apr_pool_t* pool);

/* Both empty the list, which stays usable. */
void zavkl_strlist_destroy(zavkl_strlist_t* list);
void zavkl_strlist_clear(zavkl_strlist_t* list);

zavkl_error_t* zavkl_strlist_addfirst(zavkl_strlist_t* list, const char* string, apr_pool_t* pool);
zavkl_error_t* zavkl_strlist_addlast(zavkl_strlist_t* list, const char* string, apr_pool_t* pool);

/* Counted from 0; NULL outside the list. */
char* zavkl_strlist_getn(const zavkl_strlist_t* list, int32_t n);

int32_t zavkl_strlist_nelts(const zavkl_strlist_t* list);
int zavkl_strlist_is_exists(const zavkl_strlist_t* list, const char* string);

/* Replaces the destination's strings, unless the source has none. */
zavkl_error_t* zavkl_strlist_copy(zavkl_strlist_t* destination, const zavkl_strlist_t* source,
                                  apr_pool_t* pool);

/* Replaces the destination's strings by the tokens of the source's, which are read as one text. Between
 * tokens, a double quote opens one that runs to the next quote. Empty tokens are dropped. Fails without
 * separators, and without source strings. */
zavkl_error_t* zavkl_strlist_tokenize(const zavkl_strlist_t* source, zavkl_strlist_t* destination,
                                      const char* separators, apr_pool_t* pool);

ZAVKL_END_API

#endif
