// The machine as hwloc and libcpuid see it. What they cannot tell stays zero.
#include "host/machine.hpp"

#include <zav/machine.h>
#include <zavkl/machine.h>

#include <algorithm>
#include <utility>

namespace zav {
namespace {

void describe_processor() {
    constexpr int kMeasuredMilliseconds = 20;
    if (!cpuid_present() || cpuid_get_raw_data(&ZavCpuRaw) < 0 || cpu_identify(&ZavCpuRaw, &ZavCpuData) < 0)
        return;
    ZavCpuClockSpeed = cpu_clock_by_os();
    if (ZavCpuClockSpeed <= 0) ZavCpuClockSpeed = std::max(cpu_clock_measure(kMeasuredMilliseconds, 0), 0);
}

void describe_topology() {
    hwloc_topology_t topology = nullptr;
    if (hwloc_topology_init(&topology) < 0) return;
    if (hwloc_topology_load(topology) < 0) return hwloc_topology_destroy(topology);
    ZavMachTopology = topology;
    ZavMachNcpu = hwloc_get_nbobjs_by_type(topology, HWLOC_OBJ_PU);

    // The binding, for taskset or a launcher may have left the process fewer units than the machine allows.
    ZavMachCpuset = hwloc_bitmap_alloc();
    if (ZavMachCpuset && hwloc_get_cpubind(topology, ZavMachCpuset, 0) < 0) {
        hwloc_bitmap_free(std::exchange(ZavMachCpuset, nullptr));
    }
}

void describe_machine() {
    describe_processor();
    describe_topology();
    ZavMachTmem = zavkl_mach_physmem();
}

}  // namespace

void offer_machine_description() {
    zavkl_mach_os_name(ZavOsStr, sizeof ZavOsStr);
    ZavDescribeMachine = describe_machine;
}

void free_machine_description() {
    if (ZavMachCpuset) hwloc_bitmap_free(std::exchange(ZavMachCpuset, nullptr));
    if (ZavMachTopology) hwloc_topology_destroy(std::exchange(ZavMachTopology, nullptr));
}

}  // namespace zav
