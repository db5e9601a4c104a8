// Advice to the operating system about the pages behind a block.
#pragma once

#include <cstddef>

namespace zav::os {

// Asks for huge pages if the block, which is from malloc, is large enough to gain from them. Best called
// before it is touched.
void prefer_huge_pages(void* block, size_t bytes);

}  // namespace zav::os
