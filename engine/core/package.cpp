// The classes Package and Class, and the superclass link.
#include "engine/core/package.hpp"

#include <zavkl/str.h>

#include "engine/dispatch/lookup.hpp"
#include "engine/native/call.hpp"
#include "engine/objects/variable.hpp"

namespace zav {
namespace {

Error attach_package_data(Object* object) {
    ZAV_TRY(attach<Package>(object))->owner = object;
    return {};
}

Error attach_class_data(Object* object) {
    ZAV_TRY(attach_package_data(object));
    ZAV_TRY(attach<Class>(object));
    object->marks |= Object::kOwnLookup;  // it inherits the methods that its superclass has for itself
    return {};
}

std::string name_or_default(const char* name, const char* prefix, Object* object) {
    return name ? name : prefix + std::string(AddressName(object).text);
}

Error package_init(Call& call) {
    return attach_package_data(call.self().object());
}

Error class_init(Call& call) {
    return attach_class_data(call.self().object());
}

template <typename T>
Error name_to_s(Call& call) {
    return call.answer_text(ZAV_TRY(call.receiver<T>())->name);
}

Error superclass(Call& call) {
    ZAV_TRY(call.receiver<Class>());
    Object* found = superclass_of(call.self().object());
    return found ? call.answer(Value::of(found)) : call.answer_nil();
}

constexpr Method kPackageMethods[] = {
    {"init", package_init, kLifecycle},
    {"fini", fini<Package>, kLifecycle},
    {"to_s", name_to_s<Package>},
};

constexpr Method kClassMethods[] = {
    {"init", class_init, kLifecycle},
    {"fini", fini<Class>, kLifecycle},
    {"to_s", name_to_s<Class>},
    {"superclass", superclass},
    {"new", new_instance},
};

// The core classes are made before their "init" methods exist, so both of these attach what is missing.

Result<Value> create_package(const char* name) {
    Value package = ZAV_TRY(instantiate(ZavPackageClass));
    if (!package.as<Package>()) ZAV_TRY(attach_package_data(package.object()), "Cannot create package.");
    package.as<Package>()->name = name_or_default(name, "package", package.object());
    return package;
}

Result<Value> create_class(const char* name) {
    Value klass = ZAV_TRY(instantiate(ZavMainClass));
    if (!klass.as<Class>()) ZAV_TRY(attach_class_data(klass.object()), "Cannot create class.");
    klass.as<Class>()->name = name_or_default(name, "class", klass.object());
    return klass;
}

Error bind_in(zavkl_obj_t* scope, const std::string& name, Value& value) {
    return add_variable(as_object(scope ? scope : ZavMainObject), intern(name), value.share());
}

}  // namespace

Error new_instance(Call& call) {
    ZAV_TRY(call.receiver<Class>());
    return call.answer(instantiate(call.self().object(), call.arguments()));
}

void Package::Data::reset() {
    clear_behaviour(lent, owner);
}

Object* superclass_of(Object* klass) {
    const Class::Data* data = data_of<Class>(klass);
    return data ? living(data->superclass) : nullptr;
}

bool descends_from(zavkl_obj_t* klass, const zavkl_obj_t* ancestor) {
    for (Object* step = living(as_object(klass)); step; step = superclass_of(step)) {
        if (step == ancestor) return true;
    }
    return false;
}

Result<Value> new_package(const char* name, zavkl_obj_t* scope) {
    constexpr const char* kContext = "Cannot define package.";
    Value package = ZAV_TRY(create_package(name), kContext);
    ZAV_TRY(bind_in(scope, package.as<Package>()->name, package), kContext);
    return package;
}

Result<Value> new_class(const char* name, zavkl_obj_t* superclass, zavkl_obj_t* scope) {
    constexpr const char* kContext = "Cannot define class.";
    Value klass = ZAV_TRY(create_class(name), kContext);
    ZAV_TRY(zav_class_set_super(klass.object(), superclass), kContext);
    ZAV_TRY(bind_in(scope, klass.as<Class>()->name, klass), kContext);
    return klass;
}

}  // namespace zav

using namespace zav;

zavkl_error_t* zav_pkg_engine_init(apr_pool_t*) {
    constexpr const char* kContext = "Cannot initialize Package class.";
    ZAV_TRY(register_type(Package::kType, "package"), kContext);
    return add_methods(ZavPackageClass, kPackageMethods).wrap(kContext);
}

zavkl_error_t* zav_pkg_create(zavkl_obj_t** out, const char* name, zav_parser_t* parser, apr_pool_t* pool,
                              apr_pool_t*) {
    return Creation(out, 0, parser, pool).deliver(create_package(name));
}

zavkl_error_t* zav_pkg_define(zavkl_obj_t** out, const char* name, zavkl_obj_t* scope, zav_parser_t* parser,
                              apr_pool_t* pool, apr_pool_t*) {
    return Creation(out, 0, parser, pool).deliver(new_package(name, scope));
}

const char* zav_pkg_get_name(zavkl_obj_t* package) {
    const Package::Data* data = data_of<Package>(package);
    return data && !data->name.empty() ? data->name.c_str() : nullptr;
}

zavkl_error_t* zav_class_engine_init(apr_pool_t*) {
    constexpr const char* kContext = "Cannot initialize Class class.";
    ZAV_TRY(register_type(Class::kType, "class"), kContext);
    return add_methods(ZavMainClass, kClassMethods).wrap(kContext);
}

zavkl_error_t* zav_class_create(zavkl_obj_t** out, const char* name, zav_parser_t* parser, apr_pool_t* pool,
                                apr_pool_t*) {
    return Creation(out, 0, parser, pool).deliver(create_class(name));
}

zavkl_error_t* zav_class_define(zavkl_obj_t** out, const char* name, zavkl_obj_t* superclass,
                                zavkl_obj_t* scope, zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return Creation(out, 0, parser, pool).deliver(new_class(name, superclass, scope));
}

const char* zav_class_get_name(zavkl_obj_t* klass) {
    const Class::Data* data = data_of<Class>(klass);
    return data && !data->name.empty() ? data->name.c_str() : nullptr;
}

zavkl_error_t* zav_class_set_super(zavkl_obj_t* klass, zavkl_obj_t* superclass) {
    constexpr const char* kContext = "Cannot set superclass for class.";
    Class::Data* data = ZAV_TRY(require<Class>(klass), kContext);
    if (superclass) ZAV_TRY(require<Class>(superclass), kContext);
    if (data->superclass == superclass) return nullptr;
    if (descends_from(superclass, klass)) {
        return fail(ZavInvalidArgumentEC, "A class cannot be its own ancestor.").wrap(kContext);
    }

    if (superclass) zav_obj_inc_used(superclass);
    if (Object* old = std::exchange(data->superclass, as_object(superclass))) zav_obj_dec_used(old);
    behaviour_changed(as_object(klass));
    return nullptr;
}

zavkl_obj_t* zav_class_get_super(zavkl_obj_t* klass) {
    return superclass_of(as_object(klass));
}

zavkl_error_t* zav_class_new_instance(zavkl_obj_t* klass, zavkl_obj_t** out, zav_ast_t* arguments,
                                      zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    Creation creation(out, 0, parser, pool);
    return creation.deliver(instantiate(klass, BorrowedArguments(arguments).get()));
}
