/* The class IO and its subclass File. Their data, eight zero bytes, only marks an object as one of them. */
#ifndef ZAV_IO_H
#define ZAV_IO_H

#include <zav/types.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavIOClass;
extern zavkl_obj_t* ZavFileClass;

/* In this order. */
zavkl_error_t* zav_ioc_engine_init(apr_pool_t* temporary);
zavkl_error_t* zav_filec_engine_init(apr_pool_t* temporary);

/* IO's "init" as a zav_cfunc_t, for subclasses written in C. Only `self` is used. */
zavkl_error_t* ioc_init_func(zavkl_obj_t* self, zav_ast_t* arguments, zav_ast_t** result, void* cfuncdata,
                             zav_parser_t* parser, apr_pool_t* pool);

ZAVKL_END_API

#endif
