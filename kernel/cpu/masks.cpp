// Sets of processors as arrays of bits, and the bit functions that go with reading CPUID.

#include <zavkl/machine.h>

#include <algorithm>
#include <climits>

#include "kernel/cpu/leaves.hpp"

using namespace zav;

namespace {

using Mask = zavkl_cpu_affinity_t;

uint64_t capacity(const Mask* mask) {
    return uint64_t{mask->nbytes} * CHAR_BIT;
}

Result<uint8_t*> byte_of(const Mask* mask, int32_t processor, const char* action) {
    if (processor >= 0 && std::cmp_less(processor, capacity(mask))) return &mask->bytes[processor / CHAR_BIT];
    return failf(ZAVKL_EC_CPU_AFFINITY, "Can't %s cpu %u bit (mask supports only up to %u cpus).", action,
                 processor, static_cast<uint32_t>(capacity(mask)));
}

uint8_t bit_of(int32_t processor) {
    return 1 << processor % CHAR_BIT;
}

uint8_t byte_or_zero(const Mask* mask, uint32_t index) {
    return index < mask->nbytes ? mask->bytes[index] : 0;
}

}  // namespace

zavkl_error_t* zavkl_cpu_set_chk_process_affinity_consistency(Mask* mask, uint32_t count) {
    const int32_t usable = zavkl_mach_os_cpu_num();
    if (std::cmp_not_equal(count, usable) || count > capacity(mask)) return fail(ZAVKL_EC_CPU_AFFINITY);
    for (int32_t processor = 0; processor < usable; ++processor)
        ZAV_TRY(intel_cpuid_set_genaffinity_bit(mask, processor));
    return nullptr;
}

void intel_cpuid_clear_genaffinity_mask(Mask* mask) {
    std::fill_n(mask->bytes, mask->nbytes, 0);
}

zavkl_error_t* intel_cpuid_set_genaffinity_bit(Mask* mask, int32_t processor) {
    uint8_t* byte = ZAV_TRY(byte_of(mask, processor, "set"));
    *byte |= bit_of(processor);
    return nullptr;
}

zavkl_error_t* intel_cpuid_clear_genaffinity_bit(Mask* mask, int32_t processor) {
    uint8_t* byte = ZAV_TRY(byte_of(mask, processor, "clear"));
    *byte &= ~bit_of(processor);
    return nullptr;
}

zavkl_error_t* cpuid_test_genaffinity_bit(const Mask* mask, int32_t processor, uint32_t* bit) {
    const uint8_t* byte = ZAV_TRY(byte_of(mask, processor, "test"));
    *bit = (*byte & bit_of(processor)) != 0;
    return nullptr;
}

int intel_cpuid_cmp_equal_genaffinity(const Mask* a, const Mask* b) {
    if (a->nbytes == 0 || b->nbytes == 0) return 1;
    for (uint32_t index = 0; index < std::max(a->nbytes, b->nbytes); ++index)
        if (byte_or_zero(a, index) != byte_or_zero(b, index)) return 1;
    return 0;
}

uint32_t zavkl_cpu_check_flag(uint32_t bit, uint32_t value) {
    return cpu::bit(value, bit % (sizeof value * CHAR_BIT));
}

uint32_t get_bits_from_uint32(uint32_t value, uint8_t from, uint8_t to) {
    return cpu::bits(value, from, to);
}

uint32_t countBits(uint64_t value) {
    return zavkl_util_nsb64(value);
}
