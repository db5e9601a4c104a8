/* Matrix, the base class of FMatrix.
 *
 * Its data of the type ZAV_DTYPE_MATRIX is a cell that holds a zavml_matrix_t pointer, NULL while the matrix
 * holds nothing. The object owns the record. */
#ifndef ZAV_MATRIX_H
#define ZAV_MATRIX_H

#include <zav/types.h>
#include <zavml/matrix.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavMatrixClass;

zavkl_error_t* zav_mat_engine_init(apr_pool_t* tmppool);
zavkl_error_t* zav_mat_engine_terminate(void);

ZAVKL_END_API

#endif
