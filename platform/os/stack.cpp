#include "platform/os/stack.hpp"

#include <pthread.h>
#include <sys/resource.h>

namespace zav::os {

StackBounds stack_bounds() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void* bottom = nullptr;
        size_t size = 0;
        pthread_attr_getstack(&attributes, &bottom, &size);
        pthread_attr_destroy(&attributes);
        return {reinterpret_cast<uintptr_t>(bottom) + size, size};
    }

    // The main thread's bounds are read from /proc. Without it, count from here, and leave a quarter of
    // the limit for what is above: the kernel grants the arguments and the environment no more.
    rlimit limit{};
    getrlimit(RLIMIT_STACK, &limit);
    return {reinterpret_cast<uintptr_t>(__builtin_frame_address(0)), limit.rlim_cur / 4 * 3};
}

}  // namespace zav::os
