// Making objects. Whatever is made here is a temporary of the current line.
#pragma once

#include "engine/objects/heap.hpp"

namespace zav {

// An object on which no "init" has run; the class may be null.
Value allocate(zavkl_obj_t* klass);

// Allocates and runs "init".
Result<Value> instantiate(zavkl_obj_t* klass, Arguments arguments = {});

// What instantiate() fails with when a script's "init" raised the exception.
Error init_raised(Value raised);

// An instance of a class that has `rare`, with room for as many variables as "init" gave the last one.
inline Value allocate_instance(Object* klass) {
    return Value::of(new_object(klass, klass->rare->instance_variables));
}

// To be called when "init" has run: the class's next instances are made with room for as many variables.
inline void initialised(Object* klass, Object* instance) {
    klass->rare->instance_variables = instance->variables.size();
}

// A new object of a built-in class, with empty data. T's "init" must be among the watched methods: while
// the shortcuts hold it is known to do no more than attach the data, and is not called.
template <typename T>
Result<Value> make_empty() {
    if (!runtime.shortcuts) return instantiate(T::klass());
    Object* object = new_object(as_object(T::klass()));
    attach_to_new<T>(object);
    return Value::of(object);
}

// A new instance of `klass`, which is T's class or descends from it, with the given data.
template <typename T>
Result<Value> make_instance(zavkl_obj_t* klass, typename T::Data data) {
    Value instance = ZAV_TRY(instantiate(klass));
    *ZAV_TRY(require<T>(instance.object())) = std::move(data);
    return instance;
}

// A new object of a built-in class.
template <typename T>
Result<Value> make(typename T::Data data) {
    if constexpr (std::is_same_v<T, Integer> || std::is_same_v<T, Float>) {
        if (runtime.shortcuts) [[likely]] {
            return Value::unboxed(Glimpse::of(data));
        }
    }
    return make_instance<T>(T::klass(), std::move(data));
}

// A new nil, false or true, as a literal gives it: unboxed while the shortcuts hold, as the class's "init" is
// then the built-in one and a box made later is as new.
Result<Value> instantiate_fresh(Kind kind);
inline Result<Value> fresh(Kind kind) {
    if (runtime.shortcuts) [[likely]] {
        return Value::unboxed({kind});
    }
    return instantiate_fresh(kind);
}

}  // namespace zav
