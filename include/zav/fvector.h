/* FVector, the class of vectors of doubles.
 *
 * Every function fails with ZavWrongObjTypeEC for an object that is no Vector, and the readers also for a
 * vector of other elements. The writers emit ZavObjChanSignal; one that fails changes nothing. */
#ifndef ZAV_FVECTOR_H
#define ZAV_FVECTOR_H

#include <zav/vector.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavFVectorClass;

zavkl_error_t* zav_fvc_engine_init(apr_pool_t* tmppool);
zavkl_error_t* zav_fvc_engine_terminate(void);

/* The values are copied; NULL gives zeros. */
zavkl_error_t* zav_fvc_instance_create(zavkl_obj_t** object, size_t size, const double* values,
                                       uint32_t flags, zav_parser_t* parser, apr_pool_t* pool,
                                       apr_pool_t* tmppool);

/* Element i is i x step + start. */
zavkl_error_t* zav_fvc_instance_create_range(zavkl_obj_t** object, size_t size, double start, double step,
                                             uint32_t flags, zav_parser_t* parser, apr_pool_t* pool,
                                             apr_pool_t* tmppool);

/* With NULL for the values, the old elements stay and new ones are 0. */
zavkl_error_t* zav_fvc_set_data(zavkl_obj_t* object, size_t size, const double* values);
zavkl_error_t* zav_fvc_set_data_range(zavkl_obj_t* object, size_t size, double start, double step);
zavkl_error_t* zav_fvc_resize(zavkl_obj_t* object, size_t size);

/* The size and, unless `copy` is NULL, a copy of the elements to be freed with zavkl_mem_free. An empty
 * vector and a failure give 0 and NULL. */
zavkl_error_t* zav_fvc_get_data(zavkl_obj_t* object, size_t* size, double** copy);

/* The same with the vector's own elements, which are good until the vector changes. */
zavkl_error_t* zav_fvc_get_data_ptr(zavkl_obj_t* object, size_t* size, double** data);

ZAVKL_END_API

#endif
