// The decoder for Intel processors: identity, features, the fields of the APIC id, and the caches.

#include <algorithm>
#include <optional>
#include <span>

#include "kernel/cpu/leaves.hpp"
#include "kernel/cpu/legacy_names.hpp"

namespace zav::cpu {
namespace {

using Intel = zavkl_cpu_intel_t;

// Few basic leaves beside many extended ones betray a limit, except in the one model that is built so.
bool is_restricted(uint32_t max_basic, uint32_t max_extended, uint32_t signature) {
    constexpr uint32_t kFamilyAndModel = 0x0FFF0FF0;
    constexpr uint32_t kBuiltWithFewLeaves = 0x00010650;
    return max_basic <= kCacheLeaf && max_extended >= kLevel1CacheLeaf &&
           (signature & kFamilyAndModel) != kBuiltWithFewLeaves;
}

void decode_features(Intel& record, const Registers& features) {
    decode_identity(record, features);
    record.model += record.ext_model << 4;
    record.family += record.ext_family;
    record.brand_index = bits(features.ebx, 0, 7);
    record.apic_id = record.initial_apic_id;

    decode_common_flags(record, features);
    decode_flags(record, features.edx,
                 {{&Intel::psn, 18},
                  {&Intel::clfsh, 19},
                  {&Intel::ds, 21},
                  {&Intel::acpi, 22},
                  {&Intel::ss, 27},
                  {&Intel::tm, 29},
                  {&Intel::ia64, 30},
                  {&Intel::pbe, 31}});
    decode_flags(record, features.ecx,
                 {{&Intel::monitor, 3},
                  {&Intel::ds_cpl, 4},
                  {&Intel::eist, 7},
                  {&Intel::tm2, 8},
                  {&Intel::cnxt_id, 10}});
}

void set_widths(Intel& record, uint32_t smt_width, uint32_t core_smt_width) {
    record.smt_width = smt_width;
    record.core_smt_width = core_smt_width;
    record.smt_mask = low_mask(smt_width);
    record.package_mask = ~low_mask(core_smt_width);
    record.core_mask = ~record.package_mask ^ record.smt_mask;
}

Error split_by_levels(Intel& record, const Processor& processor) {
    constexpr uint32_t kThreadLevel = 1;
    constexpr uint32_t kCoreLevel = 2;
    constexpr uint32_t kMaxLevels = 256;
    std::optional<uint32_t> thread_width, core_width;
    for (uint32_t subleaf = 0; subleaf < kMaxLevels; ++subleaf) {
        const Registers level = processor.cpuid(kTopologyLeaf, subleaf);
        if (level.ebx == 0) break;
        const uint32_t type = bits(level.ecx, 8, 15);
        if (type == kThreadLevel) thread_width = bits(level.eax, 0, 4);
        if (type == kCoreLevel) core_width = bits(level.eax, 0, 4);
    }
    if (!thread_width) return fail(ZAVKL_EC_CPU_THREAD_LEVEL);
    set_widths(record, *thread_width, core_width.value_or(*thread_width));
    return {};
}

Error split_by_counts(Intel& record, const Processor& processor, uint32_t max_basic) {
    if (max_basic < kCacheLeaf && record.cpuid_restricted) return fail(ZAVKL_EC_CPUID_RESTRICTED);
    const uint32_t cores = max_basic < kCacheLeaf ? 1 : bits(processor.cpuid(kCacheLeaf).eax, 26, 31) + 1;
    // A hypervisor may report fewer logical processors than cores.
    const uint32_t threads = std::max(record.logical_count / cores, 1u);
    uint32_t thread_width = 0;
    uint32_t core_width = 0;
    zavkl_util_create_mask(threads, &thread_width);
    zavkl_util_create_mask(cores, &core_width);
    set_widths(record, thread_width, thread_width + core_width);
    return {};
}

Error split_apic_id(Intel& record, const Processor& processor, uint32_t max_basic) {
    if (!record.htt) {
        set_widths(record, 0, 0);
        return {};
    }
    return record.has_leaf_b ? split_by_levels(record, processor)
                             : split_by_counts(record, processor, max_basic);
}

void describe_cache(zavkl_cpu_intel_cache_t& cache, uint32_t type, const Registers& leaf) {
    // By type, from 1 up; the last row serves all reserved types.
    static constexpr struct {
        const char* name;
        const char* text;
    } kTypes[] = {
        {"L%dd", "Data cache"},          {"L%di", "Instruction cache"},  {"L%d", "Unified cache"},
        {"L%d", "cache type undefined"}, {"NA", "cache type undefined"},
    };
    constexpr uint64_t kBytesPerKib = 1024;
    const uint64_t ways = bits(leaf.ebx, 22, 31) + 1;
    const uint64_t partitions = bits(leaf.ebx, 12, 21) + 1;
    const uint64_t line_bytes = bits(leaf.ebx, 0, 11) + 1;
    const uint64_t sets = uint64_t{leaf.ecx} + 1;
    cache.size = ways * partitions * line_bytes * sets / kBytesPerKib;
    cache.level = bits(leaf.eax, 5, 7);
    cache.type = type <= ZAVKL_CPU_CACHE_UNIFIED ? type : uint32_t{ZAVKL_CPU_CACHE_OTHER};

    const auto& texts = kTypes[std::min<size_t>(type, std::size(kTypes)) - 1];
    zavkl_str_snprintf(cache.name, sizeof cache.name, texts.name, cache.level);
    zavkl_str_snprintf(cache.description, sizeof cache.description, "Level %d %s, size(KBytes)= %d",
                       cache.level, texts.text, cache.size);
}

// Opens the next entry, for a cache that this many logical processors share.
zavkl_cpu_intel_cache_t& add_cache(Intel& record, uint32_t sharers) {
    const int32_t index = ++record.last_cache;
    record.cache_share_mask[index] = zavkl_util_create_mask(sharers, &record.cache_share_width[index]);
    return record.caches[index];
}

void decode_caches(Intel& record, const Processor& processor) {
    for (uint32_t index = 0; index < ZAVKL_CPU_MAX_CACHES; ++index) {
        const Registers leaf = processor.cpuid(kCacheLeaf, index);
        const uint32_t type = bits(leaf.eax, 0, 4);
        if (type == 0) break;
        zavkl_cpu_intel_cache_t& cache = add_cache(record, bits(leaf.eax, 14, 25) + 1);
        describe_cache(cache, type, leaf);
        for (auto& earlier : std::span(record.caches, index + 1))
            earlier.same_type += earlier.type == cache.type;
    }
}

// Processors that know only the descriptors of leaf 2 get blank entries, shared by the whole package.
void assume_caches(Intel& record) {
    constexpr int kAssumedCaches = 4;
    for (int i = 0; i < kAssumedCaches; ++i) add_cache(record, record.htt ? record.logical_count : 1);
}

}  // namespace

Error decode(Intel& record, const Processor& processor) {
    const uint32_t max_basic = processor.cpuid(kVendorLeaf).eax;
    const uint32_t max_extended = processor.cpuid(kExtendedLeaves).eax;
    decode_features(record, processor.cpuid(kFeatureLeaf));
    record.cpuid_restricted = is_restricted(max_basic, max_extended, record.signature);
    if (max_basic >= kTopologyLeaf) {
        const Registers level = processor.cpuid(kTopologyLeaf);
        record.has_leaf_b = level.ebx != 0;
        if (record.has_leaf_b) record.apic_id = level.edx;
    }
    if (max_extended >= kExtendedFeatureLeaf)
        record.intel64 = bit(processor.cpuid(kExtendedFeatureLeaf).edx, 29);
    if (max_extended >= kLastBrandLeaf) {
        read_brand_string(record.brand, processor);
    } else {
        name_legacy(record);
    }
    ZAV_TRY(split_apic_id(record, processor, max_basic), "Error in Intel CPUID processing.");

    record.last_cache = -1;
    if (max_basic >= kCacheLeaf) decode_caches(record, processor);
    if (max_basic < kSerialNumberLeaf) assume_caches(record);
    return {};
}

}  // namespace zav::cpu
