// The data of an Array: its elements, side by side.
#pragma once

#include <zav/array.h>

#include "engine/objects/blocks.hpp"
#include "engine/objects/heap.hpp"
#include "engine/objects/value.hpp"

namespace zav {

// The functions that change it are told which object it belongs to, for the sake of the change signal.
class ArrayData {
public:
    ArrayData() = default;
    ArrayData(const ArrayData&) = delete;
    ~ArrayData() {
        if (cells_) reset();
    }

    // Good until script code next runs.
    std::span<Cell> cells() {
        if (!is_current()) [[unlikely]] {
            drop_dead();
        }
        return {cells_, size_};
    }

    // Whether no death since the last look can have left a dead cell.
    [[gnu::always_inline]] bool is_current() const {
        return deaths_seen_ == static_cast<uint32_t>(runtime.deaths_while_held);
    }
    // cells() where is_current(); none otherwise, for a caller with a general way behind it, which is spared
    // the call that drops them.
    [[gnu::always_inline]] std::span<Cell> cells_if_current() const {
        return is_current() ? std::span(cells_, size_) : std::span<Cell>();
    }

    // Nil for a position that holds nothing.
    Value at(size_t index) {
        Value element = cells()[index].get();
        element.make_single();
        return element;
    }

    Error reserve(size_t capacity);
    Error insert(Object* owner, size_t index, Value&& value);
    // The commonest insertion, at the end, moves nothing; with room left and nobody listening to the
    // elements, it is a store.
    [[gnu::always_inline]] Error append(Object* owner, Value&& value) {
        if (size_ == capacity_ || watching_ || !is_current()) [[unlikely]] {
            return append_generally(owner, std::move(value));
        }
        cells_[size_++] = Cell::take(std::move(value));
        changed(owner);
        return {};
    }

    // Whether append() is a store: room is left, nobody listens to the elements, and no dead one is to go.
    [[gnu::always_inline]] bool appends_in_room() const {
        return size_ < capacity_ && !watching_ && is_current();
    }
    // append() where that is a store, for an Array that nobody listens to, so that no signal is due.
    void append_in_room(Cell cell) { cells_[size_++] = cell; }
    // Makes room for one more cell where the Array has none left, for an append that is then a store, as
    // the first element of `[]` and every doubling need: whether append_in_room() may follow. False, with
    // the Array as it was, where somebody listens to the elements, a dead one is to go or the room cannot
    // be had; the general append then tells why.
    bool makes_room_for_one();

    // For an Array that is being filled before anybody has seen it, within the room reserved: nobody can
    // listen to it yet, so no signal is due.
    void append_unseen(Value&& value) { cells_[size_++] = Cell::take(std::move(value)); }
    // The same for all the cells of an Array that has none yet, with room made for them.
    Error take_unseen(std::span<const Cell> cells);

    // Most Arrays are small, and many live briefly: the elements that a rest formal gathers, a literal, the
    // halves of a merge sort. Room for 4, 8, 16 or 32 cells comes from a free list of its own, not from
    // malloc, which took one in twenty of a merge sort's instructions to grow and free such room; the
    // capacity tells where the cells lie, so a capacity of up to kPooledCells is always one of those four. A
    // literal is evaluated straight into room for kFewCells, which the Array then takes over.
    static constexpr size_t kFewCells = 4;
    static constexpr size_t kPooledCells = 32;
    static Cell* take_few_cells() { return static_cast<Cell*>(few_cells_.take()); }
    static void give_few_cells(Cell* cells) { few_cells_.give(cells); }
    // For an Array that has no cells yet: the room, from take_few_cells(), and the holds of its first
    // `size` cells, which nobody has seen. An empty Array needs no room.
    void take_few_unseen(Cell* cells, size_t size) {
        cells_ = cells;
        size_ = size;
        capacity_ = cells ? kFewCells : 0;
    }
    void replace(Object* owner, size_t index, Cell cell);

    void reset();
    void visit_held(const Visitor& visit);
    // For a death: empties the Array when releasing every element can neither be noticed nor set anything
    // off, and otherwise lets go of nothing that anybody could tell. Such an element is a mere value, or an
    // Array like this one that nothing else holds, which then dies in the same step. The leading numbers
    // and mere boxes, mostly all of the cells, are released as they are looked at; the rest get one look,
    // then the release that reset() makes, in the same order, knowing what each element is. Without the
    // shortcuts, the numbers in cells would need boxes.
    bool let_go_unobserved() {
        if (!runtime.shortcuts) return false;
        if (const size_t released = let_go_of_leading_boxes(); released < size_) [[unlikely]] {
            if (!let_go_of_the_rest(released)) return false;
        }
        give_up_room();
        return true;
    }

