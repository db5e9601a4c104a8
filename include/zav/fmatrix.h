/* FMatrix, the class of dense matrices of doubles.
 *
 * Every function fails with ZavWrongObjTypeEC for an object that is no Matrix. The writers emit
 * ZavObjChanSignal; one that fails changes nothing, and a size of 0 leaves a matrix that holds nothing. */
#ifndef ZAV_FMATRIX_H
#define ZAV_FMATRIX_H

#include <zav/matrix.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavFMatrixClass;

/* The order of a matrix's elements in a flat array. */
enum { ZAV_FMC_BY_ROWS = 1, ZAV_FMC_BY_COLUMNS = 2 };

zavkl_error_t* zav_fmc_engine_init(apr_pool_t* tmppool);

/* `values` points to each row. The values are copied; NULL gives zeros. */
zavkl_error_t* zav_fmc_instance_create(zavkl_obj_t** object, size_t rows, size_t columns, double** values,
                                       uint32_t flags, zav_parser_t* parser, apr_pool_t* pool,
                                       apr_pool_t* tmppool);
zavkl_error_t* zav_fmc_instance_create_from_vector(zavkl_obj_t** object, size_t rows, size_t columns,
                                                   const double* values, int pattern, uint32_t flags,
                                                   zav_parser_t* parser, apr_pool_t* pool,
                                                   apr_pool_t* tmppool);

/* With NULL for the values, the old elements keep their places and new ones are 0. */
zavkl_error_t* zav_fmc_set_data(zavkl_obj_t* object, size_t rows, size_t columns, double** values);
zavkl_error_t* zav_fmc_set_data_from_vector(zavkl_obj_t* object, size_t rows, size_t columns,
                                            const double* values, int pattern);
zavkl_error_t* zav_fmc_set_data_all_same(zavkl_obj_t* object, size_t rows, size_t columns, double value);

/* The sizes and, unless `copy` is NULL, a copy of the elements, indexed from 0 and to be freed with
 * zavkl_mem_matrix_free. A matrix that holds nothing gives 0, 0 and NULL. */
zavkl_error_t* zav_fmc_get_data(zavkl_obj_t* object, size_t* rows, size_t* columns, double*** copy);

/* The same with the matrix's own rows, which are good until the matrix changes. Any output may be NULL. The
 * first five pointers are not used; they line the others up with a binding of the kind ZAV_DSYNCH_FMATRIX. */
zavkl_error_t* zav_fmc_get_data_ptr(zavkl_obj_t* object, void* unused1, void* unused2, void* unused3,
                                    void* unused4, void* unused5, size_t* rows, size_t* columns,
                                    double*** data);

/* Only checks the object: every process of an MPI job holds the whole matrix. */
zavkl_error_t* zav_fmc_mpi_distribute(zavkl_obj_t* object);

ZAVKL_END_API

#endif
