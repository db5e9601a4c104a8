// The uncommon paths of values and cells, and the making of objects.
#include <zav/errors.h>

#include <cstring>

#include "engine/dispatch/lookup.hpp"
#include "engine/native/call.hpp"
#include "engine/objects/construct.hpp"
#include "engine/objects/heap.hpp"

namespace zav {
namespace {

constexpr const char* kCannotInstantiate = "Cannot create new instance from class.";

zavkl_obj_t* class_of(Kind kind) {
    switch (kind) {
        case Kind::Integer: return ZavIntegerClass;
        case Kind::Float: return ZavFloatClass;
        case Kind::True: return ZavTrueClass;
        case Kind::False: return ZavFalseClass;
        default: return ZavNilClass;
    }
}

// Sharing a local boxes it, in every call and literal that shares one.
[[gnu::always_inline]] inline Object* make_box(Kind kind, uint64_t bits) {
    Object* object = new_object(as_object(class_of(kind)));
    if (kind == Kind::Integer || kind == Kind::Float) [[likely]] {
        object->inline_type = kind == Kind::Integer ? Integer::kType : Float::kType;
        object->plain = kind;
        std::memcpy(object->payload, &bits, sizeof bits);
    } else {
        object->flags = kind == Kind::True ? ZAV_OBJ_TRUE : kind == Kind::False ? ZAV_OBJ_FALSE : ZAV_OBJ_NIL;
    }
    return object;
}

// A box made anew. Apart, so that a box that is reused takes none of its registers.
[[gnu::noinline]] Object* new_box(Kind kind, uint64_t bits) {
    return make_box(kind, bits);
}

// The box of a number that died last, made the box of `bits` again, or null. Its kernel record and empty
// fields are what they were when it died as a mere box (is_mere_box), so only what a new object would
// differ in is written: the number, the counts and the marks, the parser and the serial, and the class and
// data type where it held the other kind of number.
[[gnu::always_inline]] inline Object* reuse_box(Kind kind, uint64_t bits) {
    Object* box = heap.spare_boxes;
    if (!box) return nullptr;
    heap.spare_boxes = reinterpret_cast<Object*>(word_at(box->payload));
    --heap.spare_box_count;
    if (box->plain != kind) [[unlikely]] {
        box->klass = as_object(class_of(kind));
        box->inline_type = kind == Kind::Integer ? Integer::kType : Float::kType;
        box->plain = kind;
    }
    std::memcpy(box->payload, &bits, sizeof bits);
    box->uses = 0;
    box->marks = 0;
    box->parser_id = runtime.parser_id;
    box->serial = ++heap.last_serial;
    ++box->klass->uses;
    return box;
}

// A number's box is mostly one that died a moment ago.
[[gnu::always_inline]] inline Object* reused_or_new_box(Kind kind, uint64_t bits) {
    if (kind == Kind::Integer || kind == Kind::Float) [[likely]] {
        if (Object* reused = reuse_box(kind, bits)) return reused;
    }
    return new_box(kind, bits);
}

}  // namespace

Object* box(Kind kind, uint64_t bits) {
    return reused_or_new_box(kind, bits);
}

void Cell::box() {
    *this = hold(reused_or_new_box(kind_, bits_));
}

// A script has given the value's class a "fini" since the value was stored.
void Cell::release_boxed() const {
    Cell boxed = *this;
    boxed.box();
    boxed.release();
}

Value Value::list(std::vector<Value> values) {
    ValueList* list = ValueList::with_room(values.size());
    for (Value& value : values) list->add(std::move(value));
    return Value::list(list);
}

ValueList* ValueList::with_more_room(size_t capacity) {
    void* block = ::operator new(sizeof(ValueList) + capacity * sizeof(Value));
    return new (block) ValueList(static_cast<uint32_t>(capacity));
}

Value Value::fatal(Error error) {
    return raised(Value(Kind::Error, reinterpret_cast<uint64_t>(static_cast<zavkl_error_t*>(error))));
}

Error Value::take_error() {
    tag_ = 0;
    return as_.error;
}

void Value::drop_rare(Kind kind, uint64_t bits) {
    if (kind == Kind::List) {
        ValueList::destroy(reinterpret_cast<ValueList*>(bits));
    } else {
        zavkl_error_clear(reinterpret_cast<zavkl_error_t*>(bits));
    }
}

void Value::make_object() {
    const uint32_t pending = flow();
    if (kind() == Kind::List) {
        *this = of(as_.list->values().back().object());
    } else if (kind() == Kind::None || kind() == Kind::Error) {
        *this = nil();
    } else {
        *this = of(box(kind(), as_.bits));
    }
    set_flow(pending);
}

Value Value::share() {
    if (kind() == Kind::None) return {};
    if (kind() != Kind::List) return of(object());
    const std::span<Value> values = as_.list->values();
    ValueList* shared = ValueList::with_room(values.size());
    for (Value& value : values) shared->add(value.share());
    return list(shared);
}

std::span<Value> Value::values() {
    if (kind() == Kind::List) return as_.list->values();
    return {this, is_nothing() ? 0U : 1U};
}

bool Value::has_data(uint32_t type) const {
    if (kind() == Kind::Object) return zav_obj_get_data(as_.object, type);
    return (kind() == Kind::Integer && type == Integer::kType) ||
           (kind() == Kind::Float && type == Float::kType);
}

Object* allocate_scope() {
    Object* scope = new_object(nullptr);
    scope->uses = 1;
    scope->variables.reserve_for_scope();
    return scope;
}

Value allocate(zavkl_obj_t* klass) {
    return Value::of(new_object(as_object(klass)));
}

Result<Value> instantiate(zavkl_obj_t* klass, Arguments arguments) {
    constexpr const char* kContext = kCannotInstantiate;
    if (!klass) return allocate(klass);
    const Found init = lifecycle_of(as_object(klass)).init;
    Value instance = allocate_instance(as_object(klass));
    if (!init.func) return instance;

    static const Name kInit = intern("init");
    Value result;
    if (init.function && init.function->builtin) {
        // Not through run_method: an exception can then be made even when the stack is exhausted.
        ZAV_TRY(run_builtin(*init.function, instance, arguments, result), kContext);
    } else if (Error error = run_method(init, kInit, instance, arguments, result)) {
        // A plug-in's "init" may pass the call on to a superclass that has none.
        if (error->code != static_cast<int32_t>(ZavNoMethodEC)) return error.wrap(kContext);
        error.clear();
    }
    if (result.is_raised()) return carry(std::move(result), kContext);
    initialised(as_object(klass), instance.object());
    return instance;
}

Error init_raised(Value raised) {
    return carry(std::move(raised), kCannotInstantiate);
}

Result<Value> instantiate_fresh(Kind kind) {
    return instantiate(class_of(kind));
}

}  // namespace zav
