/* Defining, finding and applying methods.
 *
 * A receiver's methods are searched in this order: its prepended packages, its own methods, its appended
 * packages; for a class, the same of each superclass; then its class and each superclass of that, every
 * one with its prepended packages, instance methods and appended packages. Of two packages in a list the
 * later one is searched first.
 *
 * Adding a method under a name that is taken fails with ZavObjectVarEC. The reader of an attribute x is
 * the method "=x" and its writer "x=". A mix-in that would make a package contain itself is refused.
 * Out-parameters and the parser may be NULL. */
#ifndef ZAV_METHOD_H
#define ZAV_METHOD_H

#include <zav/variable.h>

ZAVKL_BEGIN_API

/* ---- Methods of one object ---- */

zavkl_error_t* zav_obj_add_method(zavkl_obj_t* object, const char* name, zavkl_obj_t* func,
                                  zavkl_obj_t** out_variable, zav_parser_t* parser);
zavkl_error_t* zav_obj_add_method_cfunc_i(zavkl_obj_t* object, const char* name, zav_cfunc_t fn,
                                          uint32_t line, const char* file, void* cfuncdata,
                                          uint32_t funcflags, uint32_t objflags, zavkl_obj_t** out_func,
                                          zavkl_obj_t** out_variable, zav_parser_t* parser, apr_pool_t* pool,
                                          apr_pool_t* temporary);
zavkl_error_t* zav_obj_add_method_deffunc(zavkl_obj_t* object, const char* name, zav_ast_t* body,
                                          zav_ast_t* formals, uint32_t funcflags, uint32_t objflags,
                                          zavkl_obj_t** out_func, zav_parser_t* parser, apr_pool_t* pool,
                                          apr_pool_t* temporary);
zavkl_error_t* zav_obj_add_reader(zavkl_obj_t* object, const char* attribute, uint32_t funcflags,
                                  uint32_t objflags, zavkl_obj_t** out_func, zavkl_obj_t** out_variable,
                                  zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);
zavkl_error_t* zav_obj_add_writer(zavkl_obj_t* object, const char* attribute, uint32_t funcflags,
                                  uint32_t objflags, zavkl_obj_t** out_func, zavkl_obj_t** out_variable,
                                  zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);
void zav_obj_del_method(zavkl_obj_t* object, const char* name);
zavkl_error_t* zav_obj_prepend_package(zavkl_obj_t* object, zavkl_obj_t* mixin);
zavkl_error_t* zav_obj_append_package(zavkl_obj_t* object, zavkl_obj_t* mixin);

zavkl_obj_t* zav_obj_get_methodvar(zavkl_obj_t* object, const char* name);
zavkl_obj_t* zav_obj_get_method(zavkl_obj_t* object, const char* name);
zavkl_error_t* zav_obj_walk_objmethods_err(zavkl_obj_t* object, zav_var_walk_fn visit, void* user);

/* ---- Functions bound as variables. A script function replaces what the variable held. ---- */

zavkl_error_t* zav_obj_add_cfunc_i(zavkl_obj_t* object, const char* name, zav_cfunc_t fn, uint32_t line,
                                   const char* file, void* cfuncdata, uint32_t funcflags, uint32_t objflags,
                                   zavkl_obj_t** out_func, zav_parser_t* parser, apr_pool_t* pool,
                                   apr_pool_t* temporary);
zavkl_error_t* zav_obj_add_deffunc(zavkl_obj_t* object, const char* name, zav_ast_t* body, zav_ast_t* formals,
                                   uint32_t funcflags, uint32_t objflags, zavkl_obj_t** out_func,
                                   zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);

/* ---- Methods that a package lends to those who mix it in ---- */

zavkl_error_t* zav_pkg_add_method(zavkl_obj_t* package, const char* name, zavkl_obj_t* func,
                                  zavkl_obj_t** out_variable, zav_parser_t* parser);
zavkl_error_t* zav_pkg_add_method_cfunc_i(zavkl_obj_t* package, const char* name, zav_cfunc_t fn,
                                          uint32_t line, const char* file, void* cfuncdata,
                                          uint32_t funcflags, uint32_t objflags, zavkl_obj_t** out_func,
                                          zavkl_obj_t** out_variable, zav_parser_t* parser, apr_pool_t* pool,
                                          apr_pool_t* temporary);
zavkl_error_t* zav_pkg_add_method_deffunc(zavkl_obj_t* package, const char* name, zav_ast_t* body,
                                          zav_ast_t* formals, uint32_t funcflags, uint32_t objflags,
                                          zavkl_obj_t** out_func, zavkl_obj_t** out_variable,
                                          zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);
zavkl_error_t* zav_pkg_add_reader(zavkl_obj_t* package, const char* attribute, uint32_t funcflags,
                                  uint32_t objflags, zavkl_obj_t** out_func, zavkl_obj_t** out_variable,
                                  zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);
