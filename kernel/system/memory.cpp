// Blocks of the process heap, and the vectors and matrices that are indexed from any integer.

#include <zavkl/mem.h>

#include <cstring>
#include <zavxx/owners.hpp>

using namespace zav;

namespace {

// No object can be larger, so the heap is not even asked.
constexpr size_t kLargestBlock = PTRDIFF_MAX;

size_t saturating_product(size_t count, size_t elsize) {
    size_t size = 0;
    return __builtin_mul_overflow(count, elsize, &size) ? SIZE_MAX : size;
}

Error deliver(void* block, size_t size, void** out) {
    if (!block) return failf(ZAVKL_EC_MEM_ALLOC, "Failed to allocate %zu bytes of memory.", size);
    *out = block;
    return {};
}

// A reversed range wraps to a count that cannot be allocated.
size_t count_of(int32_t lo, int32_t hi) {
    return static_cast<size_t>(int64_t{hi} - lo + 1);
}

// In integers, because the result may lie outside the block.
void* shifted(void* pointer, int64_t elements, size_t elsize) {
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(pointer) +
                                   static_cast<size_t>(elements) * elsize);
}

Error allocate_vector(void** vector, size_t elsize, int32_t lo, int32_t hi) {
    void* block = nullptr;
    ZAV_TRY(zavkl_mem_calloc(count_of(lo, hi), elsize, &block));
    *vector = shifted(block, -int64_t{lo}, elsize);
    return {};
}

void free_rows(void** rows, size_t count, size_t elsize, int32_t clo) {
    for (size_t row = 0; row < count; ++row) zavkl_mem_vector_free(rows[row], elsize, clo);
    std::free(rows);
}

Result<void**> allocate_rows(size_t count, size_t elsize, int32_t clo, int32_t chi) {
    void* block = nullptr;
    ZAV_TRY(zavkl_mem_malloc(saturating_product(count, sizeof(void*)), &block));
    void** rows = static_cast<void**>(block);
    for (size_t row = 0; row < count; ++row) {
        if (Error error = allocate_vector(&rows[row], elsize, clo, chi)) {
            free_rows(rows, row, elsize, clo);
            return error;
        }
    }
    return rows;
}

}  // namespace

zavkl_error_t* zavkl_mem_malloc(size_t size, void** block) {
    if (size == 0) return failf(ZAVKL_EC_MEM_SIZE, "Cannot allocate memory of size %zu bytes.", size);
    return deliver(size <= kLargestBlock ? std::malloc(size) : nullptr, size, block);
}

zavkl_error_t* zavkl_mem_calloc(size_t count, size_t elsize, void** block) {
    if (count == 0) return failf(ZAVKL_EC_MEM_COUNT, "Cannot allocate memory for %zu elements.", count);
    if (elsize == 0)
        return failf(ZAVKL_EC_MEM_ELEMENT_SIZE, "Cannot allocate memory for element of size %zu bytes.",
                     elsize);
    const size_t size = saturating_product(count, elsize);
    return deliver(size <= kLargestBlock ? std::calloc(count, elsize) : nullptr, size, block);
}

zavkl_error_t* zavkl_mem_realloc(size_t size, void** block) {
    if (size == 0) return failf(ZAVKL_EC_MEM_SIZE, "Cannot allocate memory for %zu bytes.", size);
    *block = size <= kLargestBlock ? std::realloc(*block, size) : nullptr;
    if (!*block) return failf(ZAVKL_EC_MEM_REALLOC, "Failed to reallocate memory for %zu bytes.", size);
    return nullptr;
}

void zavkl_mem_free(void* block) {
    std::free(block);
}

void* zavkl_mem_move(void* destination, const void* source, size_t size) {
    return size ? std::memmove(destination, source, size) : destination;
}

void* zavkl_mem_copy(void* destination, const void* source, size_t size) {
    return size ? std::memcpy(destination, source, size) : destination;
}

zavkl_error_t* zavkl_mem_vector_alloc(void** vector, size_t elsize, int32_t lo, int32_t hi) {
    return allocate_vector(vector, elsize, lo, hi).wrap("Cannot allocate vector.");
}

void zavkl_mem_vector_free(void* vector, size_t elsize, int32_t lo) {
    if (vector) std::free(shifted(vector, lo, elsize));
}

zavkl_error_t* zavkl_mem_matrix_alloc(void*** matrix, size_t elsize, int32_t rlo, int32_t rhi, int32_t clo,
                                      int32_t chi) {
    void** rows = ZAV_TRY(allocate_rows(count_of(rlo, rhi), elsize, clo, chi), "Cannot allocate matrix.");
    *matrix = static_cast<void**>(shifted(rows, -int64_t{rlo}, sizeof(void*)));
    return nullptr;
}

void zavkl_mem_matrix_free(void** matrix, size_t elsize, int32_t rlo, int32_t rhi, int32_t clo) {
    if (!matrix) return;
    free_rows(static_cast<void**>(shifted(matrix, rlo, sizeof(void*))), count_of(rlo, rhi), elsize, clo);
}
