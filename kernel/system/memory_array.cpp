// Arrays of any number of dimensions, as levels of pointers above blocks of elements. The recursion is
// as deep as the call that made the array had arguments.

#include <cstring>

#include "kernel/system/memory.hpp"

using namespace zav;

namespace {

using Array = Owned<zavkl_mem_array_t, zavkl_mem_array_free>;

Error add_dimension(zavkl_mem_array_t& array, int32_t size) {
    // Read as unsigned, a negative size would ask for billions of blocks, one by one.
    if (size < 0) return failf(ZAVKL_EC_MEM_ALLOC, "Failed to allocate %zu bytes of memory.", SIZE_MAX);
    void* dims = array.dims;
    ZAV_TRY(zavkl_mem_realloc((array.ndims + size_t{1}) * sizeof(uint32_t), &dims));
    array.dims = static_cast<uint32_t*>(dims);
    array.dims[array.ndims++] = size;
    return {};
}

Result<zavkl_mem_array_t*> build(size_t elsize, int32_t first, va_list further) {
    Array array(ZAV_TRY(allocate<zavkl_mem_array_t>()).release());
    array->elsize = elsize;
    for (int32_t size = first; size != 0; size = va_arg(further, int32_t))
        ZAV_TRY(add_dimension(*array, size));
    ZAV_TRY(array_alloc(&array->data, 0, array->ndims, array->dims, elsize));
    return array.release();
}

Error check_element_size(const zavkl_mem_array_t& array, size_t elsize) {
    if (elsize == array.elsize) return {};
    return failf(0, "Expected element size %zu, found %zu", array.elsize, elsize);
}

Result<void*> locate(const zavkl_mem_array_t& array, size_t elsize, uint32_t ndims,
                     const uint32_t* position) {
    ZAV_TRY(check_element_size(array, elsize));
    if (ndims != array.ndims) return failf(0, "Expected dimensions %d, found %d", array.ndims, ndims);
    void* place = array.data;
    for (uint32_t level = 0; level < ndims; ++level) {
        const uint32_t index = position[level];
        if (index >= array.dims[level]) {
            return failf(0, "Number of values in dimension %d is %d, requested position is %d", level + 1,
                         array.dims[level], index);
        }
        place = level + 1 < ndims ? static_cast<void**>(place)[index]
                                  : static_cast<char*>(place) + index * elsize;
    }
    return place;
}

}  // namespace

zavkl_error_t* array_alloc(void** slot, uint32_t level, uint32_t ndims, const uint32_t* dims, size_t elsize) {
    if (level + 1 == ndims) return zavkl_mem_calloc(dims[level], elsize, slot);
    ZAV_TRY(zavkl_mem_calloc(dims[level], sizeof(void*), slot));
    void** below = static_cast<void**>(*slot);
    for (uint32_t i = 0; i < dims[level]; ++i)
        ZAV_TRY(array_alloc(&below[i], level + 1, ndims, dims, elsize));
    return nullptr;
}

void array_free(void* block, uint32_t level, uint32_t ndims, const uint32_t* dims) {
    if (block && level + 1 < ndims) {
        for (uint32_t i = 0; i < dims[level]; ++i)
            array_free(static_cast<void**>(block)[i], level + 1, ndims, dims);
    }
    zavkl_mem_free(block);
}

void array_allset(void* block, uint32_t level, uint32_t ndims, const uint32_t* dims, size_t elsize,
                  int byte) {
    if (level + 1 == ndims) {
        std::memset(block, byte, dims[level] * elsize);
        return;
    }
    for (uint32_t i = 0; i < dims[level]; ++i)
        array_allset(static_cast<void**>(block)[i], level + 1, ndims, dims, elsize, byte);
}

zavkl_error_t* zavkl_mem_array_alloc(zavkl_mem_array_t** array, size_t elsize, int32_t first, ...) {
    va_list further;
    va_start(further, first);
    const Error error = zavkl_mem_array_valloc(array, elsize, first, further);
    va_end(further);
    return error;
}

zavkl_error_t* zavkl_mem_array_valloc(zavkl_mem_array_t** array, size_t elsize, int32_t first,
                                      va_list further) {
    if (elsize == 0)
        return failf(ZAVKL_EC_MEM_ELEMENT_SIZE, "Cannot allocate array for elements of size %zu bytes.",
                     elsize);
    if (first == 0)
        return failf(ZAVKL_EC_MEM_COUNT, "Cannot allocate memory for %d elements in first dimension.", first);
    *array = nullptr;
    return build(elsize, first, further).wrap("Cannot allocate array.").store(array);
}

void zavkl_mem_array_free(zavkl_mem_array_t* array) {
    if (!array) return;
    array_free(array->data, 0, array->ndims, array->dims);
    zavkl_mem_free(array->dims);
    zavkl_mem_free(array);
}

zavkl_error_t* zavkl_mem_array_copytoel(zavkl_mem_array_t* array, const void* source, size_t elsize,
                                        uint32_t ndims, const uint32_t* position) {
    void* element = ZAV_TRY(locate(*array, elsize, ndims, position), "Cannot copy data to element.");
    std::memcpy(element, source, elsize);
    return nullptr;
}

zavkl_error_t* zavkl_mem_array_copyfromel(const zavkl_mem_array_t* array, void* destination, size_t elsize,
                                          uint32_t ndims, const uint32_t* position) {
    const void* element = ZAV_TRY(locate(*array, elsize, ndims, position), "Cannot copy data from element.");
    std::memcpy(destination, element, elsize);
    return nullptr;
}

zavkl_error_t* zavkl_mem_array_allset(zavkl_mem_array_t* array, int byte, size_t elsize) {
    ZAV_TRY(check_element_size(*array, elsize), "Cannot set all elements of an array");
    array_allset(array->data, 0, array->ndims, array->dims, elsize, byte);
    return nullptr;
}
