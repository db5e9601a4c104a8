/*
 * Reads and sets the calling thread's processor mask, and remembers the last binding so that it
 * can be looked behind. bind_thread picks from usable_processors and records the masks before and
 * after; usable_processors trusts that record only while the current mask still equals the one
 * bound. The record is per thread, as the mask is.
 */
#include "platform/os/affinity.hpp"

#include <sched.h>

#include <array>

namespace zav::os {
namespace {

// The kernel refuses a set smaller than its own, and can be configured for this many processors at most.
constexpr unsigned kMaxProcessors = 8192;

using Set = std::array<cpu_set_t, kMaxProcessors / CPU_SETSIZE>;

struct Binding {
    std::vector<unsigned> before;
    std::vector<unsigned> after;
};

thread_local Binding last_binding;

}  // namespace

std::vector<unsigned> thread_affinity() {
    std::vector<unsigned> processors;
    Set set{};
    if (sched_getaffinity(0, sizeof set, set.data()) != 0) return processors;
    for (unsigned processor = 0; processor < kMaxProcessors; ++processor)
        if (CPU_ISSET_S(processor, sizeof set, set.data())) processors.push_back(processor);
    return processors;
}

bool set_thread_affinity(std::span<const unsigned> processors) {
    Set set{};
    for (const unsigned processor : processors) CPU_SET_S(processor, sizeof set, set.data());
    return sched_setaffinity(0, sizeof set, set.data()) == 0;
}

std::vector<unsigned> usable_processors() {
    const std::vector<unsigned> current = thread_affinity();
    return current == last_binding.after ? last_binding.before : current;
}

bool bind_thread(size_t index) {
    // The index counts usable processors, not system numbers: with 2, 3 and 6 usable, index 1
    // binds to 3, and a later index 2 still finds 6.
    const std::vector<unsigned> usable = usable_processors();
    if (index >= usable.size() || !set_thread_affinity({&usable[index], 1})) return false;
    // Recorded only after success, so a refused binding leaves the earlier record valid.
    last_binding = {usable, {usable[index]}};
    return true;
}

}  // namespace zav::os
