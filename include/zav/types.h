/* The types that the other headers of libzav-1 pass to each other by pointer.
 *
 * Script objects and variables are kernel objects, so both travel as zavkl_obj_t pointers. */
#ifndef ZAV_TYPES_H
#define ZAV_TYPES_H

#include <apr_pools.h>
#include <stddef.h>
#include <stdint.h>
#include <zavkl/error.h>

ZAVKL_BEGIN_API

typedef struct zavkl_obj_t zavkl_obj_t;
typedef struct zav_ast_t zav_ast_t;
typedef struct zav_parser_t zav_parser_t;
typedef struct zav_session_t zav_session_t;
typedef struct zav_hostctx_t zav_hostctx_t;

/* A method or function written in C.
 *
 * `arguments` is a chain of nodes whose head is the last argument, or NULL. `*result` is NULL on entry;
 * the function may store an object node, a chain of value nodes, an exception node or one of the shared
 * nodes there. The receiver and the arguments stay alive during the call; `pool`, in which the result
 * nodes are made, lasts until the caller has read them. */
typedef zavkl_error_t* (*zav_cfunc_t)(zavkl_obj_t* self, zav_ast_t* arguments, zav_ast_t** result,
                                      void* cfuncdata, zav_parser_t* parser, apr_pool_t* pool);

ZAVKL_END_API

#endif
