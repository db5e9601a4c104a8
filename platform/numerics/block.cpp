// Checked allocation over the C heap. calloc hands out fresh pages without touching them, so a large block
// of zeros costs no more than one that is not filled.
#include "platform/numerics/block.hpp"

#include "platform/os/pages.hpp"

namespace zav::ml {
namespace {

template <typename Allocate>
Result<void*> obtain(size_t count, size_t element_size, Allocate allocate) {
    void* block = count <= PTRDIFF_MAX / element_size ? allocate(count * element_size) : nullptr;
    if (!block) return failf(ZAVKL_EC_MEM_ALLOC, "Cannot allocate memory for %zu elements.", count);
    os::prefer_huge_pages(block, count * element_size);
    return block;
}

}  // namespace

Error check_element_type(uint32_t type) {
    if (type == ZAVML_TYPE_INT64 || type == ZAVML_TYPE_DOUBLE) return {};
    return failf(ZAVML_EC_ARGUMENT, "Unknown element type %u.", type);
}

Result<Malloced<void>> allocate_block(size_t count, size_t element_size, Fill fill) {
    if (count == 0) return Malloced<void>();
    const auto allocate = [fill](size_t bytes) {
        return fill == Fill::Zeros ? std::calloc(bytes, 1) : std::malloc(bytes);
    };
    return Malloced<void>(ZAV_TRY(obtain(count, element_size, allocate)));
}

Result<void*> resize_block(void* block, size_t count, size_t element_size) {
    return obtain(count, element_size, [block](size_t bytes) { return std::realloc(block, bytes); });
}

}  // namespace zav::ml
