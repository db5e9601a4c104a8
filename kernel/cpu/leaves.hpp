// The CPUID leaves, and the fields that Intel and AMD lay out alike. Bit positions are written as the
// vendors' manuals give them, beside the name of their field.
#pragma once

#include <zavkl/str.h>
#include <zavkl/util.h>

#include <cstring>

#include "kernel/cpu/processors.hpp"

namespace zav::cpu {

enum Leaf : uint32_t {
    kVendorLeaf = 0,
    kFeatureLeaf = 1,
    kSerialNumberLeaf = 3,
    kCacheLeaf = 4,
    kTopologyLeaf = 0xB,
    kExtendedLeaves = 0x80000000,
    kExtendedFeatureLeaf = 0x80000001,
    kFirstBrandLeaf = 0x80000002,
    kLastBrandLeaf = 0x80000004,
    kLevel1CacheLeaf = 0x80000005,
    kOuterCacheLeaf = 0x80000006,
    kPowerLeaf = 0x80000007,
    kSizesLeaf = 0x80000008,
    kSvmLeaf = 0x8000000A,
    kExtendedTopologyLeaf = 0x8000001E,
};

inline uint32_t bits(uint32_t value, uint32_t from, uint32_t to) {
    return zavkl_util_get_bits_from_word(value, from, to);
}

constexpr uint32_t bit(uint32_t value, uint32_t position) {
    return (value >> position) & 1;
}

constexpr uint32_t low_mask(uint32_t width) {
    return static_cast<uint32_t>((uint64_t{1} << width) - 1);
}

template <size_t size>
void set_text(char (&field)[size], const char* text) {
    zavkl_str_strlcpy(field, text, size);
}

// Model and family get their base fields only.
template <typename Record>
void decode_identity(Record& record, const Registers& features) {
    record.signature = features.eax;
    record.stepping = bits(features.eax, 0, 3);
    record.model = bits(features.eax, 4, 7);
    record.family = bits(features.eax, 8, 11);
    record.processor_type = bits(features.eax, 12, 13);
    record.ext_model = bits(features.eax, 16, 19);
    record.ext_family = bits(features.eax, 20, 27);
    record.logical_count = bits(features.ebx, 16, 23);
    record.initial_apic_id = bits(features.ebx, 24, 31);
}

template <typename Record>
struct Flag {
    uint32_t Record::*field;
    uint32_t position;
};

template <typename Record>
void decode_flags(Record& record, uint32_t value, std::initializer_list<Flag<Record>> flags) {
    for (const auto& flag : flags) record.*flag.field = bit(value, flag.position);
}

template <typename R>
void decode_common_flags(R& record, const Registers& features) {
    decode_flags(
        record, features.edx,
        {{&R::fpu, 0},   {&R::vme, 1},  {&R::de, 2},    {&R::pse, 3},  {&R::tsc, 4},    {&R::msr, 5},
         {&R::pae, 6},   {&R::mce, 7},  {&R::cx8, 8},   {&R::apic, 9}, {&R::sep, 11},   {&R::mtrr, 12},
         {&R::pge, 13},  {&R::mca, 14}, {&R::cmov, 15}, {&R::pat, 16}, {&R::pse36, 17}, {&R::mmx, 23},
         {&R::fxsr, 24}, {&R::sse, 25}, {&R::sse2, 26}, {&R::htt, 28}});
    decode_flags(record, features.ecx,
                 {{&R::sse3, 0}, {&R::ssse3, 9}, {&R::sse4_1, 19}, {&R::sse4_2, 20}, {&R::avx, 28}});
}

// The field is zeroed and longer than the string, which therefore ends in a NUL.
inline void read_brand_string(char* brand, const Processor& processor) {
    for (uint32_t leaf = kFirstBrandLeaf; leaf <= kLastBrandLeaf; ++leaf) {
        const Registers text = processor.cpuid(leaf);
        std::memcpy(brand + (leaf - kFirstBrandLeaf) * sizeof text, &text, sizeof text);
    }
}

}  // namespace zav::cpu
