// The decoder for AMD processors: identity, features, cache sizes, and the processor's package and core.

#include <algorithm>
#include <bit>

#include "kernel/cpu/leaves.hpp"
#include "kernel/cpu/legacy_names.hpp"

namespace zav::cpu {
namespace {

using Amd = zavkl_cpu_amd_t;

// All zero for a leaf that the processor does not have.
Registers read_leaf(const Amd& record, const Processor& processor, Leaf leaf) {
    const uint32_t last = leaf >= kExtendedLeaves ? record.max_extended_leaf : record.max_basic_leaf;
    return leaf <= last ? processor.cpuid(leaf) : Registers{};
}

void decode_extended_flags(Amd& record, const Registers& features, const Registers& power) {
    decode_flags(record, features.edx,
                 {{&Amd::ext_edx18, 18},
                  {&Amd::mp, 19},
                  {&Amd::nx, 20},
                  {&Amd::ext_edx21, 21},
                  {&Amd::mmx_ext, 22},
                  {&Amd::lm, 29},
                  {&Amd::amd3dnow_ext, 30},
                  {&Amd::amd3dnow, 31}});
    decode_flags(record, features.ecx, {{&Amd::sse4a, 6}, {&Amd::xop, 11}});
    decode_flags(
        record, power.edx,
        {{&Amd::ts, 0}, {&Amd::fid, 1}, {&Amd::vid, 2}, {&Amd::ttp, 3}, {&Amd::tm, 4}, {&Amd::stc, 5}});
}

void decode_cache_sizes(Amd& record, const Registers& level1, const Registers& outer) {
    constexpr uint32_t kLevel3UnitKib = 512;
    record.l1i_size = bits(level1.edx, 24, 31);
    record.l1d_size = bits(level1.ecx, 24, 31);
    record.l2_size = bits(outer.ecx, 16, 31);
    record.l3_size = bits(outer.edx, 18, 31) * kLevel3UnitKib;
}

void decode_sizes(Amd& record, const Registers& sizes, const Registers& svm) {
    record.physical_address_bits = record.physical_address_size = bits(sizes.eax, 0, 7);
    record.linear_address_bits = record.linear_address_size = bits(sizes.eax, 8, 15);
    record.nc = bits(sizes.ecx, 0, 7);
    record.core_id_size = bits(sizes.ecx, 12, 15);
    record.svm_revision = bits(svm.eax, 0, 7);
    record.svm_asids = svm.ebx;
}

// From the family 0x17 on, nc counts threads and no longer cores. The topology leaf then tells how many a
// core has, and gives the APIC id in full, of which the initial one is only the low byte.
bool counts_threads(const Amd& record, const Registers& extended_features) {
    constexpr uint32_t kFirstThreadedFamily = 0x17;
    const bool topology_extensions = bit(extended_features.ecx, 22);
    return record.family + record.ext_family >= kFirstThreadedFamily && topology_extensions &&
           record.max_extended_leaf >= kExtendedTopologyLeaf;
}

void place(Amd& record, uint32_t apic_id, uint32_t threads) {
    const uint32_t package_shift = std::max(record.core_id_size, 1u);
    record.cores = std::max((record.nc + 1) / threads, 1u);
    record.max_cores = record.core_id_size ? 1u << record.core_id_size : record.nc + 1;
    record.package_id = apic_id >> package_shift;
    record.core_id = (apic_id & low_mask(package_shift)) >> std::bit_width(threads - 1);
}

}  // namespace

Error decode(Amd& record, const Processor& processor) {
    record.max_basic_leaf = processor.cpuid(kVendorLeaf).eax;
    record.max_extended_leaf = processor.cpuid(kExtendedLeaves).eax;
    const auto leaf = [&](Leaf number) { return read_leaf(record, processor, number); };

    const Registers features = leaf(kFeatureLeaf);
    const Registers extended_features = leaf(kExtendedFeatureLeaf);
    decode_identity(record, features);
    record.brand_id = bits(features.ebx, 0, 7);
    decode_common_flags(record, features);
    decode_extended_flags(record, extended_features, leaf(kPowerLeaf));
    decode_cache_sizes(record, leaf(kLevel1CacheLeaf), leaf(kOuterCacheLeaf));
    decode_sizes(record, leaf(kSizesLeaf), leaf(kSvmLeaf));

    if (counts_threads(record, extended_features)) {
        const Registers topology = leaf(kExtendedTopologyLeaf);
        record.threads_per_core = bits(topology.ebx, 8, 15) + 1;
        place(record, topology.eax, record.threads_per_core);
    } else {
        place(record, record.initial_apic_id, 1);
        record.threads_per_core = record.htt ? record.logical_count / record.cores : 1;
    }

    if (record.max_extended_leaf >= kLastBrandLeaf) {
        read_brand_string(record.brand, processor);
    } else {
        name_legacy(record, bits(extended_features.ebx, 0, 11));
    }
    return {};
}

}  // namespace zav::cpu