    // An Array passes its elements' change signals on, but listens to them only while it has listeners.
    // Elements nested too deep to be listened to all are refused.
    Error listened_to(Object* owner);

private:
    // Pools of their own type, as those of objects have the same sizes.
    static inline Blocks<kFewCells * sizeof(Cell), 0, ArrayData> few_cells_;
    static inline Blocks<2 * kFewCells * sizeof(Cell), 0, ArrayData> eight_cells_;
    static inline Blocks<4 * kFewCells * sizeof(Cell), 0, ArrayData> sixteen_cells_;
    static inline Blocks<kPooledCells * sizeof(Cell), 0, ArrayData> thirty_two_cells_;
    // The pooled capacity that holds `capacity` cells, for a capacity of up to kPooledCells.
    static size_t pooled_capacity(size_t capacity) {
        if (capacity <= kFewCells) return kFewCells;
        if (capacity <= 2 * kFewCells) return 2 * kFewCells;
        return capacity <= 4 * kFewCells ? 4 * kFewCells : kPooledCells;
    }
    static Cell* take_pooled(size_t capacity) {
        if (capacity == kFewCells) return static_cast<Cell*>(few_cells_.take());
        if (capacity == 2 * kFewCells) return static_cast<Cell*>(eight_cells_.take());
        if (capacity == 4 * kFewCells) return static_cast<Cell*>(sixteen_cells_.take());
        return static_cast<Cell*>(thirty_two_cells_.take());
    }
    // Room of any capacity back where it came from; none for an Array that never had room.
    static void give_room(Cell* cells, size_t capacity) {
        if (capacity == kFewCells) {
            few_cells_.give(cells);
        } else if (capacity == 2 * kFewCells) {
            eight_cells_.give(cells);
        } else if (capacity == 4 * kFewCells) {
            sixteen_cells_.give(cells);
        } else if (capacity == kPooledCells) {
            thirty_two_cells_.give(cells);
        } else {
            std::free(cells);
        }
    }
    // How many levels of Arrays within Arrays a death looks through for elements that let go unobserved.
    // Those below die with the Array without a test of their own; deeper ones take the general road, whose
    // deletions are counted against the nesting limit.
    static constexpr int kLevelsSeen = 3;

    // What a death finds in the cells: some object whose release could be noticed, objects that all let go
    // unobserved, or no object at all.
    enum class Holding : uint8_t { Observed, Unobserved, NoObject };

    static bool element_lets_go_unobserved(Object* element, int depth);
    Holding what_cells_hold(int depth);
    void let_go_of_elements();
    size_t let_go_of_leading_boxes();
    [[gnu::noinline]] bool let_go_of_the_rest(size_t released);
    static void let_go_of_box(Object* box);
    void give_up_room() {
        give_room(cells_, capacity_);
        cells_ = nullptr;
        size_ = 0;
        capacity_ = 0;
    }
    static void arr_obj_chan_slot(zavkl_obj_t* element, int32_t code, void* array, void* user, void* data);

    Error append_generally(Object* owner, Value&& value);
    Error grow();
    void drop_dead();
    void watch(Object* owner, Cell& cell) const;
    Error listen_to(Object* owner, Cell& cell) const;

    Cell* cells_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    uint32_t deaths_seen_ = static_cast<uint32_t>(runtime.deaths_while_held);
    bool watching_ = false;
};

struct Array {
    using Data = ArrayData;
    static constexpr uint32_t kType = ZAV_DTYPE_ARRAY;
    static zavkl_obj_t* klass() { return ZavArrayClass; }
};

// A new Array that takes over the holds of the cells, which nobody has seen, made at its final size; the
// cells are then left as they were, and only the Array's count. Only while the shortcuts hold, as then its
// "init" is the built-in one. On an error the cells keep their holds.
Result<Value> make_array_taking(std::span<Cell> cells);
// The same for room from ArrayData::take_few_cells(), which the Array takes over with the holds of the
// first `size` cells; null room for an empty Array. The Array is neither held nor pinned.
// Inline, as a literal that the evaluator makes is its commonest caller.
[[gnu::always_inline]] inline Object* new_array_of_few(Cell* cells, size_t size) {
    Object* made = new_object(as_object(Array::klass()));
    attach_to_new<Array>(made)->take_few_unseen(cells, size);
    return made;
}
inline Value make_array_of_few(Cell* cells, size_t size) {
    return Value::of(new_array_of_few(cells, size));
}
// The same for up to ArrayData::kFewCells single values, the values of a list, which go into the cells as
// they stand, taken over as Cell::take() takes them, and are nothing after.
inline Object* new_array_taking(std::span<Value> values) {
    Cell* room = ArrayData::take_few_cells();
    for (size_t i = 0; i < values.size(); ++i) room[i] = Cell::take(std::move(values[i]));
    return new_array_of_few(room, values.size());
}

class Call;
struct Function;

// Whether this is the built-in behind Array's "*@", which gives the elements themselves, in order.
bool is_builtin_splat(const Function* function);

// The methods "to_fv", "to_iv" and "to_fm".
Error array_to_fvector(Call& call);
Error array_to_ivector(Call& call);
Error array_to_fmatrix(Call& call);

}  // namespace zav
