/* Func objects: the functions and methods of the language, written in C or in a script. */
#ifndef ZAV_FUNC_H
#define ZAV_FUNC_H

#include <zav/types.h>

ZAVKL_BEGIN_API

enum { ZAV_FUNC_C = 0, ZAV_FUNC_SCRIPT = 1 };

/* The function flag that marks "init" and "fini". */
enum { ZAV_FUNC_LIFECYCLE = 1 };

typedef struct zav_cfuncdef_t {
    zav_cfunc_t fn;
    void* cfuncdata;
    uint32_t line;
    const char* file; /* not copied */
} zav_cfuncdef_t;

/* The trees are read during the creation only. Default values are evaluated then, once. */
typedef struct zav_deffuncdef_t {
    zav_ast_t* body;
    zav_ast_t* formals;
} zav_deffuncdef_t;

extern zavkl_obj_t* ZavFuncClass;

zavkl_error_t* zav_func_engine_init(apr_pool_t* temporary);

/* `definition` is a zav_cfuncdef_t or a zav_deffuncdef_t, as `kind` says. */
zavkl_error_t* zav_func_instance_create(zavkl_obj_t** out, const void* definition, int kind,
                                        uint32_t funcflags, uint32_t objflags, zav_parser_t* parser,
                                        apr_pool_t* pool, apr_pool_t* temporary);
zavkl_error_t* zav_func_instance_create_cfunc_i(zavkl_obj_t** out, zav_cfunc_t fn, uint32_t line,
                                                const char* file, void* cfuncdata, uint32_t funcflags,
                                                uint32_t objflags, zav_parser_t* parser, apr_pool_t* pool,
                                                apr_pool_t* temporary);

/* Runs a function; `name` and `result` may be NULL. An exception is no error: it comes back as an
 * exception node in `*result`. The result's objects are not held. */
zavkl_error_t* zav_func_exec(zavkl_obj_t* func, const char* name, zavkl_obj_t* self, zav_ast_t* arguments,
                             zav_ast_t** result, zav_parser_t* parser, apr_pool_t* pool);

uint32_t zav_func_get_flags(zavkl_obj_t* func);
zavkl_error_t* zav_func_set_cfuncdata(zavkl_obj_t* func, void* cfuncdata);
int zav_func_to_debug_str(zavkl_obj_t* func, char* buffer, size_t size);

/* The attribute reader and writer; `name` is the text of the attribute's name. */
zavkl_error_t* zav_func_read_func(zavkl_obj_t* self, zav_ast_t* arguments, zav_ast_t** result, void* name,
                                  zav_parser_t* parser, apr_pool_t* pool);
zavkl_error_t* zav_func_write_func(zavkl_obj_t* self, zav_ast_t* arguments, zav_ast_t** result, void* name,
                                   zav_parser_t* parser, apr_pool_t* pool);

ZAVKL_END_API

#endif
