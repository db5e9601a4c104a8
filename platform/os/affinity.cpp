#include "platform/os/affinity.hpp"

#include <sched.h>

#include <array>

namespace zav::os {
namespace {

// The kernel refuses a set smaller than its own, and can be configured for this many processors at most.
constexpr unsigned kMaxProcessors = 8192;

using Set = std::array<cpu_set_t, kMaxProcessors / CPU_SETSIZE>;

Set current_set() {
    Set set{};
    return sched_getaffinity(0, sizeof set, set.data()) == 0 ? set : Set{};
}

std::vector<unsigned> members(const Set& set) {
    std::vector<unsigned> processors;
    for (unsigned processor = 0; processor < kMaxProcessors; ++processor)
        if (CPU_ISSET_S(processor, sizeof set, set.data())) processors.push_back(processor);
    return processors;
}

const Set kSetAtLoad = current_set();

}  // namespace

std::vector<unsigned> thread_affinity() {
    return members(current_set());
}

std::vector<unsigned> process_affinity() {
    return members(kSetAtLoad);
}

bool set_thread_affinity(std::span<const unsigned> processors) {
    Set set{};
    for (const unsigned processor : processors) CPU_SET_S(processor, sizeof set, set.data());
    return sched_setaffinity(0, sizeof set, set.data()) == 0;
}

}  // namespace zav::os
