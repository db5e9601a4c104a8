// The birth and death of objects, for the engine's own units.
#pragma once

#include <cstring>

#include <zav/array.h>
#include <zav/func.h>
#include <zav/string.h>

#include "engine/dispatch/lookup.hpp"
#include "engine/objects/blocks.hpp"
#include "engine/objects/value.hpp"

namespace zav {

// An instance of a script class usually gets as many variables as the one before it. Up to kMostInBlock of
// them lie in its own block: the table's header takes the payload, and the entries follow the object. The
// object is then one block in place of two, and a walk over many of them reads half as many places.
inline constexpr uint32_t kMostInBlock = 8;

// Where the blocks lie on cache lines matters as much as their size. Blocks with room start on a line or
// half-way into one, so that no entry straddles two lines. A bare block starts 16 bytes into a line: the
// counts, marks and kind of a box then lie on one line with the number that it holds. Three variables
// keep a block of their own size: a tree of such nodes fills fewer lines than it would in blocks of four.
template <uint32_t kRoom>
using BlocksWithRoom = Blocks<sizeof(Object) + kRoom * sizeof(Entry)>;
static_assert(sizeof(Entry) * 2 == 64 && sizeof(Object) % 64 == 0);

struct Heap {
    Blocks<sizeof(Object), 16> blocks;
    BlocksWithRoom<2> with_two;
    BlocksWithRoom<3> with_three;
    BlocksWithRoom<4> with_four;
    BlocksWithRoom<6> with_six;
    BlocksWithRoom<8> with_eight;
    uint64_t last_serial = 0;
    zavkl_obj_kind_t kind{};
    Object* spare_scopes = nullptr;  // ready for the next calls; linked through `klass`
    // Boxes of Integers and Floats that died as mere boxes, whole but for their number, linked through the
    // payload where the number was; at most kMostSpareBoxes of them.
    Object* spare_boxes = nullptr;
    uint32_t spare_box_count = 0;
};

// Enough for the boxes that a few calls share and drop at a time, without keeping the blocks of many from
// the objects that come after them.
inline constexpr uint32_t kMostSpareBoxes = 256;

inline constinit Heap heap;

// The eight bytes that start at `field`, read as one word.
[[gnu::always_inline]] inline uint64_t word_at(const void* field) {
    uint64_t word;
    std::memcpy(&word, field, sizeof word);
    return word;
}

// The object that a block of whatever room becomes.
inline Object* make_in(void* block, Object* klass) {
    auto* object = new (block) Object;
    static_cast<zavkl_obj_t&>(*object) = {ZAV_CNT_OBJECT, 0, object, &heap.kind, nullptr};
    object->klass = klass;
    object->uses = 0;
    object->pins = 0;
    object->flags = 0;
    object->marks = 0;
    object->inline_type = 0;
    object->plain = Kind::None;
    object->room = 0;
    object->unheld_place = 0;
    object->parser_id = runtime.parser_id;
    object->serial = ++heap.last_serial;
    object->rare = nullptr;
    if (klass) ++klass->uses;
    return object;
}

// Neither held nor pinned nor listed: the caller does one of these at once.
inline Object* new_object(Object* klass) {
    return make_in(heap.blocks.take(), klass);
}

// The room of a block for `count` variables, 1 to kMostInBlock.
inline uint8_t room_for(uint32_t count) {
    return static_cast<uint8_t>(count <= 2 ? 2 : count <= 4 ? count : count <= 6 ? 6 : 8);
}

// Calls `use` with the blocks that have the room.
template <typename Use>
decltype(auto) with_blocks_of(uint8_t room, Use use) {
    if (room == 2) return use(heap.with_two);
    if (room == 3) return use(heap.with_three);
    if (room == 4) return use(heap.with_four);
    return room == 6 ? use(heap.with_six) : use(heap.with_eight);
}

// Calls `use` with each kind of block that an object may be in.
template <typename Use>
void for_each_kind_of_block(Use use) {
    use(heap.blocks);
    use(heap.with_two);
    use(heap.with_three);
    use(heap.with_four);
    use(heap.with_six);
    use(heap.with_eight);
}

// The same as new_object(klass), with room for `count` variables, in the block where they are few.
inline Object* new_object(Object* klass, uint32_t count) {
    if (count == 0 || count > kMostInBlock) {
        Object* object = new_object(klass);
        object->variables.reserve(count);
        return object;
    }
    const uint8_t room = room_for(count);
    Object* object = make_in(with_blocks_of(room, [](auto& blocks) { return blocks.take(); }), klass);
    object->room = room;
    static_assert(sizeof(Object::payload) == Table::kHeaderSize);
    object->variables.place_in(object->payload, room);  // the payload ends the object
    return object;
}

[[gnu::noinline]] inline void free_block_with_room(Object* object) {
    with_blocks_of(object->room, [object](auto& blocks) { blocks.give(object); });
}

// For an object that owns nothing any more and is on no list.
inline void free_block(Object* object) {
    object->serial = 0;
    if (object->room == 0) [[likely]] {
        return heap.blocks.give(object);
    }
    free_block_with_room(object);
}

// For a mere box (is_mere_box) that nobody holds or pins any more: it waits for the next number to be boxed,
// unless enough do, or blocks come from malloc.
[[gnu::always_inline]] inline void free_box(Object* box) {
    if (kBlocksFromMalloc || heap.spare_box_count >= kMostSpareBoxes) [[unlikely]] {
        return free_block(box);
    }
    box->serial = 0;
    std::memcpy(box->payload, &heap.spare_boxes, sizeof heap.spare_boxes);
    heap.spare_boxes = box;
    ++heap.spare_box_count;
}

// Visits every block that an object may be in; see Blocks::for_each.
template <typename Visit>
void for_each_block(Visit visit) {
    for_each_kind_of_block([&](auto& blocks) { blocks.for_each(visit); });
}

// Whether the object is no more than its block, its inline data and its variables.
inline bool is_bare(const Object* object) {
    return !object->extras && !object->rare && !object->unheld_place;
}

// Whether the object is a number and has nothing else to it: it can be freed or overwritten as it is.
inline bool is_mere_box(const Object* object) {
    if (object->plain == Kind::None) return false;
    // The fields that must be empty, or-ed together and tested once: every box that dies comes here.
    const uint64_t more = reinterpret_cast<uintptr_t>(object->extras) |
                          reinterpret_cast<uintptr_t>(object->rare) | object->unheld_place | object->flags;
    return more == 0 && runtime.shortcuts && !object->variables.has_storage();
}

// Whether an object of a watched built-in class has nothing more to it than its data, told with one test of
// the fields that must be empty, or-ed together. Only while the shortcuts hold.
[[gnu::always_inline]] inline bool is_mere_instance(const Object* object) {
    const uint64_t more = reinterpret_cast<uintptr_t>(object->extras) |
                          reinterpret_cast<uintptr_t>(object->rare) | object->unheld_place | object->flags |
                          (object->marks & ~Object::kTestPutOff);
    return more == 0 && runtime.shortcuts && !object->variables.has_storage();
}

// A String of the class itself that is nothing but its text. String is watched too, so while the shortcuts
// hold it has only the built-in "fini", and its death shows nowhere: its data holds no object, and nobody
// else has its text. What is_mere_data() finds for it, told without a look at the class's methods. The
// fields that must be empty are or-ed together and tested once, since every String that a statement makes
// and drops comes here.
[[gnu::always_inline]] inline bool is_mere_string(const Object* object) {
    // Before any other load: many of the objects asked about are something else.
    if (object->inline_type != ZAV_DTYPE_STRING) return false;
    return object->klass == ZavStringClass && is_mere_instance(object);
}

// An Array of the class itself that is nothing but its cells. Array is watched as well, so while the
// shortcuts hold its death shows only in what the cells let go of, which its data tells itself.
[[gnu::always_inline]] inline bool is_mere_array(const Object* object) {
    if (object->inline_type != ZAV_DTYPE_ARRAY) return false;
    return object->klass == ZavArrayClass && is_mere_instance(object);
}

// A block or closure of the class Func itself that is nothing but its Func. Func is watched too, so while the
// shortcuts hold it has only the built-in "fini", and its data tells itself whether its death shows.
[[gnu::always_inline]] inline bool is_mere_func(const Object* object) {
    if (object->inline_type != ZAV_DTYPE_FUNC) return false;
    return object->klass == ZavFuncClass && is_mere_instance(object);
}

// A BigInteger, nil, true or false, or a String, with nothing more to it and only the built-in "fini".
bool is_mere_value(const Object* object);

// Whether some "fini" of the class is a script's or a plug-in's.
[[gnu::always_inline]] inline bool has_foreign_fini_of(Object* klass) {
    return living(klass) && lifecycle_of(klass).foreign_fini;
}

// Whether the object is nothing but its built-in data and may die. A deletion test may have been put off
// for it.
[[gnu::always_inline]] inline bool is_bare_holder(const Object* object) {
    return runtime.shortcuts && is_bare(object) && !object->variables.has_storage() &&
           !(object->marks & ~Object::kTestPutOff) && !(object->flags & ZAV_OBJ_KEEP);
}

// Whether the object is nothing but its block and its built-in data, and has no "fini" but the built-in
// ones: its death shows only in what the data lets go of. Only while the shortcuts hold.
[[gnu::always_inline]] inline bool is_mere_holder(Object* object) {
    return is_bare_holder(object) && !has_foreign_fini_of(object->klass);
}

// Whether a holder can let go of the object unobserved: a number, a BigInteger, nil, true, false or a
// String with nothing more to it. It is freed when the last of its holders and pins lets go, and neither
// that nor a count that falls shows anywhere. An Array literal of locals, `[x, y]`, and one whose element
// was read, `[a, b][1]`, hold such boxes.
[[gnu::always_inline]] inline bool lets_go_unobserved(const Object* held) {
    if (is_mere_box(held)) return true;
    if (!held->inline_type && !(held->flags & (ZAV_OBJ_NIL | ZAV_OBJ_TRUE | ZAV_OBJ_FALSE))) return false;
    return is_mere_string(held) || is_mere_value(held);
}

Object* allocate_scope();

// A call's local scope, on which the call has one use count.
[[gnu::always_inline]] inline Object* new_scope() {
    Object* scope = heap.spare_scopes;
    if (!scope) [[unlikely]] {
        return allocate_scope();
    }
    heap.spare_scopes = std::exchange(scope->klass, nullptr);
    scope->parser_id = runtime.parser_id;
    scope->serial = ++heap.last_serial;
    return scope;
}

// Whether nothing but the call has had a hand in its scope: one use count, and no class, pin, flag, mark,
// data, listener or place on the unheld list. The fields are or-ed together rather than tested one by one,
// since a call that comes back to an untouched scope is by far the most common case. The pins and flags
// are read as one word, and the marks to the place on the unheld list as another: the kind of number and
// the room between them are zero in every scope, and would only send it the general way otherwise.
[[gnu::always_inline]] inline bool is_untouched_scope(const Object* scope) {
    static_assert(sizeof scope->pins + sizeof scope->flags == 8);
    static_assert(sizeof scope->marks + sizeof scope->inline_type + sizeof scope->plain + sizeof scope->room +
                      sizeof scope->unheld_place ==
                  8);
    const uint64_t touched = reinterpret_cast<uintptr_t>(scope->klass) | word_at(&scope->pins) |
                             word_at(&scope->marks) | reinterpret_cast<uintptr_t>(scope->extras) |
                             reinterpret_cast<uintptr_t>(scope->rare);
    return (touched | static_cast<uint64_t>(scope->uses ^ 1)) == 0;
}

// Gives back the call's use count. A scope that nothing else has touched is kept for the next call.
[[gnu::always_inline]] inline void release_scope(Object* scope) {
    if (kBlocksFromMalloc || !is_untouched_scope(scope) || !runtime.shortcuts ||
        !scope->variables.empty_for_reuse()) [[unlikely]] {
        return release(scope);
    }
    scope->serial = 0;
    scope->klass = std::exchange(heap.spare_scopes, scope);
}

// Empties and destructs the object's built-in data, and forgets data that C code attached.
void reset_all_data(Object* object);
void forget_foreign_data(Object* object);
void destruct_all_data(Object* object);

// Runs the "fini" methods and destroys the object, whatever its counts.
Error delete_object(Object* object);

// Destroys the object without any "fini".
void destroy_object(Object* object);

// Runs only the "fini" methods that scripts define; a later deletion leaves them out.
void run_script_finis(Object* object);

// Deletes the objects that nobody holds, in the order of their creation: all of them, or those that were
// made with one parser.
void sweep(const zav_parser_t* only_of = nullptr);

void start_heap();

// Gives the main object the loop signal, with the one slot that sweeps.
Error connect_loop_sweep();

// Destroys the objects that are left, then ZavObjectsPool, and frees all blocks.
void stop_heap();

// Deletes everything in the order the language promises, and stops the heap.
void shut_down_objects();

}  // namespace zav
