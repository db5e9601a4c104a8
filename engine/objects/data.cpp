// An object's data slots. The first built-in data lies in the object's block; whatever comes after it, and
// all that C code attaches, is listed in the object's rare part.
#include <zav/errors.h>
#include <zavkl/signal.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "engine/objects/heap.hpp"

namespace zav {
namespace {

// Numbers are boxed without passing through attach(), and need no operations.
constexpr DataOps kNoOps{};

// The slot's ops are never null, which tells built-in data apart from a slot that C code attached.
// Callers test inline_type first, as 0 there means that the payload holds no data.
[[gnu::always_inline]] inline DataSlot inline_slot(Object* object) {
    const DataOps* ops = data_ops[object->inline_type] ? data_ops[object->inline_type] : &kNoOps;
    return {object->inline_type, ops->indirect ? *reinterpret_cast<void**>(object->payload) : object->payload,
            ops};
}

void reset(const DataSlot& slot) {
    if (slot.ops && slot.ops->reset) slot.ops->reset(slot.data);
}

// The data of a second slot has room of its own; the first slot's, too large for the block, has room that
// allocate_indirect() gave.
void destruct(const DataSlot& slot, bool in_block) {
    // Without operations the slot is C code's, and so is the memory it points to: nothing is
    // freed.
    if (!slot.ops) return;
    if (slot.ops->destruct) slot.ops->destruct(slot.data);
    if (!in_block) {
        operator delete(slot.data);
    } else if (slot.ops->indirect) {
        free_indirect(slot.data, slot.ops->size);
    }
}

// A Func's data and an exception's fit, and so do most others that do not fit in the block.
constexpr size_t kIndirectRoom = 128;
// A slab of this pool holds 32 * 1024 / 128 = 256 blocks.
constinit Blocks<kIndirectRoom> indirect_blocks;

Error refuse_second(Object* object, uint32_t type) {
    if (!zav_obj_get_data(object, type)) return {};
    return failf(ZavObjectDataEC, "Data of type %d is already in object.", type)
        .wrap("Cannot add data to object.");
}

// Returns 0 when all objects pass. A missing required object gives its position from 1, and wrong
// data gives the number of objects so far that are not null: for {A, null, B} where B lacks its
// data, 2. When a zero id ends the list early the result is the complement of the index, so ids 5,
// 0 for three objects, the first of which has data 5, give ~1 = 0xFFFFFFFE.
template <typename NextId>
uint32_t check_data(uint32_t count, zavkl_obj_t* const* objects, const uint32_t* required, bool zero_ends,
                    NextId next_id) {
    uint32_t present = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // An id is consumed even for a null object, which keeps the two lists in step.
        const uint32_t id = next_id();
        if (id == 0 && zero_ends) return ~i;
        if (!objects[i]) {
            if (required && required[i]) return i + 1;
            continue;
        }
        ++present;
        // Where zero does not end the list, it accepts an object with whatever data.
        if (id != 0 && !zav_obj_get_data(objects[i], id)) return present;
    }
    return 0;
}

}  // namespace

void* allocate_indirect(size_t size) {
    return size <= kIndirectRoom ? indirect_blocks.take() : operator new(size);
}

// The size decides between pool and operator delete, so it must lie on the same side of
// kIndirectRoom as the one given to allocate_indirect().
void free_indirect(void* data, size_t size) {
    if (size <= kIndirectRoom) return indirect_blocks.give(data);
    operator delete(data);
}

Rare& rare_of(Object* object) {
    if (!object->rare) object->rare = new Rare;
    return *object->rare;
}

Error wrong_type() {
    return fail(ZavWrongObjTypeEC);
}

void* find_rare_data(const Object* object, uint32_t type) {
    for (const DataSlot& slot : object->rare->slots) {
        if (slot.type == type) return slot.data;
    }
    return nullptr;
}

// Returns raw room in which the caller has yet to construct the data. The type must fit in the
// eight bits of inline_type, and `ops` must outlive the object, as only its address is kept. For
// indirect data destruct() later frees by ops.size, so `size` has to agree with it.
Result<void*> reserve_data(Object* object, uint32_t type, const DataOps& ops, size_t size) {
    if (object->inline_type || (object->rare && !object->rare->slots.empty())) [[unlikely]] {
        ZAV_TRY(refuse_second(object, type));
        object->plain = Kind::None;
        return rare_of(object).slots.emplace_back(DataSlot{type, operator new(size), &ops}).data;
    }

    object->variables.move_out();  // the data takes the payload
    data_ops[type] = &ops;
    object->inline_type = static_cast<uint8_t>(type);
    // Only a direct instance of the number class counts as a plain number, not one of a descendant
    // or one marked kOwnLookup.
    if (!(object->marks & Object::kOwnLookup)) {
        if (type == Integer::kType && object->klass == ZavIntegerClass) object->plain = Kind::Integer;
        if (type == Float::kType && object->klass == ZavFloatClass) object->plain = Kind::Float;
    }
    if (!ops.indirect) return static_cast<void*>(object->payload);
    // The payload's first word holds the pointer, where inline_slot() reads it back.
    return *new (object->payload) void*(allocate_indirect(size));
}

