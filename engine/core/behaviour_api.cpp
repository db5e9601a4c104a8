// The C API for methods and mix-ins: the same operations for objects, packages and classes.
#include "engine/core/package.hpp"
#include "engine/dispatch/function.hpp"
#include "engine/dispatch/lookup.hpp"
#include "engine/native/border.hpp"
#include "engine/objects/variable.hpp"

using namespace zav;

namespace {

struct NewFunc {
    uint32_t objflags;
    zavkl_obj_t** out;
    zav_parser_t* parser;
    apr_pool_t* pool;

    Creation creation() const { return Creation(out, objflags, parser, pool); }
};

Error add_c_method(Audience audience, zavkl_obj_t* owner, const char* name, const zav_cfuncdef_t& native,
                   uint32_t flags, zavkl_obj_t** out_variable, const NewFunc& request) {
    return request.creation().deliver(add_new_method(audience, as_object(owner), intern(name),
                                                     make_func({.native = native, .flags = flags}),
                                                     "cfunc-method", out_variable));
}

Error add_tree_method(Audience audience, zavkl_obj_t* owner, const char* name, const zav_deffuncdef_t& trees,
                      uint32_t flags, zavkl_obj_t** out_variable, const NewFunc& request) {
    return request.creation().deliver(add_new_method(audience, as_object(owner), intern(name),
                                                     make_script_func(trees.body, trees.formals, flags),
                                                     "def-method", out_variable));
}

Error add_c_accessor(Audience audience, zavkl_obj_t* owner, Accessor accessor, const char* attribute,
                     uint32_t flags, zavkl_obj_t** out_variable, const NewFunc& request) {
    Creation creation = request.creation();
    Value func = ZAV_TRY(add_accessor(audience, as_object(owner), accessor, intern(attribute), out_variable));
    func.as<Func>()->flags = flags;
    return creation.deliver(std::move(func));
}

void remove_method(Table& methods, zavkl_obj_t* owner, const char* name) {
    const Borrowed borrowed(owner);
    if (Entry* entry = find_entry(methods, name)) methods.remove(*entry);
    behaviour_changed(as_object(owner));
}

Entry* own_method(zavkl_obj_t* object, const char* name) {
    Rare* rare = as_object(object)->rare;
    return rare ? find_entry(rare->own.methods, name) : nullptr;
}

}  // namespace

// ---- Objects

zavkl_error_t* zav_obj_add_method(zavkl_obj_t* object, const char* name, zavkl_obj_t* func,
                                  zavkl_obj_t** out_variable, zav_parser_t*) {
    return add_method(Audience::Object, as_object(object), intern(name), as_object(func), out_variable);
}

zavkl_error_t* zav_obj_add_method_cfunc_i(zavkl_obj_t* object, const char* name, zav_cfunc_t fn,
                                          uint32_t line, const char* file, void* cfuncdata,
                                          uint32_t funcflags, uint32_t objflags, zavkl_obj_t** out_func,
                                          zavkl_obj_t** out_variable, zav_parser_t* parser, apr_pool_t* pool,
                                          apr_pool_t*) {
    return add_c_method(Audience::Object, object, name, {fn, cfuncdata, line, file}, funcflags, out_variable,
                        {objflags, out_func, parser, pool});
}

zavkl_error_t* zav_obj_add_method_deffunc(zavkl_obj_t* object, const char* name, zav_ast_t* body,
                                          zav_ast_t* formals, uint32_t funcflags, uint32_t objflags,
                                          zavkl_obj_t** out_func, zav_parser_t* parser, apr_pool_t* pool,
                                          apr_pool_t*) {
    return add_tree_method(Audience::Object, object, name, {body, formals}, funcflags, nullptr,
                           {objflags, out_func, parser, pool});
}

zavkl_error_t* zav_obj_add_reader(zavkl_obj_t* object, const char* attribute, uint32_t funcflags,
                                  uint32_t objflags, zavkl_obj_t** out_func, zavkl_obj_t** out_variable,
                                  zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return add_c_accessor(Audience::Object, object, Accessor::Reader, attribute, funcflags, out_variable,
                          {objflags, out_func, parser, pool});
}

