/* Vectors of doubles or 64-bit integers. Callers read the record and write its elements; only the functions
 * below make, resize and free it. New elements are 0. A call that fails leaves everything as it was. */
#ifndef ZAVML_VECTOR_H
#define ZAVML_VECTOR_H

#include <stddef.h>
#include <stdint.h>
#include <zavkl/error.h>
#include <zavml/error_codes.h>

ZAVKL_BEGIN_API

enum { ZAVML_TYPE_INT64 = 17, ZAVML_TYPE_DOUBLE = 20 };

/* What becomes of the old elements. When the element type changes they are always discarded. */
enum { ZAVML_DISCARD = 0, ZAVML_KEEP = 1 };

typedef struct zavml_vector_t {
    uint32_t type;
    size_t size;
    size_t capacity;
    union { /* may be NULL while the size is 0 */
        void* data;
        double* doubles;
        int64_t* integers;
    };
} zavml_vector_t;

/* Stores a new vector without looking at what *vector held, so there is nothing to keep. */
zavkl_error_t* zavml_vector_alloc(zavml_vector_t** vector, uint32_t type, uint32_t keep, size_t size);

/* Resizes *vector, or makes it when it is NULL. The record stays where it is; the elements move only when
 * the size changes. Growing one element at a time takes amortised constant time. */
zavkl_error_t* zavml_vector_realloc(zavml_vector_t** vector, uint32_t type, uint32_t keep, size_t size);

/* NULL is allowed. */
void zavml_vector_free(zavml_vector_t* vector);

/* s + v[i], s * v[i] and v[i] - s. *result is NULL or a vector (v itself, if need be), whose contents are
 * replaced. Integers give integers, truncated toward zero; one that leaves 64 bits is ZAVML_EC_OVERFLOW. */
zavkl_error_t* zavml_sv_add(double s, const zavml_vector_t* v, zavml_vector_t** result);
zavkl_error_t* zavml_sv_mlt(double s, const zavml_vector_t* v, zavml_vector_t** result);
zavkl_error_t* zavml_vs_sub(const zavml_vector_t* v, double s, zavml_vector_t** result);

ZAVKL_END_API

#endif
