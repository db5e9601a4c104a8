/*
 * Checks how packages, cores, threads, caches and names are worked out from CPUID, first on
 * made-up processors and then on the machine that runs the tests. Detection enters one processor
 * after another and reads its registers, and the made-up machine answers with shared tables into
 * which it puts the APIC id of the processor entered last. The fixture reduces a result to the
 * number of threads of each core, so a grouping can be compared at a glance. The tests on the real
 * machine change the affinity of their thread and must put it back, and one compares the counts
 * with those of hwloc.
 */
#include <hwloc.h>
#include <zavkl/machine.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "kernel/cpu/processors.hpp"
#include "platform/os/affinity.hpp"
#include "tests/support/support.hpp"

namespace zav::test {
namespace {

using namespace testing;

constexpr uint32_t kTsc = 1 << 4, kSse = 1 << 25, kHtt = 1 << 28;
constexpr uint32_t kExtended = 0x80000000;

// Processors that differ only in their APIC ids. Processor i runs at 1000 + i MHz.
struct MadeUp final : cpu::Processors {
    // The vendor must have at least twelve characters. CPUID spreads them over ebx, edx and ecx in
    // that order, while the fields here run eax, ebx, ecx, edx, so the last two words change
    // places.
    MadeUp(const char* vendor, uint32_t max_basic, uint32_t max_extended) {
        uint32_t id[3];
        std::memcpy(id, vendor, sizeof id);
        at(0) = {max_basic, id[0], id[2], id[1]};
        at(kExtended).eax = max_extended;
    }

    // Creates a leaf of zeros when it is first named, so a test can set a single register.
    os::Registers& at(uint32_t leaf, uint32_t subleaf = 0) { return leaves[{leaf, subleaf}]; }

    void set_brand(std::string brand) {
        // Three leaves of 16 bytes hold the name. A shorter one is filled up with zeros.
        brand.resize(48);
        for (int i = 0; i < 3; ++i) std::memcpy(&at(kExtended + 2 + i), &brand[16 * i], 16);
    }

    os::Registers cpuid(uint32_t leaf, uint32_t subleaf) const override {
        const auto found = leaves.find({leaf, subleaf});
        // A leaf that was not set reads as zeros.
        os::Registers registers = found == leaves.end() ? os::Registers{} : found->second;
        // Leaf 1 has room for eight bits of the id, so 0x106 appears there as 6. The two leaves
        // below give the whole id.
        if (leaf == 1) registers.ebx |= apic_ids[current] << 24;
        if (leaf == 0xB) registers.edx = apic_ids[current];
        if (leaf == kExtended + 0x1E) registers.eax = apic_ids[current];
        return registers;
    }
    uint32_t count() const override { return apic_ids.size(); }
    Error enter(uint32_t index) override {
        current = index;
        return {};
    }
    double measure_mhz() const override { return 1000 + current; }

