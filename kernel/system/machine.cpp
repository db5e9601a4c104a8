// What the operating system says about itself and the machine, for callers in C.

#include <zavkl/machine.h>

#include <algorithm>

#include "platform/os/affinity.hpp"
#include "platform/os/system.hpp"

using namespace zav;

uint32_t zavkl_mach_os() {
#ifdef __linux__
    return ZAVKL_OS_UNIX | ZAVKL_OS_LINUX;
#else
    return ZAVKL_OS_UNIX;
#endif
}

int32_t zavkl_mach_os_cpu_num() {
    return static_cast<int32_t>(os::usable_processors().size());
}

char* zavkl_mach_os_name(char* buffer, int32_t size) {
    if (size <= 0) return buffer;
    std::fill_n(buffer, size, '\0');
    os::system_name().copy(buffer, size - 1);
    return buffer;
}

double zavkl_mach_physmem() {
    constexpr double kBytesPerMib = 1 << 20;
    return static_cast<double>(os::physical_memory_bytes()) / kBytesPerMib;
}

uint32_t zavkl_getpid() {
    return os::process_id();
}
