// Blocks of one size from a free list.
//
// Under AddressSanitizer each block comes from malloc instead, or the sanitizer would be blind to every
// mistake made with a script object.
#pragma once

#include <cstdlib>
#include <unordered_set>
#include <vector>
#include <zavxx/error.hpp>

namespace zav {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kBlocksFromMalloc = true;
#elif defined(__has_feature)
inline constexpr bool kBlocksFromMalloc = __has_feature(address_sanitizer);
#else
inline constexpr bool kBlocksFromMalloc = false;
#endif

// Zeroed memory for the engine's own records, without which it cannot go on.
inline void* allocate_or_die(size_t size) {
    if (void* memory = std::calloc(1, size)) return memory;
    malfunction(failf(ZAVKL_EC_MEM_ALLOC, "Failed to allocate %zu bytes of memory.", size));
    std::abort();
}

// Each slab starts on a cache line, and its first block `kLead` bytes into it, so that the fields that are
// read together lie on one line. `Owner` tells pools of one size apart where they must not share their blocks
// from malloc (singles), as the heap's, which are walked, and an Array's cells, which are not objects.
template <size_t kSize, size_t kLead = 0, typename Owner = void>
class Blocks {
public:
    void* take() {
        if constexpr (kBlocksFromMalloc) return *singles().insert(allocate_or_die(kSize)).first;
        if (!free_) [[unlikely]] {
            return take_fresh();
        }
        return std::exchange(free_, free_->next);
    }

    // Overwrites the block's first word and leaves the rest as it is.
    void give(void* block) {
        if constexpr (kBlocksFromMalloc) {
            singles().erase(block);
            std::free(block);
        } else {
            free_ = new (block) FreeBlock{free_};
        }
    }

    // Visits the blocks that were ever taken: those in use, and those given back, which hold what their
    // last user left after the first word.
    template <typename Visit>
    void for_each(Visit visit) {
        for (void* block : singles()) visit(block);
        for (Slab* slab = slabs_; slab; slab = slab->next) {
            const size_t taken = slab == slabs_ ? fresh_ : kBlocksPerSlab;
            for (size_t i = 0; i < taken; ++i) visit(slab->block(i));
        }
    }

    // No block may be in use.
    void free_all() {
        while (slabs_) std::free(std::exchange(slabs_, slabs_->next));
        free_ = nullptr;
        fresh_ = kBlocksPerSlab;
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };

    static constexpr size_t kBlocksPerSlab = 32 * 1024 / kSize;

    struct Slab {
        std::byte blocks[kLead + kBlocksPerSlab * kSize];
        Slab* next;

        void* block(size_t i) { return blocks + kLead + i * kSize; }
    };

    static constexpr size_t kLine = 64;
    static constexpr size_t kSlabBytes = (sizeof(Slab) + kLine - 1) / kLine * kLine;

    // Blocks that were never taken are handed out from the newest slab in order, so its memory is neither
    // cleared nor threaded onto the free list in advance.
    [[gnu::noinline]] void* take_fresh() {
        if (fresh_ == kBlocksPerSlab) {
            auto* slab = static_cast<Slab*>(std::aligned_alloc(kLine, kSlabBytes));
            if (!slab) {
                malfunction(failf(ZAVKL_EC_MEM_ALLOC, "Failed to allocate %zu bytes of memory.", kSlabBytes));
                std::abort();
            }
            slab->next = std::exchange(slabs_, slab);
            fresh_ = 0;
        }
        return slabs_->block(fresh_++);
    }

    // One set for each type of pool: for each block size, and Owner.
    static std::unordered_set<void*>& singles() {
        static std::unordered_set<void*> blocks;
        return blocks;
    }

    FreeBlock* free_ = nullptr;
    Slab* slabs_ = nullptr;
    size_t fresh_ = kBlocksPerSlab;  // the first block of the newest slab that was never taken
};

}  // namespace zav
