/*
 * One architecture test chooses between two definitions of the same functions, so callers need no
 * test of their own.
 */
#include "platform/os/cpuid.hpp"

#if defined(__x86_64__) || defined(__i386__)

#include <cpuid.h>

namespace zav::os {

Registers cpuid(uint32_t leaf, uint32_t subleaf) {
    Registers registers{};
    __cpuid_count(leaf, subleaf, registers.eax, registers.ebx, registers.ecx, registers.edx);
    return registers;
}

// The processor may reorder this read with neighbouring instructions, so very short measurements
// are blurred.
uint64_t time_stamp_counter() {
    return __builtin_ia32_rdtsc();
}

}  // namespace zav::os

#else

namespace zav::os {

Registers cpuid(uint32_t, uint32_t) {
    return {};
}

uint64_t time_stamp_counter() {
    return 0;
}

}  // namespace zav::os

#endif
