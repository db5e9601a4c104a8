// The value that C++ code works with: an operand, an argument, a result.
//
// A Value pins its object. It may instead carry a fresh number, nil or boolean for which no object has
// been made yet, several values at once, or nothing. It cannot be copied, because a copy of an unboxed
// value would be another object; share() boxes first.
#pragma once

#include <span>
#include <vector>

#include "engine/objects/blocks.hpp"
#include "engine/objects/object.hpp"
#include "engine/upcalls.hpp"

namespace zav {

class ValueList;

// The object for an unboxed value, neither held nor pinned.
Object* box(Kind kind, uint64_t bits);

class Value {
public:
    // Why evaluation is leaving early. The first two equal the flags of a result node.
    enum Flow : uint8_t { kReturn = 1, kBreak = 2, kRaise = 4, kUnlocated = 8 };

    Value() = default;
    Value(Value&& other) noexcept : tag_(std::exchange(other.tag_, 0)), as_(other.as_) {}
    Value& operator=(Value&& other) noexcept {
        const Value old(std::move(*this));
        tag_ = std::exchange(other.tag_, 0);
        as_ = other.as_;
        return *this;
    }
    ~Value() {
        if (kind() >= Kind::Object) drop();
    }

    // Null gives nothing.
    static Value of(zavkl_obj_t* object) {
        if (!object) return {};
        pin(as_object(object));
        return Value(Kind::Object, reinterpret_cast<uint64_t>(object));
    }

    // The shared objects. fresh() in construct.hpp makes new ones.
    static Value nil() { return of(ZavNilObject); }
    static Value boolean(bool truth) { return of(truth ? ZavTrueObject : ZavFalseObject); }

    // Only while runtime.shortcuts holds; make<Integer>() and make<Float>() see to that.
    static Value unboxed(Glimpse glimpse) { return Value(glimpse.kind, glimpse.bits); }

    // Several values in source order; none give nothing.
    static Value list(std::vector<Value> values);
    // The same for values put straight into a list, which the Value takes over.
    static Value list(ValueList* values);

    // An exception on its way up. One that is not `located` gets the place of the call that raised it.
    static Value raised(Value exception, bool located = true) {
        exception.set_flow(located ? kRaise : kRaise | kUnlocated);
        return exception;
    }

    // An error that may not become an exception; it ends the line and nothing rescues it.
    static Value fatal(Error error);

    Kind kind() const { return static_cast<Kind>(tag_); }
    bool is_nothing() const { return kind() == Kind::None; }
    bool is_nil() const { return kind() <= Kind::Nil || has_flag(ZAV_OBJ_NIL); }
    bool is_false() const { return kind() == Kind::False || has_flag(ZAV_OBJ_FALSE); }
    bool is_truthy() const { return kind() > Kind::False && !has_flag(ZAV_OBJ_NIL | ZAV_OBJ_FALSE); }

    uint32_t flow() const { return tag_ >> kFlowShift; }
    void set_flow(uint32_t flow) { tag_ = static_cast<uint32_t>(kind()) | flow << kFlowShift; }
    void clear_flow(uint32_t flow) { tag_ &= ~(flow << kFlowShift); }
    bool is_raised() const { return flow() & kRaise; }

    // The data of a built-in class, or null. An unboxed number is read in place, so call object() first
    // if a change through the pointer must be seen by others.
    template <typename T>
    typename T::Data* as() {
        if (kind() == Kind::Object) return data_of<T>(as_.object);
        if constexpr (std::is_same_v<T, Integer>) return kind() == Kind::Integer ? &as_.integer : nullptr;
        if constexpr (std::is_same_v<T, Float>) return kind() == Kind::Float ? &as_.real : nullptr;
        return nullptr;
    }

    bool has_data(uint32_t type) const;
    Glimpse glimpse() const {
        return kind() == Kind::Object ? Glimpse::of(as_.object) : Glimpse{kind(), as_.bits};
    }

    // Makes this an object and returns it: nothing becomes nil, and a list its last value.
    Object* object() {
        if (kind() != Kind::Object) make_object();
        return as_.object;
    }

    // Where one value is needed: nothing becomes nil and a list its last value; the flow is forgotten.
    void make_single() {
        if (kind() == Kind::None || kind() == Kind::List) [[unlikely]] {
            make_object();
        }
        set_flow(0);
    }

    // The same object or objects again, without the flow.
    Value share();

    // The values of a list, or this one value, or none.
    std::span<Value> values();

    Error take_error();

private:
    friend class Cell;

    Value(Kind kind, uint64_t bits) : tag_(static_cast<uint32_t>(kind)), as_{.bits = bits} {}
    bool has_flag(uint32_t flags) const { return kind() == Kind::Object && (as_.object->flags & flags); }
    void make_object();
    void drop() {
        if (kind() == Kind::Object) [[likely]] {
            unpin(as_.object);
        } else {
            drop_rare(kind(), as_.bits);
        }
    }
    static void drop_rare(Kind kind, uint64_t bits);

    // The kind and the flow are one word that is always written whole. As two bytes they would be stored
    // apart and loaded together, and the processor stalls on that.
    static constexpr int kFlowShift = 8;
    uint32_t tag_ = 0;
    union {
        uint64_t bits;
        int64_t integer;
        double real;
        Object* object;
        ValueList* list;
        zavkl_error_t* error;
    } as_{};
};

// The values of a List, side by side after their count in one block. Most lists are the two or three
// results of a function, which an assignment then makes an Array of; the blocks for up to kFew values come
// from a free list, since a vector for the list took two mallocs and two frees of each such call.
class ValueList {
public:
    static constexpr size_t kFew = 4;

