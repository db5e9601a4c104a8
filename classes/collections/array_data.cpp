// Keeping an Array's elements, and watching them on behalf of the Array's own watchers.
#include <zavkl/mem.h>
#include <zavkl/signal.h>

#include <algorithm>

#include "classes/collections/array.hpp"
#include "engine/objects/blocks.hpp"
#include "engine/objects/heap.hpp"
#include "platform/os/pages.hpp"

namespace zav {

namespace {

[[gnu::always_inline]] inline ArrayData& elements_of(Object* array) {
    return *std::launder(reinterpret_cast<ArrayData*>(array->payload));
}

}  // namespace

Error ArrayData::reserve(size_t capacity) {
    if (capacity <= capacity_) return {};
    if (capacity <= kPooledCells) {  // so the room that the Array has, if any, is pooled as well
        const size_t pooled = pooled_capacity(capacity);
        Cell* room = take_pooled(pooled);
        std::copy_n(cells_, size_, room);
        if (cells_) give_room(cells_, capacity_);
        cells_ = room;
        capacity_ = pooled;
        return {};
    }
    const bool was_pooled = capacity_ <= kPooledCells;
    void* block = was_pooled ? nullptr : cells_;
    ZAV_TRY(zavkl_mem_realloc(capacity * sizeof(Cell), &block));
    if (was_pooled && cells_) {
        std::copy_n(cells_, size_, static_cast<Cell*>(block));
        give_room(cells_, capacity_);
    }
    os::prefer_huge_pages(block, capacity * sizeof(Cell));
    cells_ = static_cast<Cell*>(block);
    capacity_ = capacity;
    return {};
}

Error ArrayData::take_unseen(std::span<const Cell> cells) {
    if (cells.empty()) return {};
    if (cells.size() <= kFewCells) {
        cells_ = static_cast<Cell*>(few_cells_.take());
        capacity_ = kFewCells;
    } else {
        ZAV_TRY(reserve(cells.size()));
    }
    std::ranges::copy(cells, cells_);
    size_ = cells.size();
    return {};
}

Error ArrayData::grow() {
    return reserve(std::max(2 * capacity_, kFewCells)).wrap("Cannot insert object into array.");
}

bool ArrayData::makes_room_for_one() {
    if (watching_ || !is_current()) return false;
    if (size_ < capacity_) return true;
    if (capacity_ == 0) {  // the first element of `[]`, which needs no copy
        cells_ = take_few_cells();
        capacity_ = kFewCells;
        return true;
    }
    if (capacity_ < kPooledCells) {  // a doubling within the pools, which cannot fail
        Cell* room = take_pooled(2 * capacity_);
        std::copy_n(cells_, size_, room);
        give_room(cells_, capacity_);
        cells_ = room;
        capacity_ *= 2;
        return true;
    }
    Error failed = reserve(2 * capacity_);
    return !failed.clear();
}

Error ArrayData::insert(Object* owner, size_t index, Value&& value) {
    if (size_ == capacity_) ZAV_TRY(grow());
    std::copy_backward(cells_ + index, cells_ + size_, cells_ + size_ + 1);
    ++size_;
    watch(owner, cells_[index] = Cell::take(std::move(value)));
    changed(owner);
    return {};
}

Error ArrayData::append_generally(Object* owner, Value&& value) {
    const size_t end = cells().size();
    if (capacity_ == 0) {  // the first element of `[]`, which has no room yet
        cells_ = take_few_cells();
        capacity_ = kFewCells;
    } else if (end == capacity_) [[unlikely]] {
        ZAV_TRY(grow());
    }
    ++size_;
    watch(owner, cells_[end] = Cell::take(std::move(value)));
    changed(owner);
    return {};
}

void ArrayData::replace(Object* owner, size_t index, Cell cell) {
    Cell old = std::exchange(cells()[index], cell);
    const bool same = old.is_boxed() && cell.is_boxed() && old.object() == cell.object();
    watch(owner, cells_[index]);
    if (Object* gone = watching_ && old.is_boxed() ? old.object() : nullptr) {
        if (std::ranges::none_of(cells(), [&](Cell& other) { return other.object() == gone; })) {
            zavkl_obj_disconnect(gone, ZavObjChanSignal, owner, arr_obj_chan_slot);
        }
    }
    // The watchers first: they may point into the old element.
    if (!same) changed(owner);
    old.release();
}

void ArrayData::reset() {
    const std::span<Cell> old(std::exchange(cells_, nullptr), std::exchange(size_, 0));
    const size_t capacity = std::exchange(capacity_, 0);
    for (const Cell& cell : old) cell.release();
    give_room(old.data(), capacity);
}

void ArrayData::visit_held(const Visitor& visit) {
    for (Cell& cell : cells()) {
        if (cell.is_boxed() || !runtime.shortcuts) visit(cell.object());
    }
}

// Whether an Array that holds this element may let go of it unobserved: it is a mere value, or an Array
// in its block that nothing else holds or pins and that is nothing more, with only the built-in "fini"
// methods, whose own elements let go so, `depth` levels down at most. A dead element is none of these.
[[gnu::always_inline]] inline bool ArrayData::element_lets_go_unobserved(Object* element, int depth) {
    if (is_mere_box(element)) return true;
    if (element->inline_type != ZAV_DTYPE_ARRAY) return zav::lets_go_unobserved(element);
    return depth > 0 && element->uses == 1 && element->pins == 0 && is_mere_holder(element) &&
           elements_of(element).what_cells_hold(depth - 1) != Holding::Observed;
}

// One walk, which costs a cell that holds no object only its test.
ArrayData::Holding ArrayData::what_cells_hold(int depth) {
    Holding holding = Holding::NoObject;
    for (const Cell& cell : cells()) {
        if (!cell.is_boxed()) continue;
        if (!element_lets_go_unobserved(cell.boxed(), depth)) return Holding::Observed;
        holding = Holding::Unobserved;
    }
    return holding;
}

// A mere box lets go as releasing it would: freed with its last holder, or tested when its last pin goes.
[[gnu::always_inline]] inline void ArrayData::let_go_of_box(Object* box) {
    if (--box->uses > 0) return;
    if (box->pins == 0) {
        free_box(box);
    } else {
        box->marks |= Object::kTestPutOff;
    }
}

// Whether the element is a mere box (is_mere_box), where the shortcuts are known to hold: the fields that
// must be empty are or-ed together and tested once, and the flag is not read again for each cell, which
// the release of the cell before would make the compiler do.
[[gnu::always_inline]] inline bool is_mere_box_under_shortcuts(const Object* object) {
    const uint64_t more = reinterpret_cast<uintptr_t>(object->extras) |
                          reinterpret_cast<uintptr_t>(object->rare) | object->unheld_place | object->flags;
    return object->plain != Kind::None && more == 0 && !object->variables.has_storage();
}

// Releases the cells from the first, in their order, as long as each holds a number or a mere box, whose
// release nobody can notice whenever it comes; answers how many it released. Only while the shortcuts hold.
size_t ArrayData::let_go_of_leading_boxes() {
    const std::span<Cell> all = cells();
    size_t released = 0;
    for (const Cell& cell : all) {
        if (cell.is_boxed()) {
            Object* element = cell.boxed();
            if (!is_mere_box_under_shortcuts(element)) break;
            let_go_of_box(element);
        }
        ++released;
    }
    return released;
}

// The cells after those that let_go_of_leading_boxes() released, moved to the front, so that a death that
// takes the general road finds the Array as it would have been while its release went on in order; they
// are let go here where that goes unobserved.
bool ArrayData::let_go_of_the_rest(size_t released) {
    std::copy(cells_ + released, cells_ + size_, cells_);
    size_ -= released;
    const Holding holding = what_cells_hold(kLevelsSeen);
    if (holding == Holding::Observed) return false;
    if (holding == Holding::Unobserved) let_go_of_elements();
    return true;
}

// What what_cells_hold() found to let go unobserved lets go here, as releasing it would let go of it: a
// box that nobody else holds is freed, and so is an Array, after its own elements. Nothing here runs a
// script, so the cells stay as they are while they are released.
void ArrayData::let_go_of_elements() {
    for (const Cell& cell : std::span(cells_, size_)) {
        if (!cell.is_boxed()) continue;
        Object* element = cell.boxed();
        if (--element->uses > 0) continue;
        if (element->plain != Kind::None) {
            if (element->pins == 0) {
                free_box(element);
            } else {
                element->marks |= Object::kTestPutOff;
            }
        } else if (element->inline_type == ZAV_DTYPE_ARRAY) {
            ArrayData& elements = elements_of(element);
            elements.let_go_of_elements();
            elements.give_up_room();
            elements.~ArrayData();
            element->inline_type = 0;
            free_block(element);
        } else {
            last_use_dropped(element);
        }
    }
}

// Releasing a dead object runs nothing; it only gives up the block.
void ArrayData::drop_dead() {
    deaths_seen_ = static_cast<uint32_t>(runtime.deaths_while_held);
    size_t kept = 0;
    for (const Cell& cell : std::span(cells_, size_)) {
        if (cell.holds_dead()) {
            cell.release();
        } else {
            cells_[kept++] = cell;
        }
    }
    size_ = kept;
}

// An element that joins an Array already listened to; the change that brings it has no caller to fail.
void ArrayData::watch(Object* owner, Cell& cell) const {
    if (watching_) report(listen_to(owner, cell));
}

Error ArrayData::listen_to(Object* owner, Cell& cell) const {
    Object* element = cell.object();
    return element ? zavkl_obj_connect(element, ZavObjChanSignal, owner, arr_obj_chan_slot, nullptr)
                   : nullptr;
}

// A refusal leaves the Array as it found it, so that whoever listens next is refused as well.
Error ArrayData::listened_to(Object* owner) {
    if (watching_) return {};
    if (stack_exhausted()) return too_deep();
    watching_ = true;
    for (Cell& cell : cells()) {
        if (Error refused = listen_to(owner, cell)) {
            watching_ = false;
            for (Cell& other : cells()) {
                if (other.is_boxed())
                    zavkl_obj_disconnect(other.object(), ZavObjChanSignal, owner, arr_obj_chan_slot);
            }
            return refused;
        }
    }
    return {};
}

void ArrayData::arr_obj_chan_slot(zavkl_obj_t* element, int32_t code, void* destination, void*, void*) {
    auto* array = static_cast<zavkl_obj_t*>(destination);
    if (zavkl_obj_has_slots(array, code)) return stack_exhausted() ? report(too_deep()) : changed(array);

    zavkl_obj_disconnect(element, code, array, arr_obj_chan_slot);
    if (ArrayData* elements = data_of<Array>(array)) elements->watching_ = false;
}

}  // namespace zav
