// Models: objects that calculate themselves again only after one of their parameters has changed.
//
// A parameter is a variable flagged ZAV_VAR_MODEL. The model listens to the variable and to whatever object
// it holds at the moment, and a signal from either marks the model dirty.
#include "engine/core/model.hpp"

#include <zav/model.h>
#include <zavkl/signal.h>

#include <algorithm>

#include "engine/core/package.hpp"
#include "engine/objects/variable.hpp"

namespace zav {
namespace {

// Null when the entry is gone or does not belong to the model.
Entry* model_entry(Table& table, Name name) {
    Entry* entry = table.find(name);
    return entry && (flags_of(*entry) & ZAV_VAR_MODEL) ? entry : nullptr;
}

// The parameter that set_model_params is assigning, which raises a refusal of its value itself.
zavkl_obj_t* parameter_being_set = nullptr;

// Fails only for a value nested too deep to pass on the changes inside it; its own changes still reach the
// model then.
Error watch_value(zavkl_obj_t* parameter, zavkl_obj_t* model) {
    zavkl_obj_t* value = zav_var_get_object(parameter);
    return value ? zavkl_obj_connect(value, ZavObjChanSignal, model, zav_obj_modelobjchan_slot, nullptr)
                 : nullptr;
}

// Parameters that hold the same object share one connection to it.
bool held_by_another_parameter(Object* model, zavkl_obj_t* parameter) {
    Table& variables = model->variables;
    return std::ranges::any_of(variables.names(), [&](Name name) {
        Entry* entry = model_entry(variables, name);
        return entry && variable_of(variables, *entry) != parameter &&
               entry->cell.object() == zav_var_get_object(parameter);
    });
}

Error set_parameter(Object* model, Name name, Value& value) {
    if (Entry* entry = model->variables.find(name)) {
        const Override quiet(parameter_being_set, zav_obj_get_variable(model, name->c_str()));
        ZAV_TRY(assign(*entry, value.share()));
    } else {
        ZAV_TRY(add_variable(model, name, value.share()));
    }

    // Looked up anew, because the old value's "fini" may have removed it.
    if (zavkl_obj_t* parameter = zav_obj_get_variable(model, name->c_str())) {
        zav_var_set_flags(parameter, ZAV_VAR_MODEL);
        ZAV_TRY(
            zavkl_obj_connect(parameter, ZavVarPreChanSignal, model, zav_obj_modelvarprechan_slot, nullptr));
        ZAV_TRY(zavkl_obj_connect(parameter, ZavVarPostChanSignal, model, zav_obj_modelvarpostchan_slot,
                                  nullptr));
        ZAV_TRY(watch_value(parameter, model));
    }
    for (const Accessor accessor : {Accessor::Reader, Accessor::Writer}) {
        zavkl_obj_t* method = nullptr;
        ZAV_TRY(add_accessor(Audience::Object, model, accessor, name, &method));
        zav_var_set_flags(method, ZAV_VAR_MODEL);
    }
    return {};
}

Error set_method(Object* model, Name name, Value& func) {
    zavkl_obj_t* method = zav_obj_get_methodvar(model, name->c_str());
    if (!method) ZAV_TRY(add_method(Audience::Object, model, name, nullptr, &method));
    zav_var_set_flags(method, ZAV_VAR_MODEL);
    return zav_var_assign(method, func.object(), nullptr);
}

Error extend_model(Call& call, Error (*set)(Object* model, Name name, Value& value)) {
    if (call.count() == 0) return fail(ZavNumArgIncorrectEC, "Expecting at least one argument.");
    for (size_t i = 0; i < call.count(); ++i) {
        if (!call.arguments()[i].name)
            return failf(ZavArgTypeIncorrectEC, "Argument %zu must be named.", i + 1);
    }

    Object* model = call.self().object();
    for (Argument& argument : call.arguments()) ZAV_TRY(set(model, argument.name, argument.value));
    model->flags |= ZAV_OBJ_MODEL | ZAV_OBJ_MODEL_DIRTY;
    return call.answer_nil();
}

void remove_model_entries(Table& table) {
    for (const Name name : table.names()) {
        if (Entry* entry = model_entry(table, name)) table.remove(*entry);
    }
}

Error calculate(Value& self) {
    static const Name kCalcModel = intern("calc_model");
    static const Name kCalc = intern("calc");
    Object* model = self.object();
    for (const Name name : model->variables.names()) {
        Entry* entry = model_entry(model->variables, name);
        if (Value value = entry ? entry->cell.get() : Value(); !value.is_nothing())
            ZAV_TRY(apply(value, kCalcModel));
    }
    if (zav_obj_test_clear_flags(model, ZAV_OBJ_MODEL_DIRTY)) ZAV_TRY(apply(self, kCalc));
    return {};
}

}  // namespace

Error set_model_params(Call& call) {
    return extend_model(call, set_parameter);
}

Error set_model_methods(Call& call) {
    return extend_model(call, set_method);
}

Error del_model(Call& call) {
    Object* model = call.self().object();
    remove_model_entries(model->variables);
    if (model->rare) remove_model_entries(model->rare->own.methods);
    model->flags &= ~ZAV_OBJ_MODEL;
    return call.answer_nil();
}

Error calc_model(Call& call) {
    if (call.self().object()->flags & ZAV_OBJ_MODEL)
        ZAV_TRY(calculate(call.self()), "Cannot calculate model.");
    return call.answer_nil();
}

}  // namespace zav

using namespace zav;

void zav_obj_modelvarprechan_slot(zavkl_obj_t* parameter, int32_t, void* destination, void*, void*) {
    auto* model = static_cast<zavkl_obj_t*>(destination);
    zavkl_obj_t* value = zav_var_get_object(parameter);
    if (!value || held_by_another_parameter(as_object(model), parameter)) return;
    zavkl_obj_disconnect(value, ZavObjChanSignal, model, zav_obj_modelobjchan_slot);
}

void zav_obj_modelvarpostchan_slot(zavkl_obj_t* parameter, int32_t, void* destination, void*, void*) {
    auto* model = static_cast<zavkl_obj_t*>(destination);
    if (Error refused = watch_value(parameter, model)) {
        // An assignment through the writer has nobody to fail to.
        if (parameter == parameter_being_set) {
            refused.clear();
        } else {
            report(refused);
        }
    }
    zav_obj_set_flags(model, ZAV_OBJ_MODEL_DIRTY);
}

void zav_obj_modelobjchan_slot(zavkl_obj_t*, int32_t, void* model, void*, void*) {
    zav_obj_set_flags(static_cast<zavkl_obj_t*>(model), ZAV_OBJ_MODEL_DIRTY);
}
