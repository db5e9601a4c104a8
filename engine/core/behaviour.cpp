// Giving methods and mix-ins to objects, packages and classes.
//
// The three audiences differ only in which table is meant and in the words of their messages: a class's
// operation is its package's, wrapped in a sentence of its own.
#include <zav/errors.h>

#include <unordered_set>

#include "engine/core/package.hpp"
#include "engine/dispatch/function.hpp"
#include "engine/dispatch/lookup.hpp"
#include "engine/objects/variable.hpp"

namespace zav {
namespace {

const char* table_noun(Audience audience) {
    return audience == Audience::Object ? "object" : "package";
}

Error wrap_for(Audience audience, const char* verb, const char* what, Error error) {
    error = error.wrapf("Cannot %s %s to %s.", verb, what, table_noun(audience));
    return audience == Audience::Class ? error.wrapf("Cannot %s %s to class.", verb, what) : error;
}

Result<Behaviour*> behaviour_for(Audience audience, Object* owner) {
    if (audience != Audience::Object) return &ZAV_TRY(require<Package>(owner))->lent;
    owner->marks |= Object::kOwnLookup;
    owner->plain = Kind::None;
    return &rare_of(owner).own;
}

Error enter(Audience audience, Object* owner, Name name, Object* func, zavkl_obj_t** out_variable) {
    Table& methods = ZAV_TRY(behaviour_for(audience, owner))->methods;
    if (methods.find(name)) {
        return failf(ZavObjectVarEC, "Method '%s' already exists in %s.", name->c_str(),
                     table_noun(audience));
    }
    Entry& entry = methods.add(name, Cell::hold(func));
    if (out_variable) *out_variable = variable_of(methods, entry, owner);
    behaviour_changed(owner);
    return {};
}

// As the forms that create the Func themselves do it: their own sentence comes on top of this.
Error enter_made(Audience audience, Object* owner, Name name, Object* func, zavkl_obj_t** out_variable) {
    return enter(audience, owner, name, func, out_variable)
        .wrapf("Cannot add method to %s.", table_noun(audience));
}

bool contains(Object* package, const Object* wanted) {
    std::vector<Object*> waiting{package};
    std::unordered_set<Object*> seen;
    while (!waiting.empty()) {
        Object* next = waiting.back();
        waiting.pop_back();
        if (next == wanted) return true;
        const Package::Data* data = data_of<Package>(next);
        if (!data || !seen.insert(next).second) continue;
        waiting.insert(waiting.end(), data->lent.prepended.begin(), data->lent.prepended.end());
        waiting.insert(waiting.end(), data->lent.appended.begin(), data->lent.appended.end());
    }
    return false;
}

Error list_package(Audience audience, Object* owner, Position position, Object* package) {
    ZAV_TRY(require<Package>(package));
    Behaviour* behaviour = ZAV_TRY(behaviour_for(audience, owner));
    if (audience != Audience::Object && contains(package, owner)) {
        return fail(ZavInvalidArgumentEC, "A package cannot contain itself.");
    }
    (position == Position::Prepend ? behaviour->prepended : behaviour->appended).push_back(package);
    ++package->uses;
    behaviour_changed(owner);
    return {};
}

}  // namespace

Error add_method(Audience audience, Object* owner, Name name, Object* func, zavkl_obj_t** out_variable) {
    return wrap_for(audience, "add", "method", enter(audience, owner, name, func, out_variable));
}

Result<Value> add_new_method(Audience audience, Object* owner, Name name, Result<Value> func,
                             const char* what, zavkl_obj_t** out_variable) {
    const Error error =
        func.error() ? func.error() : enter_made(audience, owner, name, func.value().object(), out_variable);
    if (error) return wrap_for(audience, "add", what, error);
    return func;
}

Result<Value> add_accessor(Audience audience, Object* owner, Accessor accessor, Name attribute,
                           zavkl_obj_t** out_variable) {
    const bool reads = accessor == Accessor::Reader;
    Result<Value> func = add_new_method(
        audience == Audience::Class ? Audience::Package : audience, owner,
        reads ? reader_name(attribute) : writer_name(attribute),
        make_func({reads ? read_attribute : write_attribute, reinterpret_cast<intptr_t>(attribute)}),
        "cfunc-method", out_variable);
    if (func.error()) return wrap_for(audience, "add", reads ? "reader" : "writer", func.error());
    return func;
}

Error mix_in(Audience audience, Object* owner, Position position, Object* package) {
    return wrap_for(audience, position == Position::Prepend ? "prepend" : "append", "package",
                    list_package(audience, owner, position, package));
}

Result<Value> bind_function(Object* object, Name name, Result<Value> created) {
    constexpr const char* kContext = "Cannot add def-func to object.";
    Value func = ZAV_TRY(created, kContext);
    Entry* entry = object->variables.find(name);
    ZAV_TRY(entry ? assign(*entry, func.share()) : add_variable(object, name, func.share()), kContext);
    return func;
}

void clear_behaviour(Behaviour& behaviour, Object* owner) {
    const bool had_any =
        behaviour.methods.size() > 0 || !behaviour.appended.empty() || !behaviour.prepended.empty();
    behaviour.methods.clear();
    for (Object* package : std::exchange(behaviour.appended, {})) zav_obj_dec_used(package);
    for (Object* package : std::exchange(behaviour.prepended, {})) zav_obj_dec_used(package);
    if (had_any) behaviour_changed(owner);
}

}  // namespace zav
