// Which logical processors the calling thread may run on, by the operating system's own numbers.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace zav::os {

// Ascending; empty when the system does not tell.
std::vector<unsigned> thread_affinity();

[[nodiscard]] bool set_thread_affinity(std::span<const unsigned> processors);

// The thread's affinity or, while bind_thread holds the thread to one processor, what it was before.
// Linux keeps no affinity for a process as a whole, so binding would otherwise hide the other processors.
std::vector<unsigned> usable_processors();

// Binds the thread to the usable processor at that index.
[[nodiscard]] bool bind_thread(size_t index);

}  // namespace zav::os
