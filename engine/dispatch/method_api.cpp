// The C API for applying methods and walking the lookup order.
#include <zav/method.h>

#include "engine/dispatch/function.hpp"
#include "engine/dispatch/lookup.hpp"
#include "engine/native/border.hpp"

using namespace zav;

namespace {

// Callbacks may run scripts, so the tables' owners are pinned for the whole walk.
template <typename Visit>
Error walk_levels(const std::vector<Level>& order, zav_mwalk_t* walk, Visit visit) {
    std::vector<Borrowed> owners;
    // The order was computed before the walk, so packages that a callback mixes in are not
    // visited.
    for (const Level& level : order) owners.emplace_back(level.owner);

    for (const Level& level : order) {
        // Lets the callback see the class each level is searched for. A level without one, such as
        // an object's own table, leaves the caller's class in place.
        const Override current(walk->current_class, level.klass ? level.klass : walk->current_class);
        // An error from the callback ends the walk and is returned; a visit that gives true ends
        // it without one.
        if (ZAV_TRY(visit(level))) break;
    }
    return {};
}

Error walk_named(const std::vector<Level>& order, zav_mwalk_t* walk) {
    const Name name = intern(walk->name);
    return walk_levels(order, walk, [&](const Level& level) -> Result<bool> {
        if (Object* func = find_in(level, name).func) ZAV_TRY(walk->callback(func, walk));
        // The walk does not count by itself: the callback has to raise `executed`, as
        // zav_obj_method_exec does. With `all` unset and the name on three levels, a callback that
        // counts runs once, and one that does not runs three times.
        return walk->executed > 0 && !walk->all;
    });
}

Error walk_each(const std::vector<Level>& order, zav_mwalk_t* walk) {
    return walk_levels(order, walk, [&](const Level& level) -> Result<bool> {
        for (const Name name : level.methods->names()) {
            // An earlier callback may have removed the method.
            if (!level.methods->find(name)) continue;
            // Set for each method, because the callback reads the name from the walk. A name on
            // two levels is reported twice, and neither `executed` nor `all` ends this walk.
            walk->name = name->c_str();
            ZAV_TRY(walk->callback(find_in(level, name).func, walk));
        }
        return false;
    });
}

}  // namespace

zavkl_error_t* zav_obj_walk_methods(zavkl_obj_t* object, zav_mwalk_t* walk) {
    // With `with_class` unset, only the own tables of the object and its superclasses are walked.
    return walk_named(lookup_order(as_object(object), walk->with_class), walk);
}

zavkl_error_t* zav_class_walk_methods(zavkl_obj_t* klass, zav_mwalk_t* walk) {
    return walk_named(instance_lookup_order(as_object(klass)), walk);
}

zavkl_error_t* zav_pkg_walk_methods(zavkl_obj_t* package, zav_mwalk_t* walk) {
    return walk_named(package_lookup_order(as_object(package), nullptr), walk);
}

zavkl_error_t* zav_obj_walk_methods_each(zavkl_obj_t* object, zav_mwalk_t* walk) {
    return walk_each(lookup_order(as_object(object), walk->with_class), walk);
}

zavkl_error_t* zav_class_walk_methods_each(zavkl_obj_t* klass, zav_mwalk_t* walk) {
    return walk_each(instance_lookup_order(as_object(klass)), walk);
}

zavkl_error_t* zav_pkg_walk_methods_each(zavkl_obj_t* package, zav_mwalk_t* walk) {
    return walk_each(package_lookup_order(as_object(package), nullptr), walk);
}

zavkl_error_t* zav_obj_method_exec(zavkl_obj_t* func, zav_mwalk_t* walk) {
    // Takes the class that the walk has set for this level, so a super call inside the method
    // continues above it.
    const Found method{as_object(func), func ? data_of<Func>(func) : nullptr, as_object(walk->current_class)};
    const Error error =
        call_from_c(walk->self, walk->arguments, walk->result, walk->parser, walk->pool,
                    [&](Value& self, Arguments arguments, Value& result) {
                        return run_method(method, intern(walk->name), self, arguments, result);
                    });
    // Counts a failed run too, and only after it has ended.
    ++walk->executed;
    return error;
}

zavkl_error_t* zav_obj_method_apply(zavkl_obj_t* self, zav_ast_t* arguments, const char* name,
                                    zav_ast_t** result, zav_parser_t* parser, apr_pool_t* pool) {
    return call_from_c(self, arguments, result, parser, pool,
                       [&](Value& receiver, Arguments values, Value& out) {
                           return send(receiver, intern(name), values, out);
                       });
}

zavkl_error_t* zav_obj_method_apply_super(zavkl_obj_t* self, zav_ast_t* arguments, const char* name,
                                          zav_ast_t** result, zav_parser_t* parser, apr_pool_t* pool) {
    return call_from_c(self, arguments, result, parser, pool,
                       [&](Value& receiver, Arguments values, Value& out) {
                           // No class is passed: send_to_super takes it from the running parser,
                           // or from the receiver if there is none.
                           return send_to_super(receiver, intern(name), values, out);
                       });
}

zavkl_error_t* zav_obj_method_apply_all(zavkl_obj_t* self, zav_ast_t* arguments, const char* name,
                                        zav_ast_t** result, zav_parser_t* parser, apr_pool_t* pool) {
    // The values follow the field order of zav_mwalk_t, so both have to change together. Each
    // method that runs is handed the same `result`.
    zav_mwalk_t walk{1, 0, 1, name, self, arguments, result, nullptr, parser, pool, zav_obj_method_exec};
    // Keeps the receiver for the whole walk, since a method may drop other references to it and
    // the error below still needs it.
    Borrowed receiver(self);
    ZAV_TRY(zav_obj_walk_methods(self, &walk));
    // Having run no method is the only failure added here. If the object and its class both define
    // the name, `executed` is 2 and the call succeeds.
    return walk.executed > 0 ? nullptr : no_method(receiver.value(), intern(name));
}
