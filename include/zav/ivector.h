/* IVector, the class of vectors of 64-bit integers. Each function works as its namesake in fvector.h. */
#ifndef ZAV_IVECTOR_H
#define ZAV_IVECTOR_H

#include <zav/vector.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavIVectorClass;

zavkl_error_t* zav_ivc_engine_init(apr_pool_t* tmppool);
zavkl_error_t* zav_ivc_engine_terminate(void);

zavkl_error_t* zav_ivc_instance_create(zavkl_obj_t** object, size_t size, const int64_t* values,
                                       uint32_t flags, zav_parser_t* parser, apr_pool_t* pool,
                                       apr_pool_t* tmppool);

zavkl_error_t* zav_ivc_set_data(zavkl_obj_t* object, size_t size, const int64_t* values);
zavkl_error_t* zav_ivc_resize(zavkl_obj_t* object, size_t size);

/* Takes amortised constant time. */
zavkl_error_t* zav_ivc_append_number(zavkl_obj_t* object, int64_t value);

zavkl_error_t* zav_ivc_get_data(zavkl_obj_t* object, size_t* size, int64_t** copy);
zavkl_error_t* zav_ivc_get_data_ptr(zavkl_obj_t* object, size_t* size, int64_t** data);

ZAVKL_END_API

#endif