    std::map<std::pair<uint32_t, uint32_t>, os::Registers> leaves;
    std::vector<uint32_t> apic_ids{0};
    uint32_t current = 0;
};

// Two threads a core and four cores a package, which share the third cache.
MadeUp intel() {
    MadeUp machine("GenuineIntel", 0xB, kExtended + 8);
    // The signature 0x306C3 reads as family 6, model 0x3C, with the extended 3 in front of the C,
    // and stepping 3. Bits 16 to 23 of ebx hold the count of 8 logical processors.
    machine.at(1) = {0x000306C3, 8 << 16, 1 << 20 | 1 << 7, kTsc | kSse | kHtt};
    // Leaf 4 stores its counts less one: 3 stands for four cores and 1 for two threads that share
    // the cache. The size is ways times line size times sets: 8 * 64 * 64 bytes are 32 KB here, 8
    // * 64 * 512 are 256 KB for the second cache, and 16 * 64 * 8192 are 8192 KB for the third.
    machine.at(4, 0) = {3u << 26 | 1 << 14 | 1 << 5 | 1, 7 << 22 | 63, 63};
    machine.at(4, 1) = {1 << 14 | 2 << 5 | 3, 7 << 22 | 63, 511};
    machine.at(4, 2) = {7 << 14 | 3 << 5 | 3, 15 << 22 | 63, 8191};
    // eax tells how far to shift an APIC id: by 1 to get the core and by 3 to get the package.
    // Bits 8 to 15 of ecx tell the kind of level, 1 for threads and 2 for cores.
    machine.at(0xB, 0) = {1, 2, 1 << 8};
    machine.at(0xB, 1) = {3, 8, 2 << 8};
    machine.at(kExtended + 1).edx = 1 << 29;
    machine.set_brand("  A made-up processor with a name of 48 letters.");
    return machine;
}

// Four cores of one thread a package, and no third cache.
MadeUp amd() {
    MadeUp machine("AuthenticAMD", 1, kExtended + 0x1E);
    machine.at(1) = {0x00100F42, 4 << 16, 0, kTsc | kSse | kHtt};
    machine.at(kExtended + 1) = {0, 0, 1 << 6, 1u << 31 | 1 << 29};
    machine.at(kExtended + 5) = {0, 0, 32 << 24, 64 << 24};
    machine.at(kExtended + 6).ecx = 512 << 16;
    // The low byte of ecx is the number of cores less one, and the 2 above it is the number of id
    // bits that tell the cores of a package apart.
    machine.at(kExtended + 8) = {48 << 8 | 40, 0, 2 << 12 | 3};
    machine.set_brand("Made up");
    return machine;
}

// The threads of each core of each package.
using Shape = std::vector<std::vector<int>>;

class Cpu : public Test {
protected:
    // The machine is taken by value, so the ids set here do not reach the caller's. What a test
    // put into found beforehand is passed on to the detection as its request.
    Shape detect(MadeUp machine, std::vector<uint32_t> apic_ids) {
        machine.apic_ids = apic_ids;
        EXPECT_OK(cpu::detect(found, machine, pool.get()));
        Shape shape;
        for (const auto& package : std::span(found.packages, found.npackages)) {
            shape.emplace_back();
            for (const auto& core : std::span(package.cores, package.ncores))
                shape.back().push_back(core.nthreads);
        }
        return shape;
    }

