// The kernel's clocks, over those of the operating system.
#include "platform/os/clock.hpp"

#include <apr_time.h>
#include <zavkl/time.h>

namespace {

bool started = false;

}  // namespace

zavkl_error_t* zavkl_time_init(void) {
    started = true;
    return nullptr;
}

double zavkl_time_real(void) {
    return started ? zav::os::monotonic_seconds() : 0.0;
}

double zavkl_time_cpu(void) {
    return zav::os::process_cpu_seconds();
}

void zavkl_time_sleep(uint64_t microseconds) {
    apr_sleep(static_cast<apr_interval_time_t>(microseconds));
}
