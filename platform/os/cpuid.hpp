// The CPUID and time-stamp instructions. Where the architecture lacks them, every answer is zero.
#pragma once

#include <cstdint>

namespace zav::os {

struct Registers {
    uint32_t eax, ebx, ecx, edx;
};

Registers cpuid(uint32_t leaf, uint32_t subleaf);
uint64_t time_stamp_counter();

}  // namespace zav::os