    Pool pool = new_pool();
    zavkl_cpu_t found{};
};

TEST_F(Cpu, DescribesAnIntelPackage) {
    // Shifted by 1, these ids give the cores 0, 1, 2, 3 and then the same again, so the threads of
    // a core need not be neighbours in the numbering.
    EXPECT_EQ(detect(intel(), {0, 2, 4, 6, 1, 3, 5, 7}), (Shape{{2, 2, 2, 2}}));
    EXPECT_STREQ(found.vendor_name, "Intel Corporation");
    EXPECT_THAT((std::array{found.ncores, found.nlogical, found.sse}), ElementsAre(4, 8, 1));
    // The frequency stays 0 because no measurement was asked for.
    EXPECT_EQ(found.frequency, 0);
    const zavkl_cpu_package_t& package = found.packages[0];
    EXPECT_STREQ(package.brand, "  A made-up processor with a name of 48 letters.");
    EXPECT_THAT((std::array{package.family, package.model, package.stepping}), ElementsAre(6, 0x3C, 3));
    EXPECT_THAT((std::array{package.sse4_1, package.sse4_2, package.intel64, package.lm}),
                ElementsAre(0, 1, 1, 0));
    EXPECT_THAT(
        std::vector(package.caches, package.caches + package.ncaches),
        ElementsAre(FieldsAre(1, 1, 32, StrEq("Level 1 Data cache, size(KBytes)= 32"), StrEq("L1d"), 2, 1),
                    FieldsAre(3, 2, 256, _, StrEq("L2"), 2, 2), FieldsAre(3, 3, 8192, _, StrEq("L3"), 8, 1)));
}

TEST_F(Cpu, GroupsIntelProcessorsByEveryKindOfApicId) {
    MadeUp machine = intel();
    // 0x106 and 0x107 share a core in package 0x20, while 3 and 4 are two cores of package 0. With
    // just the low eight bits, 6 and 7 would fall into package 0 as well. The packages are listed
    // in the order they were met.
    EXPECT_EQ(detect(machine, {0x106, 3, 0x107, 4}), (Shape{{2}, {1, 1}}));
    machine.at(0xB, 1) = {};  // no core level
    // The shift by 1 now gives the package, so 0 and 1 share one and 2 gets another.
    EXPECT_EQ(detect(machine, {0, 1, 2}), (Shape{{2}, {1}}));
    machine.at(0xB, 0) = {};  // no levels at all: the counts of leaves 1 and 4 serve
    // Eight logical processors on four cores make two threads a core. So 0 and 1 share a core, 2
    // is the next core, and 8 is in the next package.
    EXPECT_EQ(detect(machine, {0, 1, 2, 8}), (Shape{{2, 1}, {1}}));
    machine.at(1).ebx = 1 << 16;  // fewer logical processors than cores
    // A core then counts as having one thread, and the four cores take two bits of the id, which
    // puts 4 into the second package.
    EXPECT_EQ(detect(machine, {0, 1, 4}), (Shape{{1, 1}, {1}}));
    machine.at(1).edx &= ~kHtt;
    // Without the flag the counts are not used, and each id is a package of its own.
    EXPECT_EQ(detect(machine, {0, 1}), (Shape{{1}, {1}}));
}

TEST_F(Cpu, ReportsAnApicIdThatCannotBeSplit) {
    MadeUp machine = intel();
    // The first level now claims to be one of cores, so there is no level of threads to split the
    // id by.
    machine.at(0xB, 0).ecx = 2 << 8;
    EXPECT_EQ(code_of(cpu::detect(found, machine, pool.get())), 120171);
    // The highest leaf is now 3, so leaves 4 and 0xB, which the split relies on, are no longer
    // offered.
    machine.at(0).eax = 3;
    EXPECT_THAT(printed(cpu::detect(found, machine, pool.get())),
                HasSubstr("(120172): Error in Intel CPUID processing."));
}

TEST_F(Cpu, KeepsSixteenCaches) {
    MadeUp machine = intel();
    // The kind 9 is none that the detection knows, so the caches are kept with kind 0 and the name
    // "NA". The last four of the twenty are dropped.
    for (uint32_t i = 0; i < 20; ++i) machine.at(4, i).eax = 1 << 5 | 9;
    detect(machine, {0});
    ASSERT_EQ(found.packages[0].ncaches, 16);
    EXPECT_THAT(found.packages[0].caches[15], FieldsAre(0, 1, _, HasSubstr("undefined"), StrEq("NA"), 1, 1));
}

TEST_F(Cpu, DescribesAmdPackages) {
    // Shifted by 2, the ids 200 and 203 give package 50 and the others package 0. Package 0 is
    // listed first although 200 was met first, unlike on the Intel machine.
    EXPECT_EQ(detect(amd(), {200, 203, 0, 1, 2, 3}), (Shape{{1, 1, 1, 1}, {1, 1}}));
    const zavkl_cpu_package_t& package = found.packages[0];
    EXPECT_STREQ(package.brand, "Made up");
    EXPECT_THAT(
        (std::array{package.family, package.sse4a, package.amd3dnow, package.amd3dnow_ext, package.lm}),
        ElementsAre(15, 1, 1, 0, 1));
    EXPECT_THAT(
        std::vector(package.caches, package.caches + package.ncaches),
        ElementsAre(FieldsAre(2, 1, 64, StrEq(""), StrEq("L1i"), 1, 2),
                    FieldsAre(1, 1, 32, _, StrEq("L1d"), 1, 2), FieldsAre(3, 2, 512, _, StrEq("L2"), 1, 1)));
}

TEST_F(Cpu, TellsAmdThreadsFromCores) {
    MadeUp machine = amd();
    machine.at(1).eax = 0x00800F11;
    // Bit 22 says that leaf 0x8000001E may be used. Its ebx, set below, gives two threads a core,
    // so 0 and 1 share a core and 2 and 3 the next one.
    machine.at(kExtended + 1).ecx = 1 << 22;
    // The third cache is given in units of 512 KB, so 16 of them make 8192 KB.
    machine.at(kExtended + 6).edx = 16 << 18;
    machine.at(kExtended + 0x1E).ebx = 1 << 8;
    // 0x100 is told apart from 0 by the whole id alone, as its low eight bits are zero.
    EXPECT_EQ(detect(machine, {0, 2, 1, 3, 0x100}), (Shape{{2, 2}, {1}}));
    EXPECT_THAT(found.packages[0].caches[3], FieldsAre(3, 3, 8192, _, StrEq("L3"), 2, 1));
}

TEST_F(Cpu, MeasuresTheProcessorsAskedFor) {
    // The number is an index among the processors and not an APIC id: processor 2 has id 1 and so
    // is the second thread of the first core. The thread that was not asked for stays at 0.
    found = {.measure_frequency = 1, .frequency_cpu = 2};
    detect(intel(), {0, 2, 1, 3});
    EXPECT_THAT(
        std::vector(found.packages[0].cores[0].frequencies, found.packages[0].cores[0].frequencies + 2),
        ElementsAre(0, 1002));
    EXPECT_EQ(found.frequency, 1002);
    found = {.measure_frequency = 1, .frequency_cpu = ZAVKL_CPU_EVERY};
    detect(amd(), {0, 1});
    EXPECT_EQ(found.packages[0].cores[0].frequencies[0], 1000);
    // With two processors at 1000 and 1001 MHz, the figure for the whole is not their average.
    EXPECT_EQ(found.frequency, 1001);
}

TEST_F(Cpu, NamesProcessorsWithoutABrandString) {
    const struct {
        const char* vendor;
        uint32_t signature, brand_id, extended_brand_id;
        const char* name;
    } cases[] = {
        {"GenuineIntel", 0x6B1, 2, 0, "Intel Pentium(R) III processor"},
        {"GenuineIntel", 0xF12, 11, 0, "Intel(R) Xeon(TM) processor MP"},
        {"GenuineIntel", 0xF13, 11, 0, "Intel(R) Xeon(TM) processor"},
        {"GenuineIntel", 0x490, 0, 0, "Intel486(TM) processor"},
        {"GenuineIntel", 0x650, 24, 0, ""},
        {"AuthenticAMD", 0xF48, 1 << 5 | 10, 0, "AMD Athlon(tm) 64 Processor 3200+"},
        {"AuthenticAMD", 0xF48, 0, 48 << 6 | 6, "Dual Core AMD Opteron(tm) Processor 275"},
        {"AuthenticAMD", 0xF48, 0, 0, ""},
    };
    for (const auto& c : cases) {
        // The highest extended leaf is too low for a brand string, so the name has to come from
        // the signature and the brand ids. The same id 11 gives two names for 0xF12 and 0xF13, an
        // unknown id gives an empty name, and for AMD the extended id serves when the short one is
        // 0.
        MadeUp machine(c.vendor, 2, kExtended + 1);
        machine.at(1) = {c.signature, c.brand_id};
        machine.at(kExtended + 1).ebx = c.extended_brand_id;
        detect(machine, {0});
        EXPECT_STREQ(found.packages[0].brand, c.name);
    }
}

TEST_F(Cpu, OnlyNamesOtherVendors) {
    const std::tuple<const char*, uint32_t, const char*> cases[] = {{"CyrixInstead", 9, "Cyrix Processor"},
                                                                    {"SiS SiS SiS ", 4, "SiS Processor"},
                                                                    {"SomebodyElse", 0, "Unknown Processor"}};
    for (const auto& [id, code, name] : cases) {
        // For these vendors no packages are listed, although the machine has a processor.
        EXPECT_EQ(detect(MadeUp(id, 1, 0), {0}), Shape{});
        EXPECT_STREQ(found.vendor_id, id);
        EXPECT_EQ(found.vendor, code);
        EXPECT_STREQ(found.name, name);
    }
}

// The packages or cores that hold one of these processors.
size_t hwloc_count(hwloc_obj_type_t type, const std::vector<unsigned>& processors) {
    hwloc_topology_t topology = nullptr;
    hwloc_topology_init(&topology);
    const Owned<hwloc_topology, hwloc_topology_destroy> owner(topology);
    // Keeps hwloc from reading CPUID itself, which would make it repeat the source it is meant to
    // check. This has to come before the load.
    hwloc_topology_set_components(topology, HWLOC_TOPOLOGY_COMPONENTS_FLAG_BLACKLIST, "x86");
    hwloc_topology_load(topology);
    // A set, so a core or package that holds several of the processors counts once.
    std::set<hwloc_obj_t> holders;
    for (const unsigned processor : processors)
        holders.insert(hwloc_get_ancestor_obj_by_type(topology, type,
                                                      hwloc_get_pu_obj_by_os_index(topology, processor)));
    return holders.size();
}

// Ends with the whole, so a loop over it leaves the affinity as it was.
std::vector<std::vector<unsigned>> parts_of_this_machine() {
    // The parts are the last processor alone, all but the first third, and the whole. With a
    // single processor all three are the same.
    const std::vector<unsigned> all = os::thread_affinity();
    return {{all.back()}, {all.begin() + all.size() / 3, all.end()}, all};
}

// A sandbox may only pretend to bind threads, and let CPUID answer for whichever processor of its host
// happens to run them.
bool cpuid_follows_binding() {
    const std::vector<unsigned> all = os::thread_affinity();
    std::ifstream info("/proc/cpuinfo");
    bool follows = true;
    unsigned processor = 0, apic_id = 0;
    for (std::string line; std::getline(info, line);) {
        // Remembers the number until the line with the APIC id of the same processor comes. Lines
        // that do not match leave it as it is.
        std::sscanf(line.c_str(), "processor : %u", &processor);
        // Processors that the thread cannot be bound to are skipped, as nothing can be read on
        // them.
        if (std::sscanf(line.c_str(), "initial apicid : %u", &apic_id) == 1 &&
            os::set_thread_affinity({&processor, 1}))
            follows &= os::cpuid(1, 0).ebx >> 24 == (apic_id & 0xFF);
    }
    // The affinity is put back first, whatever was found. If that fails, the answer is false.
    return os::set_thread_affinity(all) && follows;
}

TEST_F(Cpu, VisitsTheAllowedProcessorsAndRestoresTheAffinity) {
    for (const auto& allowed : parts_of_this_machine()) {
        ASSERT_TRUE(os::set_thread_affinity(allowed));
        found = {.measure_frequency = 1};
        EXPECT_OK(zavkl_cpu_detect(&found, pool.get()));
        EXPECT_EQ(os::thread_affinity(), allowed);
        if (found.vendor != ZAVKL_CPU_VENDOR_INTEL && found.vendor != ZAVKL_CPU_VENDOR_AMD) continue;
        // Just the processors allowed to the thread are counted, not all those of the machine.
        EXPECT_EQ(found.nlogical, allowed.size());
        EXPECT_THAT(found.frequency, AllOf(Gt(200), Lt(10'000)));
    }
}

TEST_F(Cpu, AgreesWithHwloc) {
    ASSERT_OK(zavkl_cpu_detect(&found, pool.get()));
    // Without packages or a binding that CPUID follows, a difference from hwloc would say nothing
    // about the detection.
    if (found.npackages == 0 || !cpuid_follows_binding())
        GTEST_SKIP() << "CPUID does not describe this machine.";
    for (const auto& allowed : parts_of_this_machine()) {
        ASSERT_TRUE(os::set_thread_affinity(allowed));
        EXPECT_OK(zavkl_cpu_detect(&found, pool.get()));
        EXPECT_EQ(found.ncores, hwloc_count(HWLOC_OBJ_CORE, allowed));
        EXPECT_EQ(found.npackages, hwloc_count(HWLOC_OBJ_PACKAGE, allowed));
    }
}

TEST_F(Cpu, BindingKeepsTheNumbering) {
    // The binding is done in a thread of its own, so the affinity of the test's thread stays as it
    // was. The unnamed jthread is joined at the end of the statement.
    std::jthread([] {
        const std::vector<unsigned> all = os::thread_affinity();
        for (uint32_t i = 0; i < all.size(); ++i) {
            EXPECT_OK(zavkl_cpu_bind_context_to_logcpu(i));
            // From the second round on the thread is already bound to one processor, yet number i
            // must still mean the i-th of the original list. The count below must not shrink to 1
            // either.
            EXPECT_THAT(os::thread_affinity(), ElementsAre(all[i]));
        }
        EXPECT_EQ(zavkl_mach_os_cpu_num(), all.size());
        // Numbers start at 0, so the count itself is the first one refused.
        EXPECT_EQ(code_of(zavkl_cpu_bind_context_to_logcpu(all.size())), 120174);
    });
}

TEST_F(Cpu, AffinityMasks) {
    uint8_t bytes[2] = {0xFF, 0xFF}, byte = 8;
    zavkl_cpu_affinity_t mask{2, bytes}, shorter{1, &byte}, empty{};
    intel_cpuid_clear_genaffinity_mask(&mask);
    // The result 0 means alike and 1 means different. A mask without bytes differs even from one
    // that is all zeros.
    EXPECT_EQ(intel_cpuid_cmp_equal_genaffinity(&mask, &empty), 1);
    EXPECT_OK(intel_cpuid_set_genaffinity_bit(&mask, 3));
    EXPECT_OK(intel_cpuid_clear_genaffinity_bit(&mask, 9));
    // Both masks have just bit 3 set, the 8 in byte. The byte that the shorter one lacks counts as
    // zero, so the lengths need not match.
    EXPECT_EQ(intel_cpuid_cmp_equal_genaffinity(&mask, &shorter), 0);
    EXPECT_OK(intel_cpuid_set_genaffinity_bit(&mask, 15));
    EXPECT_EQ(intel_cpuid_cmp_equal_genaffinity(&shorter, &mask), 1);
    uint32_t bit = 0;
    EXPECT_OK(cpuid_test_genaffinity_bit(&mask, 15, &bit));
    EXPECT_EQ(bit, 1);
    // Two bytes hold the bits 0 to 15, so 16 is just past the end.
    EXPECT_THAT(printed(intel_cpuid_set_genaffinity_bit(&mask, 16)),
                HasSubstr("Can't set cpu 16 bit (mask supports only up to 16 cpus)."));
    EXPECT_EQ(code_of(intel_cpuid_clear_genaffinity_bit(&mask, -1)), 120173);

    const uint32_t count = zavkl_mach_os_cpu_num();
    // One byte more than count / 8 has room for count + 1 bits too, so the refusal below is due to
    // the number of processors and not to the size of the mask.
    std::vector<uint8_t> storage(count / 8 + 1);
    mask = {count / 8 + 1, storage.data()};
    EXPECT_EQ(code_of(zavkl_cpu_set_chk_process_affinity_consistency(&mask, count + 1)), 120173);
    EXPECT_OK(zavkl_cpu_set_chk_process_affinity_consistency(&mask, count));
    uint32_t set = 0;
    for (const uint8_t part : storage) set += countBits(part);
    // The accepted call fills the mask with one bit for each processor.
    EXPECT_EQ(set, count);
    EXPECT_EQ(zavkl_cpu_check_flag(32, storage[0]), 1);
}

}  // namespace
}  // namespace zav::test
