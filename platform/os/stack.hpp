// The extent of the calling thread's stack.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zav::os {

// The stack grows down from `top`, by at most `size` bytes.
struct StackBounds {
    uintptr_t top;
    size_t size;
};

StackBounds stack_bounds();

}  // namespace zav::os