zavkl_error_t* zav_pkg_add_writer(zavkl_obj_t* package, const char* attribute, uint32_t funcflags,
                                  uint32_t objflags, zavkl_obj_t** out_func, zavkl_obj_t** out_variable,
                                  zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);
void zav_pkg_del_method(zavkl_obj_t* package, const char* name);
zavkl_error_t* zav_pkg_prepend_package(zavkl_obj_t* package, zavkl_obj_t* mixin);
zavkl_error_t* zav_pkg_append_package(zavkl_obj_t* package, zavkl_obj_t* mixin);

/* ---- Instance methods of a class ---- */

zavkl_error_t* zav_class_add_method(zavkl_obj_t* klass, const char* name, zavkl_obj_t* func,
                                    zavkl_obj_t** out_variable, zav_parser_t* parser);
zavkl_error_t* zav_class_add_method_cfunc_i(zavkl_obj_t* klass, const char* name, zav_cfunc_t fn,
                                            uint32_t line, const char* file, void* cfuncdata,
                                            uint32_t funcflags, uint32_t objflags, zavkl_obj_t** out_func,
                                            zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);
zavkl_error_t* zav_class_add_method_deffunc(zavkl_obj_t* klass, const char* name, zav_ast_t* body,
                                            zav_ast_t* formals, uint32_t funcflags, uint32_t objflags,
                                            zavkl_obj_t** out_func, zav_parser_t* parser, apr_pool_t* pool,
                                            apr_pool_t* temporary);
zavkl_error_t* zav_class_add_reader(zavkl_obj_t* klass, const char* attribute, uint32_t funcflags,
                                    uint32_t objflags, zavkl_obj_t** out_func, zavkl_obj_t** out_variable,
                                    zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);
zavkl_error_t* zav_class_add_writer(zavkl_obj_t* klass, const char* attribute, uint32_t funcflags,
                                    uint32_t objflags, zavkl_obj_t** out_func, zavkl_obj_t** out_variable,
                                    zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);
void zav_class_del_method(zavkl_obj_t* klass, const char* name);
zavkl_error_t* zav_class_prepend_package(zavkl_obj_t* klass, zavkl_obj_t* mixin);
zavkl_error_t* zav_class_append_package(zavkl_obj_t* klass, zavkl_obj_t* mixin);

/* ---- Applying methods. A missing one is ZavNoMethodEC; results are those of zav_func_exec. ---- */

zavkl_error_t* zav_obj_method_apply(zavkl_obj_t* self, zav_ast_t* arguments, const char* name,
                                    zav_ast_t** result, zav_parser_t* parser, apr_pool_t* pool);

/* Runs every method of that name, in lookup order. */
zavkl_error_t* zav_obj_method_apply_all(zavkl_obj_t* self, zav_ast_t* arguments, const char* name,
                                        zav_ast_t** result, zav_parser_t* parser, apr_pool_t* pool);

/* Starts above the class whose method is running, or else above the receiver's class. */
zavkl_error_t* zav_obj_method_apply_super(zavkl_obj_t* self, zav_ast_t* arguments, const char* name,
                                          zav_ast_t** result, zav_parser_t* parser, apr_pool_t* pool);

/* ---- Walks along the lookup order ---- */

typedef struct zav_mwalk_t {
    uint32_t all;        /* 0: stop once `executed` is positive */
    int32_t executed;    /* raised by the callback */
    uint32_t with_class; /* also search the receiver's class chain */
    const char* name;
    zavkl_obj_t* self;
    zav_ast_t* arguments;
    zav_ast_t** result;
    zavkl_obj_t* current_class; /* whose instance methods are being searched, or NULL */
    zav_parser_t* parser;
    apr_pool_t* pool;
    zavkl_error_t* (*callback)(zavkl_obj_t* func, struct zav_mwalk_t* walk);
} zav_mwalk_t;

/* Call back for the methods named in the walk. */
zavkl_error_t* zav_obj_walk_methods(zavkl_obj_t* object, zav_mwalk_t* walk);
zavkl_error_t* zav_class_walk_methods(zavkl_obj_t* klass, zav_mwalk_t* walk);
zavkl_error_t* zav_pkg_walk_methods(zavkl_obj_t* package, zav_mwalk_t* walk);

/* Call back for every method, with the walk's name set to its name; an empty entry gives NULL. */
zavkl_error_t* zav_obj_walk_methods_each(zavkl_obj_t* object, zav_mwalk_t* walk);
zavkl_error_t* zav_class_walk_methods_each(zavkl_obj_t* klass, zav_mwalk_t* walk);
zavkl_error_t* zav_pkg_walk_methods_each(zavkl_obj_t* package, zav_mwalk_t* walk);

/* The callback that runs the method. */
zavkl_error_t* zav_obj_method_exec(zavkl_obj_t* func, zav_mwalk_t* walk);

ZAVKL_END_API

#endif
