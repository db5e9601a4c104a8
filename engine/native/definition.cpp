// Turning the tables of built-in classes into classes, packages and Func objects.
#include "engine/core/package.hpp"
#include "engine/native/call.hpp"
#include "engine/objects/variable.hpp"

namespace zav {
namespace {

Result<Value> func_for(const Method& method) {
    return make_func({.builtin = method.builtin, .variant = method.variant, .flags = method.flags});
}

// Stops at the first method that fails; the ones before it stay added.
Error add_all(Audience audience, zavkl_obj_t* owner, Methods methods) {
    for (const Method& method : methods) {
        ZAV_TRY(add_new_method(audience, as_object(owner), intern(method.name), func_for(method),
                               "cfunc-method"));
    }
    return {};
}

// An exported variable names it, so it stays until the heap stops, whatever scripts do to its name.
Error keep_in(zavkl_obj_t** out, Result<Value> created) {
    Value value = ZAV_TRY(created);
    // The pin is taken while the local Value still holds the object, so the pointer in *out stays
    // good after the Value ends. If creation failed, *out is not written.
    pin(value.object());
    *out = value.object();
    return {};
}

}  // namespace

Error register_type(uint32_t type, const char* name) {
    return zav_objdtyp_register(&type, name);
}

Error define_class(zavkl_obj_t** out, const char* name, zavkl_obj_t* superclass, Methods methods,
                   zavkl_obj_t* scope) {
    // keep_in has to run first, because add_all reads the class from *out. If a method then fails,
    // the class is already pinned and stored.
    ZAV_TRY(keep_in(out, new_class(name, superclass, scope)));
    return add_all(Audience::Class, *out, methods);
}

Error define_package(zavkl_obj_t** out, const char* name) {
    return keep_in(out, new_package(name, nullptr));
}

Error add_methods(zavkl_obj_t* package, Methods methods) {
    // The object's own data decides: with Class data the methods are for instances, otherwise they
    // belong to a package.
    return add_all(data_of<Class>(package) ? Audience::Class : Audience::Package, package, methods);
}

Error add_own_methods(zavkl_obj_t* object, Methods methods) {
    return add_all(Audience::Object, object, methods);
}

Error add_functions(zavkl_obj_t* object, Methods functions) {
    constexpr const char* kContext = "Cannot add c-func to object.";
    for (const Method& function : functions) {
        ZAV_TRY(add_variable(as_object(object), intern(function.name), ZAV_TRY(func_for(function), kContext)),
                kContext);
    }
    return {};
}

Error add_constant(zavkl_obj_t* object, const char* name, Result<Value> value) {
    Value constant = ZAV_TRY(value);
    // The flag is set while constant still holds the object, as the move into add_variable gives
    // it away.
    constant.object()->flags |= ZAV_OBJ_KEEP;
    ZAV_TRY(add_variable(as_object(object), intern(name), std::move(constant)));
    // The variable is looked up by name only after it was added, since its flags live on the
    // variable and not on the value.
    zav_var_set_flags(zav_obj_get_variable(object, name), ZAV_VAR_READONLY);
    return {};
}

}  // namespace zav