zavkl_error_t* zav_obj_add_writer(zavkl_obj_t* object, const char* attribute, uint32_t funcflags,
                                  uint32_t objflags, zavkl_obj_t** out_func, zavkl_obj_t** out_variable,
                                  zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return add_c_accessor(Audience::Object, object, Accessor::Writer, attribute, funcflags, out_variable,
                          {objflags, out_func, parser, pool});
}

void zav_obj_del_method(zavkl_obj_t* object, const char* name) {
    if (Rare* rare = as_object(object)->rare) remove_method(rare->own.methods, object, name);
}

zavkl_error_t* zav_obj_prepend_package(zavkl_obj_t* object, zavkl_obj_t* mixin) {
    return mix_in(Audience::Object, as_object(object), Position::Prepend, as_object(mixin));
}

zavkl_error_t* zav_obj_append_package(zavkl_obj_t* object, zavkl_obj_t* mixin) {
    return mix_in(Audience::Object, as_object(object), Position::Append, as_object(mixin));
}

zavkl_obj_t* zav_obj_get_methodvar(zavkl_obj_t* handle, const char* name) {
    Object* object = as_object(handle);
    Entry* entry = own_method(object, name);
    return entry ? variable_of(object->rare->own.methods, *entry, object) : nullptr;
}

zavkl_obj_t* zav_obj_get_method(zavkl_obj_t* object, const char* name) {
    Entry* entry = own_method(object, name);
    return entry ? entry->cell.object() : nullptr;
}

zavkl_error_t* zav_obj_walk_objmethods_err(zavkl_obj_t* handle, zav_var_walk_fn visit, void* user) {
    Object* object = as_object(handle);
    const Borrowed borrowed(object);
    return object->rare ? walk_entries(object->rare->own.methods, object, visit, user) : nullptr;
}

zavkl_error_t* zav_obj_add_cfunc_i(zavkl_obj_t* object, const char* name, zav_cfunc_t fn, uint32_t line,
                                   const char* file, void* cfuncdata, uint32_t funcflags, uint32_t objflags,
                                   zavkl_obj_t** out_func, zav_parser_t* parser, apr_pool_t* pool,
                                   apr_pool_t*) {
    constexpr const char* kContext = "Cannot add c-func to object.";
    Creation creation(out_func, objflags, parser, pool);
    Value func = ZAV_TRY(make_func({.native = {fn, cfuncdata, line, file}, .flags = funcflags}), kContext);
    ZAV_TRY(add_variable(as_object(object), intern(name), func.share()), kContext);
    return creation.deliver(std::move(func));
}

zavkl_error_t* zav_obj_add_deffunc(zavkl_obj_t* object, const char* name, zav_ast_t* body, zav_ast_t* formals,
                                   uint32_t funcflags, uint32_t objflags, zavkl_obj_t** out_func,
                                   zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return Creation(out_func, objflags, parser, pool)
        .deliver(bind_function(as_object(object), intern(name), make_script_func(body, formals, funcflags)));
}

// ---- Packages

zavkl_error_t* zav_pkg_add_method(zavkl_obj_t* package, const char* name, zavkl_obj_t* func,
                                  zavkl_obj_t** out_variable, zav_parser_t*) {
    return add_method(Audience::Package, as_object(package), intern(name), as_object(func), out_variable);
}

zavkl_error_t* zav_pkg_add_method_cfunc_i(zavkl_obj_t* package, const char* name, zav_cfunc_t fn,
                                          uint32_t line, const char* file, void* cfuncdata,
                                          uint32_t funcflags, uint32_t objflags, zavkl_obj_t** out_func,
                                          zavkl_obj_t** out_variable, zav_parser_t* parser, apr_pool_t* pool,
                                          apr_pool_t*) {
    return add_c_method(Audience::Package, package, name, {fn, cfuncdata, line, file}, funcflags,
                        out_variable, {objflags, out_func, parser, pool});
}

zavkl_error_t* zav_pkg_add_method_deffunc(zavkl_obj_t* package, const char* name, zav_ast_t* body,
                                          zav_ast_t* formals, uint32_t funcflags, uint32_t objflags,
                                          zavkl_obj_t** out_func, zavkl_obj_t** out_variable,
                                          zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return add_tree_method(Audience::Package, package, name, {body, formals}, funcflags, out_variable,
                           {objflags, out_func, parser, pool});
}

