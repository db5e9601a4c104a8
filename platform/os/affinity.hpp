// Which logical processors a thread may run on, by the operating system's own numbers.
#pragma once

#include <span>
#include <vector>

namespace zav::os {

// Ascending, and empty when the system does not tell.
std::vector<unsigned> thread_affinity();

// What the process was allowed when this library was loaded. Linux keeps an affinity for each thread only,
// so binding a thread would otherwise erase the knowledge of the other processors.
std::vector<unsigned> process_affinity();

[[nodiscard]] bool set_thread_affinity(std::span<const unsigned> processors);

}  // namespace zav::os
