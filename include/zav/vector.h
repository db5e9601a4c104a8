/* Vector, the base class of FVector and IVector.
 *
 * Its data of the type ZAV_DTYPE_VECTOR is a cell that holds a zavml_vector_t pointer, NULL while the vector
 * holds nothing. The object owns the record. */
#ifndef ZAV_VECTOR_H
#define ZAV_VECTOR_H

#include <zav/types.h>
#include <zavml/vector.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavVectorClass;

zavkl_error_t* zav_vec_engine_init(apr_pool_t* tmppool);
zavkl_error_t* zav_vec_engine_terminate(void);

ZAVKL_END_API

#endif
