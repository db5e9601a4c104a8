// A table is one array of entries. Small ones come from free lists and are searched from the front; large
// ones get an index. Removing an entry leaves a gap, so the others keep their places until the next growth.
#include <zav/config.h>

#include <unordered_map>

#include "engine/objects/blocks.hpp"
#include "engine/objects/value.hpp"

namespace zav {
namespace {

// With the header these fill 96, 128, 160 and 512 bytes. Objects of three variables are common (a point in
// space, a node of a binary tree), and memory traffic is most of what a walk over many of them costs.
constexpr uint32_t kTiny = 2;
constexpr uint32_t kThree = 3;
constexpr uint32_t kSmall = 4;
constexpr uint32_t kMedium = Table::kScopeRoom;

constinit Blocks<(kTiny + 1) * sizeof(Entry)> tiny_storage;
constinit Blocks<(kThree + 1) * sizeof(Entry)> three_storage;
constinit Blocks<(kSmall + 1) * sizeof(Entry)> small_storage;
constinit Blocks<(kMedium + 1) * sizeof(Entry)> medium_storage;

}  // namespace

struct Table::Index : std::unordered_map<Name, uint32_t> {};

Table::Storage* Table::allocate_storage(uint32_t count) {
    static_assert(sizeof(Storage) == sizeof(Entry));
    if (count <= kTiny) return new (tiny_storage.take()) Storage{.quick_end = kTiny, .capacity = kTiny};
    if (count <= kThree) return new (three_storage.take()) Storage{.quick_end = kThree, .capacity = kThree};
    if (count <= kSmall) return new (small_storage.take()) Storage{.quick_end = kSmall, .capacity = kSmall};
    if (count <= kMedium)
        return new (medium_storage.take()) Storage{.quick_end = kMedium, .capacity = kMedium};
    return new (allocate_or_die((size_t{count} + 1) * sizeof(Entry)))
        Storage{.capacity = count, .index = new Index};
}

void Table::free_storage(Storage* storage) {
    if (storage->placed) return;
    if (storage->capacity == kTiny) {
        tiny_storage.give(storage);
    } else if (storage->capacity == kThree) {
        three_storage.give(storage);
    } else if (storage->capacity == kSmall) {
        small_storage.give(storage);
    } else if (storage->capacity == kMedium) {
        medium_storage.give(storage);
    } else if (storage != &no_storage_) {
        delete storage->index;
        std::free(storage);
    }
}

void Table::free_spare_storage() {
    tiny_storage.free_all();
    three_storage.free_all();
    small_storage.free_all();
    medium_storage.free_all();
}

void Table::reserve_for_scope() {
    storage_ = allocate_storage(kScopeRoom);
}

void Table::reserve(uint32_t count) {
    if (!has_storage() && count > 0) storage_ = allocate_storage(count);
}

Entry* Table::search(Name name) const {
    uint32_t place = 0;
    return search(name, place);
}

Entry* Table::search(Name name, uint32_t& hint) const {
    Entry* entries = storage_->entries();
    if (storage_->index) {
        const auto found = storage_->index->find(name);
        return found == storage_->index->end() ? nullptr : &entries[hint = found->second];
    }
    for (uint32_t place = 0; place < storage_->end; ++place) {
        if (entries[place].name == name) return &entries[hint = place];
    }
    return nullptr;
}

void Table::move_to_storage(uint32_t count) {
    Storage* old = std::exchange(storage_, allocate_storage(count));
    for (const Entry& entry : std::span(old->entries(), old->end)) {
        if (!entry.name) continue;
        Entry& moved = add(entry.name, entry.cell);
        if (entry.variable) attach(moved, entry.variable);
    }
    free_storage(old);
}

Entry& Table::add_slowly(Name name, Cell cell) {
    if (storage_->end == storage_->capacity) move_to_storage(size() * 2);
    if (storage_->index) storage_->index->emplace(name, storage_->end);
    return append(name, cell);
}

Cell Table::unlink(Entry& entry) {
    if (storage_->index) storage_->index->erase(entry.name);
    entry.name = nullptr;
    ++storage_->gaps;
    return entry.cell;
}

// The first `count` entries were released without being unlinked: they become gaps.
void Table::forget_released(ptrdiff_t count) {
    for (Entry& entry : std::span(storage_->entries(), static_cast<size_t>(count))) {
        if (!entry.name) continue;
        entry.name = nullptr;
        ++storage_->gaps;
    }
}

void Table::clear_storage() {
    // Each release may run a "fini" that changes this very table, so nothing is remembered across one.
    while (size() > 0) {
        for (uint32_t place = 0; place < storage_->end; ++place) {
            Entry& entry = storage_->entries()[place];
            if (!entry.name) continue;
            if (entry.variable || ZavDebugVardel) {
                remove(entry);
            } else {
                unlink(entry).release();
            }
        }
    }
    free_storage(std::exchange(storage_, &no_storage_));
}

std::vector<Name> Table::names() const {
    std::vector<Name> names;
    for (const Entry& entry : std::span(storage_->entries(), storage_->end)) {
        if (entry.name) names.push_back(entry.name);
    }
    return names;
}

}  // namespace zav
