/* Memory that lives outside any pool: the process heap, with failures reported as error chains.
 *
 * A size or count of 0 is an error, and a size that overflows is a failed allocation. Unless stated
 * otherwise, a failure leaves the out-parameter alone and nothing allocated. */
#ifndef ZAVKL_MEM_H
#define ZAVKL_MEM_H

#include <zavkl/error.h>

ZAVKL_BEGIN_API

/* ---- Blocks ---- */

zavkl_error_t* zavkl_mem_malloc(size_t size, void** block);
zavkl_error_t* zavkl_mem_calloc(size_t count, size_t elsize, void** block);

/* When the heap refuses, *block becomes NULL. The old block is still allocated then, so pass a copy of
 * the pointer. */
zavkl_error_t* zavkl_mem_realloc(size_t size, void** block);

/* NULL is allowed, here and in the other free functions. */
void zavkl_mem_free(void* block);

/* Both return the destination; only the first allows the two to overlap. */
void* zavkl_mem_move(void* destination, const void* source, size_t size);
void* zavkl_mem_copy(void* destination, const void* source, size_t size);

/* ---- Zeroed vectors and matrices whose indices run from lo to hi, both included ---- */

zavkl_error_t* zavkl_mem_vector_alloc(void** vector, size_t elsize, int32_t lo, int32_t hi);
void zavkl_mem_vector_free(void* vector, size_t elsize, int32_t lo);

/* A vector of row pointers; each row is a block of its own. */
zavkl_error_t* zavkl_mem_matrix_alloc(void*** matrix, size_t elsize, int32_t rlo, int32_t rhi, int32_t clo,
                                      int32_t chi);
void zavkl_mem_matrix_free(void** matrix, size_t elsize, int32_t rlo, int32_t rhi, int32_t clo);

/* ---- Zeroed arrays of any number of dimensions ---- */

typedef struct zavkl_mem_array_t {
    uint32_t ndims;
    uint32_t* dims;
    void* data; /* the last level holds elements, every other one pointers to the next */
    size_t elsize;
} zavkl_mem_array_t;

/* The sizes of the dimensions end with a 0. *array is NULL after a failed allocation. */
zavkl_error_t* zavkl_mem_array_alloc(zavkl_mem_array_t** array, size_t elsize, int32_t first, ...);
zavkl_error_t* zavkl_mem_array_valloc(zavkl_mem_array_t** array, size_t elsize, int32_t first,
                                      va_list further);
void zavkl_mem_array_free(zavkl_mem_array_t* array);

/* These fail when the element size, the dimensions or the position do not fit the array. */
zavkl_error_t* zavkl_mem_array_copytoel(zavkl_mem_array_t* array, const void* source, size_t elsize,
                                        uint32_t ndims, const uint32_t* position);
zavkl_error_t* zavkl_mem_array_copyfromel(const zavkl_mem_array_t* array, void* destination, size_t elsize,
                                          uint32_t ndims, const uint32_t* position);
zavkl_error_t* zavkl_mem_array_allset(zavkl_mem_array_t* array, int byte, size_t elsize);

/* The same for one level and those below it. What a failed array_alloc has built stays in *slot, for
 * array_free. */
zavkl_error_t* array_alloc(void** slot, uint32_t level, uint32_t ndims, const uint32_t* dims, size_t elsize);
void array_free(void* block, uint32_t level, uint32_t ndims, const uint32_t* dims);
void array_allset(void* block, uint32_t level, uint32_t ndims, const uint32_t* dims, size_t elsize, int byte);

ZAVKL_END_API

#endif
