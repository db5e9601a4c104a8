/* The class Array.
 *
 * An Array holds a use count for each of its positions. It emits ZavObjChanSignal when an element is
 * inserted or replaced, and when an element emits it. An element that is destroyed drops out. A function
 * that is given an object which is no Array fails with ZavWrongObjTypeEC. */
#ifndef ZAV_ARRAY_H
#define ZAV_ARRAY_H

#include <zav/types.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavArrayClass;

zavkl_error_t* zav_arr_engine_init(apr_pool_t* temporary);
zavkl_error_t* zav_arr_engine_init2(apr_pool_t* temporary);

/* The elements follow as further arguments, ended by NULL. */
zavkl_error_t* zav_arr_instance_create(zavkl_obj_t** out, uint32_t flags, zav_parser_t* parser,
                                       apr_pool_t* pool, apr_pool_t* temporary, ...);

/* The elements are the values of a chain, in source order. */
zavkl_error_t* zav_arr_instance_create_args(zavkl_obj_t** out, zav_ast_t* values, uint32_t flags,
                                            zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);

/* Inserts before the element at `index`; 0 always means the front, and SIZE_MAX the end. */
zavkl_error_t* zav_arr_insert_object(zavkl_obj_t* array, zavkl_obj_t* element, size_t index);

/* Replaces an existing element; NULL leaves the position holding nothing. */
zavkl_error_t* zav_arr_set_object(zavkl_obj_t* array, zavkl_obj_t* element, size_t index);

zavkl_error_t* zav_arr_count(zavkl_obj_t* array, size_t* count);

/* Copies the first elements, as many as there are or as fit. */
zavkl_error_t* zav_arr_objects(zavkl_obj_t* array, zavkl_obj_t** out, size_t capacity);

/* Visits every element whatever fails; the errors come back as one chain, the latest in front. */
typedef zavkl_error_t* (*zav_arr_walk_fn)(zavkl_obj_t* element, void* a, void* b, void* c);
zavkl_error_t* zav_arr_walk(zavkl_obj_t* array, zav_arr_walk_fn visit, void* a, void* b, void* c);

ZAVKL_END_API

#endif