    ValueList(const ValueList&) = delete;

    // A list with room for `capacity` values and none yet.
    static ValueList* with_room(size_t capacity) {
        if (capacity <= kFew) [[likely]] {
            return new (few_.take()) ValueList(kFew);
        }
        return with_more_room(capacity);
    }
    // Destroys the values that are left and gives the block back.
    static void destroy(ValueList* list) {
        std::destroy_n(list->first(), list->size_);
        if (list->capacity_ == kFew) [[likely]] {
            few_.give(list);
        } else {
            ::operator delete(list);
        }
    }

    std::span<Value> values() { return {first(), size_}; }
    // Within the room.
    void add(Value&& value) { new (first() + size_++) Value(std::move(value)); }

private:
    explicit ValueList(uint32_t capacity) : capacity_(capacity) {}
    static ValueList* with_more_room(size_t capacity);
    Value* first() { return reinterpret_cast<Value*>(this + 1); }

    static inline Blocks<2 * sizeof(uint32_t) + kFew * sizeof(Value), 0, ValueList> few_;
    uint32_t size_ = 0;
    uint32_t capacity_;
};
static_assert(sizeof(ValueList) == 2 * sizeof(uint32_t) && alignof(Value) <= sizeof(ValueList));

// Whether the value is an object that nobody but this Value has or could tell from a new one: no other
// pin, no variables, listeners, marks or flags, and no holder but `replaced`, which the caller is about to
// give something else; with none, its address was never shown either. While the shortcuts hold, such an
// object may become the result that would otherwise be a new object of its class.
inline bool is_private(Value& value, int64_t replaced = 0) {
    if (value.kind() != Kind::Object) return false;
    const Object* object = value.object();
    return object->pins == 1 && object->uses == replaced && !object->extras && !object->rare &&
           !object->unheld_place && !object->marks && !object->flags && !object->variables.has_storage();
}

// One argument of a call: a single value, and its label if it has one.
struct Argument {
    Value value;
    Name name = nullptr;
};

// In source order. The callee may box the values or move them away.
using Arguments = std::span<Argument>;

inline Glimpse Glimpse::of(Object* object) {
    if (object->plain != Kind::None)
        return {object->plain, *reinterpret_cast<const uint64_t*>(object->payload)};
    return {Kind::Object, reinterpret_cast<uint64_t>(object)};
}

inline Cell Cell::hold(Object* object) {
    if (!object) return {};
    ++object->uses;
    return Cell(Kind::Object, reinterpret_cast<uint64_t>(object));
}

inline Cell Cell::take(Value&& value) {
    if (value.kind() == Kind::None || value.kind() > Kind::Object) [[unlikely]] {
        value.make_object();
    }
    if (value.kind() == Kind::Object) {
        ++value.as_.object->uses;
        --value.as_.object->pins;
    }
    const Kind kind = value.kind();
    value.tag_ = 0;
    return Cell(kind, value.as_.bits);
}

inline Value Value::list(ValueList* values) {
    if (values->values().empty()) [[unlikely]] {
        ValueList::destroy(values);
        return {};
    }
    return Value(Kind::List, reinterpret_cast<uint64_t>(values));
}

inline Object* Cell::object() {
    if (kind_ != Kind::Object) {
        if (kind_ == Kind::None) return nullptr;
        box();
    }
    auto* held = reinterpret_cast<Object*>(bits_);
    return held->dead() ? nullptr : held;
}

inline Value Cell::get_for_last_time() {
    return kind_ == Kind::Object ? get() : Value(kind_, bits_);
}

inline Value Cell::get() {
    return Value::of(object());
}

inline bool Cell::holds_dead() const {
    return kind_ == Kind::Object && reinterpret_cast<Object*>(bits_)->dead();
}

inline Glimpse Cell::glimpse() const {
    if (kind_ != Kind::Object) return {kind_, bits_};
    return holds_dead() ? Glimpse{} : Glimpse::of(reinterpret_cast<Object*>(bits_));
}

inline void Cell::release() const {
    if (kind_ == Kind::Object) {
        zav::release(reinterpret_cast<Object*>(bits_));
    } else if (!runtime.shortcuts && kind_ != Kind::None) [[unlikely]] {
        release_boxed();
    }
}

template <typename Test>
bool Table::holds_only(Test test) const {
    for (Entry& entry : std::span(storage_->entries(), storage_->end)) {
        if (entry.variable) return false;
        if (Object* held = entry.cell.is_boxed() ? entry.cell.object() : nullptr; held && !test(held))
            return false;
    }
    return true;
}

[[gnu::always_inline]] inline bool Table::empty_for_reuse() {
    Storage* storage = storage_;
    if (storage->capacity != kScopeRoom || storage->gaps > 0 || storage->watched) return false;
    const std::span<Entry> entries(storage->entries(), storage->end);
    storage->end = 0;
    storage->name_bits = 0;
    // While the shortcuts hold, a number that is not boxed holds nothing.
    for (const Entry& entry : entries) {
        if (entry.cell.is_boxed()) entry.cell.release();
    }
    return true;
}

}  // namespace zav
