// From decoded processors to packages, cores and threads. The grouping counts what was visited and assumes
// nothing about the ids, which have gaps on many machines and whenever the process may use only a part.

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "kernel/cpu/leaves.hpp"

namespace zav::cpu {
namespace {

using Intel = zavkl_cpu_intel_t;
using Amd = zavkl_cpu_amd_t;
using Package = zavkl_cpu_package_t;
using Cache = zavkl_cpu_cache_t;

template <typename Record>
using Group = std::vector<const Record*>;

// The memory is zero-filled and belongs to the pool. add_cores relies on the zeros: the thread
// count of a new core starts from 0 and doubles as the next free index.
template <typename T>
T* pool_array(size_t count, apr_pool_t* pool) {
    return static_cast<T*>(apr_pcalloc(pool, count * sizeof(T)));
}

// ---- What differs between the vendors ----

uint32_t package_id(const Intel& record) {
    // With apic_id 0x35, package_mask 0xFFFFFFF0 and core_smt_width 4, the masked value 0x30
    // shifts down to package 3.
    return (record.apic_id & record.package_mask) >> record.core_smt_width;
}

uint32_t core_id(const Intel& record) {
    // With the same apic_id 0x35, core_mask 0xE and smt_width 1, the masked value 4 shifts down to
    // core 2. The package bits are gone, so equal core ids can occur in different packages.
    return (record.apic_id & record.core_mask) >> record.smt_width;
}

uint32_t package_id(const Amd& record) {
    return record.package_id;
}

uint32_t core_id(const Amd& record) {
    return record.core_id;
}

void copy_vendor_flags(Package& package, const Intel& record) {
    package.intel64 = record.intel64;
    package.ia64 = record.ia64;
}

void copy_vendor_flags(Package& package, const Amd& record) {
    package.amd3dnow_ext = record.amd3dnow_ext;
    package.lm = record.lm;
}

// How many processors share that cache of the first one.
uint32_t count_sharers(const Group<Intel>& all, int32_t cache) {
    // Clearing the mask's bits removes what sharers may differ in, so they end up with equal ids.
    // With a mask of 1, the APIC ids 0, 1, 2 and 3 become 0, 0, 2 and 2, and the count for the
    // first processor is 2.
    const auto cache_id = [&](const Intel* record) {
        return record->apic_id & ~record->cache_share_mask[cache];
    };
    return std::ranges::count(all, cache_id(all.front()), cache_id);
}

void add_caches(Package& package, const Intel& record, const Group<Intel>& all, apr_pool_t* pool) {
    package.ncaches = record.last_cache + 1;
    package.caches = pool_array<Cache>(package.ncaches, pool);
    // last_cache is an index, not a count: 3 gives four caches, and -1 gives none and skips the
    // loop.
    for (int32_t i = 0; i < package.ncaches; ++i) {
        const zavkl_cpu_intel_cache_t& entry = record.caches[i];
        Cache& cache = package.caches[i];
        cache = {.type = entry.type,
                 .level = entry.level,
                 .size = entry.size,
                 .sharing = count_sharers(all, i),
                 .same_type = entry.same_type};
        set_text(cache.description, entry.description);
        set_text(cache.name, entry.name);
    }
}

void add_caches(Package& package, const Amd& record, const Group<Amd>&, apr_pool_t* pool) {
    // The values stand in the order of Cache's fields, with sharing and same_type last. The L3
    // entry takes its sharing from package.ncores, so add_cores must have run on this package
    // before.
    const Cache possible[] = {
        {ZAVKL_CPU_CACHE_INSTRUCTION, 1, record.l1i_size, "", "L1i", 1, 2},
        {ZAVKL_CPU_CACHE_DATA, 1, record.l1d_size, "", "L1d", 1, 2},
        {ZAVKL_CPU_CACHE_UNIFIED, 2, record.l2_size, "", "L2", 1, 1},
        {ZAVKL_CPU_CACHE_UNIFIED, 3, record.l3_size, "", "L3", static_cast<uint32_t>(package.ncores), 1},
    };
    package.caches = pool_array<Cache>(std::size(possible), pool);
    // The array has room for all four, but a size of 0 means the cache is absent and it is left
    // out. ncaches starts at 0 because identify() zeroes the fields that it does not name.
    for (const Cache& cache : possible)
        if (cache.size != 0) package.caches[package.ncaches++] = cache;
}

// ---- What they share ----

template <typename Record>
Result<std::vector<Record>> visit(const zavkl_cpu_t& request, Processors& processors) {
    std::vector<Record> records(processors.count());
    for (uint32_t index = 0; index < records.size(); ++index) {
        // decode() puts its questions to processors, which answers as the one entered last, so
        // entering has to come first. An error ends the visit with the thread still on that
        // processor; going back is left to the caller.
        ZAV_TRY(processors.enter(index));
        ZAV_TRY(decode(records[index], processors));
        const bool chosen = request.frequency_cpu == index || request.frequency_cpu == ZAVKL_CPU_EVERY;
        // A record that is not measured keeps the frequency 0, which add_cores takes to mean
        // unknown.
        if (request.measure_frequency && chosen && records[index].tsc)
            records[index].frequency = processors.measure_mhz();
    }
    return records;
}

// Groups stand in the order of their first members.
template <typename Record>
std::vector<Group<Record>> group_by(const Group<Record>& records, uint32_t (*id)(const Record&)) {
    // Ids of 4, 0, 4 and 1 give three groups: both 4s, then 0, then 1. A group is created together
    // with its first member, so front() is valid on each known group. The search is linear in the
    // number of groups.
    std::vector<Group<Record>> groups;
    for (const Record* record : records) {
        auto group = std::ranges::find(groups, id(*record),
                                       [&](const Group<Record>& known) { return id(*known.front()); });
        (group == groups.end() ? groups.emplace_back() : *group).push_back(record);
    }
    return groups;
}

template <typename Record>
Package identify(const Record& record) {
    // The first member speaks for the whole package. Fields not named here, among them the
    // counters ncores and ncaches, become zero, and later steps count up from there.
    Package package{
        .signature = record.signature,
        .model = record.model,
        .family = record.family,
        .stepping = record.stepping,
        .fpu = record.fpu,
        .tsc = record.tsc,
        .mmx = record.mmx,
        .mmx_ext = record.mmx_ext,
        .sse = record.sse,
        .sse2 = record.sse2,
        .sse3 = record.sse3,
        .ssse3 = record.ssse3,
        .sse4_1 = record.sse4_1,
        .sse4_2 = record.sse4_2,
        .sse4a = record.sse4a,
        .xop = record.xop,
        .avx = record.avx,
        .amd3dnow = record.amd3dnow,
        .htt = record.htt,
    };
    set_text(package.brand, record.brand);
    copy_vendor_flags(package, record);
    return package;
}

template <typename Record>
void add_cores(zavkl_cpu_t& machine, Package& package, const Group<Record>& members, apr_pool_t* pool) {
    // Core ids tell cores apart within one package, so the grouping takes that package's members
    // and not all records. core_id is overloaded; the Record type of members picks the right one.
    const auto cores = group_by(members, core_id);
    package.nthreads = static_cast<int32_t>(members.size());
    package.cores = pool_array<zavkl_cpu_core_t>(cores.size(), pool);
    for (const Group<Record>& threads : cores) {
        zavkl_cpu_core_t& core = package.cores[package.ncores++];
        core.frequencies = pool_array<double>(threads.size(), pool);
        for (const Record* thread : threads) {
            core.frequencies[core.nthreads++] = thread->frequency;
            // With several measured threads, the last one in listing order gives the machine its
            // frequency; unmeasured ones do not overwrite it with 0.
            if (thread->frequency != 0) machine.frequency = thread->frequency;
        }
    }
    machine.ncores += package.ncores;
}

template <typename Record>
void add_packages(zavkl_cpu_t& machine, const std::vector<Record>& records, apr_pool_t* pool) {
    // These point into records, which the caller must keep alive and unchanged until the packages
    // are filled.
    Group<Record> all;
    for (const Record& record : records) all.push_back(&record);
    const auto packages = group_by(all, package_id);
    machine.nlogical = all.size();
    // Both are counted up below, and npackages is also the next free index in the new array.
    // Leftovers from an earlier call on the same record would push the writes past its end.
    machine.ncores = machine.npackages = 0;
    machine.packages = pool_array<Package>(packages.size(), pool);
    for (const Group<Record>& members : packages) {
        Package& package = machine.packages[machine.npackages++];
        package = identify(*members.front());
        add_cores(machine, package, members, pool);
        add_caches(package, *members.front(), all, pool);
    }
}

struct Vendor {
    std::string_view id;
    uint32_t code;
    const char* name;
    const char* processor_name;
};

constexpr Vendor kUnknownVendor = {"", ZAVKL_CPU_VENDOR_UNKNOWN, "Unknown", "Unknown Processor"};

constexpr Vendor kVendors[] = {
    {"AuthenticAMD", ZAVKL_CPU_VENDOR_AMD, "Advanced Micro Devices (AMD)", ""},
    {"GenuineIntel", ZAVKL_CPU_VENDOR_INTEL, "Intel Corporation", ""},
    {"GenuineTMx86", ZAVKL_CPU_VENDOR_TRANSMETA, "Transmeta", "Transmeta Processor"},
    {"TransmetaCPU", ZAVKL_CPU_VENDOR_TRANSMETA, "Transmeta", "Transmeta Processor"},
    {"SiS SiS SiS", ZAVKL_CPU_VENDOR_SIS, "SiS", "SiS Processor"},
    {"RiseRiseRise", ZAVKL_CPU_VENDOR_RISE, "Rise Technology", "Rise Processor"},
    {"CentaurHauls", ZAVKL_CPU_VENDOR_CENTAUR, "IDT/Centaur, VIA Inc", "VIA Processor"},
    {"NexGenDriven", ZAVKL_CPU_VENDOR_NEXGEN, "NexGen", "NexGen Nx586 Processor"},
    {"UMC UMC UMC", ZAVKL_CPU_VENDOR_UMC, "United Microelectronics Corporation(UMC)", "UMC 80486 Processor"},
    {"CyrixInstead", ZAVKL_CPU_VENDOR_CYRIX, "Cyrix Corporation, VIA Inc", "Cyrix Processor"},
    {"Geode by NSC", ZAVKL_CPU_VENDOR_NSC, "National Semiconductor", "National Semiconductor Processor"},
};

// The shorter ids come padded with a blank.
const Vendor& find_vendor(std::string_view id) {
    // A prefix test lets an eleven-letter entry match a twelve-letter id that ends in a blank. The
    // result refers to a static table, so it stays valid after the call.
    for (const Vendor& vendor : kVendors)
        if (id.starts_with(vendor.id)) return vendor;
    return kUnknownVendor;
}

}  // namespace

Error intel_topology(zavkl_cpu_t& machine, Processors& processors, apr_pool_t* pool) {
    constexpr int32_t kMaxCoresOfPackage = 512;
    const auto records = ZAV_TRY(visit<Intel>(machine, processors));
    add_packages(machine, records, pool);
    // The check comes after the machine has been filled in, so on failure the record already holds
    // the packages. 512 cores pass and 513 fail.
    for (const Package& package : std::span(machine.packages, machine.npackages))
        if (package.ncores > kMaxCoresOfPackage)
            return fail(ZAVKL_EC_CPU_TOPOLOGY, "Intel CPU topology detection error 1.");
    return {};
}

// AMD's packages and cores are listed by id, not in the order in which they were met.
Error amd_topology(zavkl_cpu_t& machine, Processors& processors, apr_pool_t* pool) {
    auto records = ZAV_TRY(visit<Amd>(machine, processors));
    // Sorting first is enough, because group_by keeps the order of first members: (1,0), (0,1),
    // (0,0) become package 0 with cores 0 and 1, then package 1. Being stable, the sort leaves the
    // threads of one core in the order visited.
    std::ranges::stable_sort(records, {},
                             [](const Amd& record) { return std::pair(record.package_id, record.core_id); });
    add_packages(machine, records, pool);
    return {};
}

Error detect(zavkl_cpu_t& machine, Processors& processors, apr_pool_t* pool) {
    const Registers leaf = processors.cpuid(kVendorLeaf);
    // CPUID spreads the vendor's name over ebx, edx and ecx in that order, as in "Genu", "ineI",
    // "ntel". The zero word ends the text, so vendor_id needs room for 16 bytes.
    const uint32_t id[] = {leaf.ebx, leaf.edx, leaf.ecx, 0};
    std::memcpy(machine.vendor_id, id, sizeof id);

    const Vendor& vendor = find_vendor(machine.vendor_id);
    machine.vendor = vendor.code;
    set_text(machine.vendor_name, vendor.name);
    set_text(machine.name, vendor.processor_name);
    if (vendor.code == ZAVKL_CPU_VENDOR_INTEL) ZAV_TRY(intel_topology(machine, processors, pool));
    if (vendor.code == ZAVKL_CPU_VENDOR_AMD) ZAV_TRY(amd_topology(machine, processors, pool));
    // Vendors other than Intel and AMD get no topology here, so the count is tested before
    // packages[0] is read.
    if (machine.npackages > 0 && machine.packages[0].sse) zavkl_cpu_check_os_sse(&machine);
    return {};
}

}  // namespace zav::cpu
