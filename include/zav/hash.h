/* The class Hash, whose instances have a data type but no contents. */
#ifndef ZAV_HASH_H
#define ZAV_HASH_H

#include <zav/types.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavHashClass;

zavkl_error_t* zav_hashc_engine_init(apr_pool_t* temporary);

/* Hash's "init" as a zav_cfunc_t, for subclasses written in C. Only `self` is used. */
zavkl_error_t* hashc_init_func(zavkl_obj_t* self, zav_ast_t* arguments, zav_ast_t** result, void* cfuncdata,
                               zav_parser_t* parser, apr_pool_t* pool);

ZAVKL_END_API

#endif
