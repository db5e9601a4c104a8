/* Dense matrices of doubles or 64-bit integers, under the same rules as vectors. */
#ifndef ZAVML_MATRIX_H
#define ZAVML_MATRIX_H

#include <zavml/vector.h>

ZAVKL_BEGIN_API

typedef struct zavml_matrix_t {
    uint32_t type;
    size_t rows;
    size_t cols;
    size_t size; /* rows x cols */
    void* data;  /* all elements, row after row */
    union {      /* where each row begins */
        double** doubles;
        int64_t** integers;
    };
} zavml_matrix_t;

zavkl_error_t* zavml_matrix_alloc(zavml_matrix_t** matrix, uint32_t type, uint32_t keep, size_t rows,
                                  size_t cols);

/* The elements that are kept keep their row and column. */
zavkl_error_t* zavml_matrix_realloc(zavml_matrix_t** matrix, uint32_t type, uint32_t keep, size_t rows,
                                    size_t cols);

/* NULL is allowed. */
void zavml_matrix_free(zavml_matrix_t* matrix);

/* Always returns NULL. */
zavkl_error_t* zavml_matrix_zero(zavml_matrix_t* matrix);

/* Fails for a matrix that is not square. */
zavkl_error_t* zavml_matrix_ident(zavml_matrix_t* matrix);

ZAVKL_END_API

#endif
