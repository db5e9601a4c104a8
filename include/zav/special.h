/* nil, true and false. Each class has one shared instance; further instances behave the same. */
#ifndef ZAV_SPECIAL_H
#define ZAV_SPECIAL_H

#include <zav/types.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavNilClass;
extern zavkl_obj_t* ZavTrueClass;
extern zavkl_obj_t* ZavFalseClass;

extern zavkl_obj_t* ZavNilObject;
extern zavkl_obj_t* ZavTrueObject;
extern zavkl_obj_t* ZavFalseObject;

/* Result nodes around the shared instances. A method may answer with one; nobody changes them. */
extern zav_ast_t* ZavNilAast;
extern zav_ast_t* ZavNilOast;
extern zav_ast_t* ZavTrueOast;
extern zav_ast_t* ZavFalseOast;

zavkl_error_t* zav_spobj_engine_init(apr_pool_t* temporary);
zavkl_error_t* zav_spobj_engine_init2(apr_pool_t* temporary);

zavkl_error_t* zav_nil_instance_create(zavkl_obj_t** out, uint32_t flags, zav_parser_t* parser,
                                       apr_pool_t* pool, apr_pool_t* temporary);
zavkl_error_t* zav_true_instance_create(zavkl_obj_t** out, uint32_t flags, zav_parser_t* parser,
                                        apr_pool_t* pool, apr_pool_t* temporary);
zavkl_error_t* zav_false_instance_create(zavkl_obj_t** out, uint32_t flags, zav_parser_t* parser,
                                         apr_pool_t* pool, apr_pool_t* temporary);

int zav_nil_object(zavkl_obj_t* object);
int zav_true_object(zavkl_obj_t* object);
int zav_false_object(zavkl_obj_t* object);

ZAVKL_END_API

#endif
