/*
 * Turns the system's second and nanosecond counts into one double; a clock that cannot be read
 * gives 0, as the time starts out zeroed.
 */
#include "platform/os/clock.hpp"

#include <ctime>

namespace zav::os {
namespace {

double read_clock(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

double monotonic_seconds() {
    return read_clock(CLOCK_MONOTONIC);
}

double process_cpu_seconds() {
    return read_clock(CLOCK_PROCESS_CPUTIME_ID);
}

}  // namespace zav::os
