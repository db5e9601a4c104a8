// The operating system's clocks.
#pragma once

namespace zav::os {

// Seconds since a fixed but arbitrary moment; never runs backwards.
double monotonic_seconds();

// Kernel and user time that all threads of this process have used.
double process_cpu_seconds();

}  // namespace zav::os
