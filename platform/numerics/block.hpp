// The memory behind vectors, matrices and benchmarks. Its size may come from a script, so every request
// can fail; a large block asks for huge pages, since faulting it in costs more than any loop over it.
#pragma once

#include <zavml/vector.h>

#include <zavxx/owners.hpp>

namespace zav::ml {

// Both element types have this size, and for both all bits zero is the number 0.
constexpr size_t kElementSize = sizeof(double);
static_assert(sizeof(int64_t) == kElementSize);

Error check_element_type(uint32_t type);

enum class Fill { Zeros, None };

// Null for a count of 0.
Result<Malloced<void>> allocate_block(size_t count, size_t element_size, Fill fill);

// As realloc: a failure leaves the block alone. The count is not 0.
Result<void*> resize_block(void* block, size_t count, size_t element_size);

template <typename T>
Result<Malloced<T[]>> allocate_array(size_t count, Fill fill = Fill::Zeros) {
    return Malloced<T[]>(static_cast<T*>(ZAV_TRY(allocate_block(count, sizeof(T), fill)).release()));
}

// Puts new contents into the record at *cell, which is made if there is none, and leaves the old contents
// in `contents` for their owner to free.
template <typename Record, auto release>
void install(Owned<Record, release>& contents, Record** cell) {
    if (*cell) {
        std::swap(**cell, *contents);
    } else {
        *cell = contents.release();
    }
}

}  // namespace zav::ml
