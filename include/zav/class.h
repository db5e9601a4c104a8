/* Packages and classes. A class is a package of instance methods with a superclass.
 *
 * A NULL name is replaced by one made from the address, and a NULL scope stands for the main object. */
#ifndef ZAV_CLASS_H
#define ZAV_CLASS_H

#include <zav/method.h>

ZAVKL_BEGIN_API

zavkl_error_t* zav_pkg_engine_init(apr_pool_t* temporary);
zavkl_error_t* zav_pkg_create(zavkl_obj_t** out, const char* name, zav_parser_t* parser, apr_pool_t* pool,
                              apr_pool_t* temporary);

/* Also binds the package in `scope`; fails when the name is taken there. */
zavkl_error_t* zav_pkg_define(zavkl_obj_t** out, const char* name, zavkl_obj_t* scope, zav_parser_t* parser,
                              apr_pool_t* pool, apr_pool_t* temporary);
const char* zav_pkg_get_name(zavkl_obj_t* package);

zavkl_error_t* zav_class_engine_init(apr_pool_t* temporary);
zavkl_error_t* zav_class_create(zavkl_obj_t** out, const char* name, zav_parser_t* parser, apr_pool_t* pool,
                                apr_pool_t* temporary);
zavkl_error_t* zav_class_define(zavkl_obj_t** out, const char* name, zavkl_obj_t* superclass,
                                zavkl_obj_t* scope, zav_parser_t* parser, apr_pool_t* pool,
                                apr_pool_t* temporary);
const char* zav_class_get_name(zavkl_obj_t* klass);

/* Refuses an object that is no class, and a superclass that descends from the class. */
zavkl_error_t* zav_class_set_super(zavkl_obj_t* klass, zavkl_obj_t* superclass);
zavkl_obj_t* zav_class_get_super(zavkl_obj_t* klass);

/* Creates an object and runs its "init". An exception raised there comes back as the user data of a
 * ZavWrappedExcEC error, which keeps it alive until it is cleared. */
zavkl_error_t* zav_class_new_instance(zavkl_obj_t* klass, zavkl_obj_t** out, zav_ast_t* arguments,
                                      zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);

ZAVKL_END_API

#endif
