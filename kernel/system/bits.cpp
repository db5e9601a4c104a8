// Bit fields of a word, and counts of set bits.
#include <zavkl/util.h>

#include <bit>

namespace {

constexpr uint32_t kTopBit = 31;

}  // namespace

uint32_t zavkl_util_get_bits_from_word(uint32_t value, uint32_t from, uint32_t to) {
    return (value & (UINT32_MAX >> (kTopBit - to))) >> from;
}

int zavkl_util_bit_scan_reverse(uint32_t* index, uint32_t value) {
    if (value == 0) return 0;
    *index = std::bit_width(value) - 1;
    return 1;
}

uint32_t zavkl_util_create_mask(uint32_t count, uint32_t* width) {
    const uint32_t bits = std::bit_width(2 * count - 1) - 1;
    if (width) *width = bits;
    return bits == kTopBit ? UINT32_MAX : (1u << bits) - 1;
}

uint32_t zavkl_util_nsb32(uint32_t value) {
    return std::popcount(value);
}

uint32_t zavkl_util_nsb64(uint64_t value) {
    return std::popcount(value);
}
