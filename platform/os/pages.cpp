// Transparent huge pages, which many systems give only to those who ask.
#include "platform/os/pages.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace zav::os {

void prefer_huge_pages(void* block, size_t bytes) {
    constexpr size_t kWorthwhile = size_t{4} << 20;
    if (bytes < kWorthwhile) return;
    // The advice covers every page that the block touches. Leaving out the first or the last would split the
    // mapping, which realloc could then only copy, not move.
    const auto start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t lead = start % static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    madvise(reinterpret_cast<void*>(start - lead), lead + malloc_usable_size(block), MADV_HUGEPAGE);
}

}  // namespace zav::os