void emit_changed(Object* object, void* data) {
    zavkl_error_clear(zavkl_obj_emit_signal(object, ZavObjChanSignal, data));
}

void announce_data(Object* object, uint32_t type, void* data) {
    zav_obj_dslot_t slot{type, data};
    changed(object, &slot);
}

// The rare part and its size are read anew at each step and the visitor gets a copy, so it may add
// slots, which are then visited too.
void for_each_slot(Object* object, const std::function<void(const DataSlot&)>& visit) {
    if (object->inline_type) visit(inline_slot(object));
    for (size_t i = 0; object->rare && i < object->rare->slots.size(); ++i)
        visit(DataSlot(object->rare->slots[i]));
}

void reset_all_data(Object* object) {
    if (object->rare) return for_each_slot(object, reset);
    if (object->inline_type) reset(inline_slot(object));
}

void forget_foreign_data(Object* object) {
    if (object->rare) std::erase_if(object->rare->slots, [](const DataSlot& slot) { return !slot.ops; });
}

// May be called again, as stop_heap() does through free_dead(): the type is cleared and the list
// emptied, so a second call finds nothing. The list is taken out before its data is destructed, so
// that a destructor that looks at the object does not meet half-destroyed slots.
void destruct_all_data(Object* object) {
    if (object->inline_type) destruct(inline_slot(object), true);
    object->inline_type = 0;
    if (!object->rare) return;
    for (const DataSlot& slot : std::exchange(object->rare->slots, {})) destruct(slot, false);
}

}  // namespace zav

using namespace zav;

zavkl_error_t* zav_obj_add_data(zavkl_obj_t* handle, void* data, uint32_t id) {
    Object* object = as_object(handle);
    ZAV_TRY(refuse_second(object, id));
    object->plain = Kind::None;
    // Null operations mark the data as C code's, which is neither reset nor freed here.
    rare_of(object).slots.push_back({id, data, nullptr});
    announce_data(object, id, data);
    return nullptr;
}

void* zav_obj_get_data(zavkl_obj_t* handle, uint32_t id) {
    Object* object = as_object(handle);
    // Without the test for 0, id 0 would match an object that has no built-in data.
    if (id != 0 && object->inline_type == id) return inline_slot(object).data;
    return object->rare ? find_rare_data(object, id) : nullptr;
}

zavkl_error_t* zav_obj_copy_todata(zavkl_obj_t* object, const void* source, size_t size, uint32_t id) {
    void* data = zav_obj_get_data(object, id);
    if (!data) {
        return failf(ZavObjectDataEC, "Data of type %d is not found in object.", id)
            .wrap("Cannot copy data to object.");
    }
    // `size` must not exceed the slot's room. The source may overlap it.
    std::memmove(data, source, size);
    announce_data(as_object(object), id, data);
    return nullptr;
}

// Built-in data has no other owner who could free it later, so it goes with its slot.
void zav_obj_rem_data(zavkl_obj_t* handle, uint32_t id) {
    Object* object = as_object(handle);
    if (object->marks & Object::kCached) ++runtime.epoch;
    if (id != 0 && object->inline_type == id) {
        // The slot is copied first, because it cannot be found once inline_type is 0. Reset still
        // sees the data attached; destruct no longer does.
        const DataSlot slot = inline_slot(object);
        reset(slot);
        object->inline_type = 0;
        object->plain = Kind::None;
        destruct(slot, true);
    } else if (object->rare) {
        auto& slots = object->rare->slots;
        const auto found = std::ranges::find(slots, id, &DataSlot::type);
        if (found == slots.end()) return;
        // A copy, as erasing invalidates the iterator.
        const DataSlot slot = *found;
        slots.erase(found);
        reset(slot);
        destruct(slot, false);
    }
}

uint32_t zav_obj_check_adata(uint32_t count, zavkl_obj_t* const* objects, const uint32_t* required,
                             const uint32_t* ids) {
    return check_data(count, objects, required, false, [&] { return *ids++; });
}

uint32_t zav_obj_check_data(uint32_t count, zavkl_obj_t* const* objects, const uint32_t* required, ...) {
    va_list ids;
    va_start(ids, required);
    // The lambda holds the list by reference, so each call advances the same one.
    const uint32_t verdict =
        check_data(count, objects, required, true, [&] { return va_arg(ids, uint32_t); });
    va_end(ids);
    return verdict;
}
