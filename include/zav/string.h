/* The class String: mutable byte strings without a NUL inside.
 *
 * A function that is given an object which is no String fails with ZavWrongObjTypeEC. Running out of memory
 * for a text is a malfunction. */
#ifndef ZAV_STRING_H
#define ZAV_STRING_H

#include <zav/types.h>

ZAVKL_BEGIN_API

/* A String's data slot points to a pointer to this record, which only the String changes. */
typedef struct zav_string_t {
    char* buf;       /* always ends with a NUL */
    size_t capacity; /* the NUL included */
    size_t length;
} zav_string_t;

extern zavkl_obj_t* ZavStringClass;

zavkl_error_t* zav_strc_engine_init(apr_pool_t* temporary);
zavkl_error_t* zav_strc_engine_init2(apr_pool_t* temporary);
zavkl_error_t* zav_strc_engine_terminate(void);

/* The text, which may be NULL, is copied. */
zavkl_error_t* zav_strc_instance_create(zavkl_obj_t** out, const char* text, uint32_t flags,
                                        zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);

/* Neither emits the change signal. */
zavkl_error_t* zav_strc_append(zavkl_obj_t* destination, zavkl_obj_t* source);
zavkl_error_t* zav_strc_append_str(zavkl_obj_t* string, const char* text);

/* The String's own text, good until it is changed or deleted. */
zavkl_error_t* zav_strc_get_str(zavkl_obj_t* string, const char** out);

/* For an empty String these three do nothing at all, so preset the buffer or pointer. */
zavkl_error_t* zav_strc_copytostr(zavkl_obj_t* string, char* buffer, size_t size);
zavkl_error_t* zav_strc_duptostr(zavkl_obj_t* string, char** out, apr_pool_t* pool);
zavkl_error_t* zav_strc_procraw(zavkl_obj_t* string,
                                zavkl_error_t* (*process)(const char* text, size_t length, void* user),
                                void* user);

/* As strcmp. */
zavkl_error_t* zav_strc_cmp(zavkl_obj_t* a, zavkl_obj_t* b, int* out);

/* Print the text, without a line end, on the parser's session, in the main log or on standard output. For
 * an object that is no String they print the error instead. */
void zav_strc_sesprint_r(zavkl_obj_t* string, int rank, zav_parser_t* parser);
void zav_strc_logprint(zavkl_obj_t* string);
void zav_strc_stdprint(zavkl_obj_t* string);

ZAVKL_END_API

#endif
