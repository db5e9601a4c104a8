// The memory layer for the kernel's own C++ code.
#pragma once

#include <zavkl/mem.h>

#include <zavxx/owners.hpp>

namespace zav {

// Zeroed elements, of which there must be at least one.
template <typename T>
Result<Malloced<T>> allocate(size_t count = 1) {
    void* block = nullptr;
    ZAV_TRY(zavkl_mem_calloc(count, sizeof(T), &block));
    return Malloced<T>(static_cast<T*>(block));
}

}  // namespace zav
