// The lookup order, the cache of its results, and the guard of the evaluator's shortcuts.
#include "engine/dispatch/lookup.hpp"

#include <zav/config.h>
#include <zav/errors.h>

#include <algorithm>
#include <array>

#include "engine/core/package.hpp"
#include "engine/dispatch/function.hpp"

namespace zav {
namespace {

// Appends the prepended packages, the table itself and the appended packages, each package expanded the
// same way. It keeps its own stack, because scripts decide how deep packages nest.
void append_levels(std::vector<Level>& order, Behaviour& behaviour, Object* owner, Object* klass) {
    // A step is taken up twice: first to push its packages around it, then, expanded, to add its
    // own table.
    struct Step {
        Behaviour* behaviour;
        Object* owner;
        bool expanded;
    };
    std::vector<Step> steps{{&behaviour, owner, false}};
    const auto push_packages = [&](const std::vector<Object*>& packages) {
        for (Object* package : packages) {
            if (auto* data = data_of<Package>(package)) steps.push_back({&data->lent, package, false});
        }
    };

    while (!steps.empty()) {
        // Copied, because the pushes below may reallocate the vector.
        const Step step = steps.back();
        steps.pop_back();
        if (step.expanded) {
            // A package's level carries the class being expanded, not the package itself.
            order.push_back({&step.behaviour->methods, step.owner, klass});
            continue;
        }
        // Pushed in reverse, because the last step pushed is the next one taken. With prepended
        // packages A, B and appended ones C, D the order becomes B, A, the table itself, D, C: in
        // either list the package that stands last is searched first.
        push_packages(step.behaviour->appended);
        steps.push_back({step.behaviour, step.owner, true});
        push_packages(step.behaviour->prepended);
    }
}

void append_instance_levels(std::vector<Level>& order, Object* klass) {
    for (klass = living(klass); klass; klass = superclass_of(klass)) {
        if (auto* package = data_of<Package>(klass)) append_levels(order, package->lent, klass, klass);
    }
}

Found find_first(const std::vector<Level>& order, Name name) {
    for (const Level& level : order) {
        if (const Found found = find_in(level, name); found.func) return found;
    }
    return {};
}

bool holds_foreign_fini(const std::vector<Level>& order) {
    static const Name kFini = intern("fini");
    // Asks the levels one by one instead of taking the first match, so a script's "fini" counts
    // even where a built-in one hides it. A built-in without ZAV_FUNC_LIFECYCLE counts as foreign
    // too.
    return std::ranges::any_of(order, [](const Level& level) {
        const Found fini = find_in(level, kFini);
        return fini.function && !(fini.function->builtin && (fini.function->flags & ZAV_FUNC_LIFECYCLE));
    });
}

// The caches hold plain pointers; the mark makes the object's death raise the epoch.
Found remember(const Found& found) {
    // A lookup that found nothing is cached as well, so a method added later is seen only once the
    // epoch has risen.
    if (found.func) found.func->marks |= Object::kCached;
    if (found.klass) found.klass->marks |= Object::kCached;
    return found;
}

struct CacheLine {
    LookupKey key;
    Name name;
    uint64_t epoch;
    Found found;
};
std::array<CacheLine, 512> cache;

// ---- The guard of the shortcuts

struct Watched {
    Object* klass;
    std::vector<std::pair<Name, Object*>> methods;  // pinned until the heap stops
};
std::vector<Watched> watched;

bool is_untouched(const Watched& watch) {
    const std::vector<Level> order = instance_lookup_order(watch.klass);
    // Marks the owners anew at each review, since a change may have brought another package or
    // superclass into the order. This comes before the checks, so a class that fails them is still
    // reviewed when it changes back.
    for (const Level& level : order) level.owner->marks |= Object::kWatched;
    return !holds_foreign_fini(order) && std::ranges::all_of(watch.methods, [&](const auto& method) {
        // Compares the Func itself: an equal method defined again counts as a change, and putting
        // the old Func back undoes it. A name that had no method must still have none.
        return find_first(order, method.first).func == method.second;
    });
}

}  // namespace

std::vector<Level> lookup_order(Object* receiver, bool with_class) {
    std::vector<Level> order;
    // Goes up the superclasses, so a class also answers to its superclasses' own methods. These
    // levels carry no class.
    for (Object* object = receiver; object; object = superclass_of(object)) {
        if (object->rare) append_levels(order, object->rare->own, object, nullptr);
    }
    if (with_class) append_instance_levels(order, receiver->klass);
    return order;
}

std::vector<Level> instance_lookup_order(Object* klass) {
    std::vector<Level> order;
    append_instance_levels(order, klass);
    return order;
}

std::vector<Level> package_lookup_order(Object* package, Object* klass) {
    std::vector<Level> order;
    if (auto* data = data_of<Package>(package)) append_levels(order, data->lent, package, klass);
    return order;
}

Found find_in(const Level& level, Name name) {
    Entry* entry = level.methods->find(name);
    Object* func = entry ? entry->cell.object() : nullptr;
    // `func` can be set while `function` is null, when the entry holds an object that is not a
    // Func.
    return func ? Found{func, data_of<Func>(func), level.klass} : Found{};
}

Found find_method(LookupKey key, Name name) {
    CacheLine& line = cache[((key >> 7) ^ key ^ (reinterpret_cast<uintptr_t>(name) >> 3)) % cache.size()];
    if (line.key == key && line.name == name && line.epoch == runtime.epoch) return line.found;

    auto* object = reinterpret_cast<Object*>(key & ~LookupKey{1});
    // Needed even if nothing is found: the key is this object's address, and a later object at the
    // same address would match the line.
    if (object) object->marks |= Object::kCached;
    const Found found = find_first(key & 1 ? lookup_order(object) : instance_lookup_order(object), name);
    line = {key, name, runtime.epoch, remember(found)};
    return found;
}

const Found& MethodCache::learn(LookupKey key, Name name) {
    if (epoch_ != runtime.epoch) {
        entries_ = {};
        epoch_ = runtime.epoch;
        next_ = 0;
    }
    for (const Entry& entry : entries_) {
        // The name is not compared, so one MethodCache must serve a single name.
        if (entry.key == key) return entry.found;
    }
    Entry& entry = entries_[next_];
    // Entries are replaced in turn: with four kinds stored, a fifth takes the place of the first.
    next_ = (next_ + 1) % kKinds;
    entry = {key, find_method(key, name)};
    return entry.found;
}

Error no_method(Value& receiver, Name name) {
    Object* object = receiver.object();
    return failf(ZavNoMethodEC, "Cannot find method '%s' for obj #%lld from class '%s'", name->c_str(),
                 static_cast<long long>(zav_obj_id(object)), class_name_of(object));
}

Error send(Value& self, Name method, Arguments arguments, Value& result) {
    const Found found = find_method(key_of(self), method);
    if (!found.func) return no_method(self, method);
    return run_method(found, method, self, arguments, result);
}

Error send_to_super(Value& self, Name method, Arguments arguments, Value& result) {
    // Starts from the class whose method is running, not the receiver's. With C under B under A, a
    // method of B called on a C must go on to A; starting from C would find B's again.
    Object* klass = runtime.parser ? as_object(runtime.parser->current_class) : nullptr;
    return send_above(klass ? klass : living(self.object()->klass), self, method, arguments, result);
}

Error send_above(Object* klass, Value& self, Name method, Arguments arguments, Value& result) {
    constexpr const char* kContext = "Cannot apply super-method to object.";
    if (!klass) return fail(ZavScopeEC, "Class is not defined.").wrap(kContext);
    Object* superclass = superclass_of(klass);
    if (!superclass) return fail(ZavScopeEC, "Super-class is not defined.").wrap(kContext);

    const Found found = find_method(instance_key(superclass), method);
    // An error from the method gets the context too, while the one below for a missing method goes
    // without it.
    if (found.func) return run_method(found, method, self, arguments, result).wrap(kContext);
    return failf(ZavNoMethodEC, "Cannot find super-method '%s' for obj #%lld from class '%s'",
                 method->c_str(), static_cast<long long>(zav_obj_id(self.object())),
                 class_name_of(self.object()));
}

const Rare::Lifecycle& refresh_lifecycle(Object* klass) {
    static const Name kInit = intern("init");
    const std::vector<Level> order = instance_lookup_order(klass);
    klass->marks |= Object::kCached;
    // One walk of the order answers both questions, and the answers hold until the epoch moves.
    return rare_of(klass).instances = {runtime.epoch, remember(find_first(order, kInit)),
                                       holds_foreign_fini(order)};
}

bool has_foreign_fini(Object* object) {
    // The class's stored answer leaves out the object's own tables, so such an object has its full
    // order walked each time.
    if (object->marks & Object::kOwnLookup) return holds_foreign_fini(lookup_order(object));
    return living(object->klass) && lifecycle_of(object->klass).foreign_fini;
}

void behaviour_changed(Object* owner) {
    ++runtime.epoch;
    // The marks outlive stop_watching_methods(). Without the test for an empty list, a later
    // change would start a review with nothing to check, which could turn the shortcuts on again.
    if ((owner->marks & Object::kWatched) && !watched.empty()) review_shortcuts();
}

void watch_methods(zavkl_obj_t* klass, std::initializer_list<const char*> names) {
    Watched& watch = watched.emplace_back(Watched{as_object(klass)});
    for (const char* text : names) {
        const Name name = intern(text);
        Object* func = find_method(instance_key(klass), name).func;
        // Keeps the address from being reused, as a new Func there would pass for the old one.
        if (func) pin(func);
        watch.methods.emplace_back(name, func);
    }
}

void review_shortcuts() {
    const bool traced = ZavDebugParser || ZavDebugVardel || ZavDebugObjdel;
    // While tracing is on, no class is checked and no owner marked, so switching it off takes
    // effect only at the next call of this. The same call is needed after watch_methods(), which
    // sets no marks itself.
    runtime.shortcuts = kShortcutsBuilt && !traced && std::ranges::all_of(watched, is_untouched);
}

void stop_watching_methods() {
    watched.clear();
    runtime.shortcuts = false;
}

}  // namespace zav