zavkl_error_t* zav_pkg_add_reader(zavkl_obj_t* package, const char* attribute, uint32_t funcflags,
                                  uint32_t objflags, zavkl_obj_t** out_func, zavkl_obj_t** out_variable,
                                  zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return add_c_accessor(Audience::Package, package, Accessor::Reader, attribute, funcflags, out_variable,
                          {objflags, out_func, parser, pool});
}

zavkl_error_t* zav_pkg_add_writer(zavkl_obj_t* package, const char* attribute, uint32_t funcflags,
                                  uint32_t objflags, zavkl_obj_t** out_func, zavkl_obj_t** out_variable,
                                  zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return add_c_accessor(Audience::Package, package, Accessor::Writer, attribute, funcflags, out_variable,
                          {objflags, out_func, parser, pool});
}

void zav_pkg_del_method(zavkl_obj_t* package, const char* name) {
    if (auto* data = data_of<Package>(package)) remove_method(data->lent.methods, package, name);
}

zavkl_error_t* zav_pkg_prepend_package(zavkl_obj_t* package, zavkl_obj_t* mixin) {
    return mix_in(Audience::Package, as_object(package), Position::Prepend, as_object(mixin));
}

zavkl_error_t* zav_pkg_append_package(zavkl_obj_t* package, zavkl_obj_t* mixin) {
    return mix_in(Audience::Package, as_object(package), Position::Append, as_object(mixin));
}

// ---- Classes

zavkl_error_t* zav_class_add_method(zavkl_obj_t* klass, const char* name, zavkl_obj_t* func,
                                    zavkl_obj_t** out_variable, zav_parser_t*) {
    return add_method(Audience::Class, as_object(klass), intern(name), as_object(func), out_variable);
}

zavkl_error_t* zav_class_add_method_cfunc_i(zavkl_obj_t* klass, const char* name, zav_cfunc_t fn,
                                            uint32_t line, const char* file, void* cfuncdata,
                                            uint32_t funcflags, uint32_t objflags, zavkl_obj_t** out_func,
                                            zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return add_c_method(Audience::Class, klass, name, {fn, cfuncdata, line, file}, funcflags, nullptr,
                        {objflags, out_func, parser, pool});
}

zavkl_error_t* zav_class_add_method_deffunc(zavkl_obj_t* klass, const char* name, zav_ast_t* body,
                                            zav_ast_t* formals, uint32_t funcflags, uint32_t objflags,
                                            zavkl_obj_t** out_func, zav_parser_t* parser, apr_pool_t* pool,
                                            apr_pool_t*) {
    return add_tree_method(Audience::Class, klass, name, {body, formals}, funcflags, nullptr,
                           {objflags, out_func, parser, pool});
}

zavkl_error_t* zav_class_add_reader(zavkl_obj_t* klass, const char* attribute, uint32_t funcflags,
                                    uint32_t objflags, zavkl_obj_t** out_func, zavkl_obj_t** out_variable,
                                    zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return add_c_accessor(Audience::Class, klass, Accessor::Reader, attribute, funcflags, out_variable,
                          {objflags, out_func, parser, pool});
}

zavkl_error_t* zav_class_add_writer(zavkl_obj_t* klass, const char* attribute, uint32_t funcflags,
                                    uint32_t objflags, zavkl_obj_t** out_func, zavkl_obj_t** out_variable,
                                    zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return add_c_accessor(Audience::Class, klass, Accessor::Writer, attribute, funcflags, out_variable,
                          {objflags, out_func, parser, pool});
}

void zav_class_del_method(zavkl_obj_t* klass, const char* name) {
    zav_pkg_del_method(klass, name);
}

zavkl_error_t* zav_class_prepend_package(zavkl_obj_t* klass, zavkl_obj_t* mixin) {
    return mix_in(Audience::Class, as_object(klass), Position::Prepend, as_object(mixin));
}

zavkl_error_t* zav_class_append_package(zavkl_obj_t* klass, zavkl_obj_t* mixin) {
    return mix_in(Audience::Class, as_object(klass), Position::Append, as_object(mixin));
}
