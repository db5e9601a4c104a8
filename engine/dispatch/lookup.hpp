// Finding methods. The order is written once, in lookup.cpp; everything else is a cache in front of it.
#pragma once

#include <array>
#include <initializer_list>

#include "engine/objects/value.hpp"

namespace zav {

// One method table on a receiver's lookup order.
struct Level {
    Table* methods;
    Object* owner;  // whose table it is
    Object* klass;  // the class on whose behalf it is searched, or null
};

// The tables in the order they are searched: for a receiver, for the instances of a class, and for those
// who mix a package in.
std::vector<Level> lookup_order(Object* receiver, bool with_class = true);
std::vector<Level> instance_lookup_order(Object* klass);
std::vector<Level> package_lookup_order(Object* package, Object* klass);

// The method of that name in one table; `func` is null when there is none.
Found find_in(const Level& level, Name name);

// Receivers with equal keys have the same methods: the key is the class, or the object itself (marked by
// the lowest bit) when it has methods of its own.
using LookupKey = uintptr_t;

inline LookupKey instance_key(const zavkl_obj_t* klass) {
    return reinterpret_cast<LookupKey>(klass);
}

inline LookupKey key_of(const Object* receiver) {
    return receiver->marks & Object::kOwnLookup ? reinterpret_cast<LookupKey>(receiver) | 1
                                                : instance_key(receiver->klass);
}

inline LookupKey key_of(Value& receiver) {
    if (receiver.kind() == Kind::Integer) return instance_key(ZavIntegerClass);
    if (receiver.kind() == Kind::Float) return instance_key(ZavFloatClass);
    return key_of(receiver.object());
}

Found find_method(LookupKey key, Name name);

// Where a call site remembers what it found for the last few kinds of receiver: a loop over shapes of
// several classes sends one message to each in turn. An entry changes only when a lookup misses, so a
// Found that a caller holds stays what it was until the site next meets a new kind.
class MethodCache {
public:
    const Found& find(LookupKey key, Name name) {
        if (key == entries_[0].key && epoch_ == runtime.epoch) [[likely]] {
            return entries_[0].found;
        }
        return find_further(key, name);
    }

private:
    struct Entry {
        LookupKey key = 0;
        Found found;
    };
    static constexpr size_t kKinds = 4;  // find_further() names each entry after the first

    // The other entries, for a site that takes turns among kinds: a few comparisons, apart from the lookup
    // of a miss, so that a hit saves no registers for it.
    [[gnu::noinline]] const Found& find_further(LookupKey key, Name name) {
        if (epoch_ == runtime.epoch) {
            if (key == entries_[1].key) return entries_[1].found;
            if (key == entries_[2].key) return entries_[2].found;
            if (key == entries_[3].key) return entries_[3].found;
        }
        return learn(key, name);
    }
    const Found& learn(LookupKey key, Name name);

    std::array<Entry, kKinds> entries_{};
    uint64_t epoch_ = 0;
    uint8_t next_ = 0;  // the entry that the next miss fills
};

// ZavNoMethodEC for this receiver.
Error no_method(Value& receiver, Name name);

// Runs the method of the class above the one whose method is running.
Error send_to_super(Value& self, Name method, Arguments arguments, Value& result);

// The same for a built-in, which has to name its own class: the parser is not told that it is running.
Error send_above(Object* klass, Value& self, Name method, Arguments arguments, Value& result);

const Rare::Lifecycle& refresh_lifecycle(Object* klass);

// Inline everywhere: every death that could go unobserved asks it.
[[gnu::always_inline]] inline const Rare::Lifecycle& lifecycle_of(Object* klass) {
    if (klass->rare && klass->rare->instances.epoch == runtime.epoch) [[likely]] {
        return klass->rare->instances;
    }
    return refresh_lifecycle(klass);
}

// Whether deleting the object would run a "fini" that is not built in.
bool has_foreign_fini(Object* object);

// To be called after every change to the methods, packages or superclass of `owner`.
void behaviour_changed(Object* owner);

// The evaluator's shortcuts last while these methods of the class's instances resolve as they do now, and
// the instances have no "fini" but the built-in ones.
void watch_methods(zavkl_obj_t* klass, std::initializer_list<const char*> names);
void review_shortcuts();
void stop_watching_methods();

}  // namespace zav
