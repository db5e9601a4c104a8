// Running the three kinds of function.
#include "engine/dispatch/function.hpp"

#include <zav/config.h>
#include <zavkl/str.h>

#include <algorithm>
#include <unordered_set>

#include "engine/dispatch/activation.hpp"
#include "engine/native/call.hpp"
#include "engine/objects/variable.hpp"

namespace zav {
namespace {

constexpr const char* kCannotExecute = "Cannot execute function.";

[[gnu::noinline]] Error run_c_function(const Found& callee, const char* name, Value& self,
                                       Arguments arguments, Value& result) {
    const Value func = Value::of(callee.func);  // its pool may hold the function's data
    const zav_cfuncdef_t native = callee.function->native;
    if (!native.fn) return wrong_type().wrap(kCannotExecute);

    zav_parser_t* parser = runtime.parser;
    ScratchPool pool;
    zav_ast_t* node = nullptr;
    const auto call = [&] {
        return native.fn(self.object(), to_argument_chain(arguments, pool.get()), &node, native.cfuncdata,
                         parser, pool.get());
    };
    if (parser) {
        const Override receiver(parser->self, self.object());
        const Override function_name(parser->func_name, name);
        ZAV_TRY(call());
    } else {
        ZAV_TRY(call());
    }
    result = ZAV_TRY(from_result_node(node));
    return {};
}

// Binds plain positional arguments for the first normal formals, as native code passes them, straight into
// their variables, and the defaults of the formals behind them, as the general rules would. False, with
// nothing done, for any other call. Rarer than a call that fills every formal, and kept out of its way.
[[gnu::cold]] bool bind_with_defaults(Activation& call, Arguments arguments) {
    const Script& script = call.script();
    const std::vector<Formal>& formals = script.routine->formals;
    if (script.is_irregular || arguments.size() > script.normal_count) return false;
    if (std::ranges::any_of(arguments, &Argument::name)) return false;
    if (!std::all_of(formals.begin() + static_cast<ptrdiff_t>(arguments.size()), formals.end(),
                     [](const Formal& formal) { return formal.has_default; }))
        return false;
    Entry* formal = call.declare_formals();
    for (Argument& argument : arguments) formal++->cell = Cell::take(std::move(argument.value));
    for (size_t i = arguments.size(); i < formals.size(); ++i)
        formal++->cell = Cell::hold(script.defaults[i].get());
    return true;
}

Error bind_formals(Activation& call, Arguments arguments) {
    const Script& script = call.script();
    const std::vector<Formal>& formals = script.routine->formals;
    if (!script.is_irregular && arguments.size() == formals.size() && formals.size() == script.normal_count &&
        std::ranges::none_of(arguments, &Argument::name)) {
        for (Entry* formal = call.declare_formals(); Argument & argument : arguments) {
            formal++->cell = Cell::take(std::move(argument.value));
        }
        return {};
    }
    if (bind_with_defaults(call, arguments)) return {};
    if (script.declares_at_once) {
        Entry* declared = call.declare_formals();
        for (size_t i = 0; i < formals.size(); ++i) declared[i].cell = Cell::hold(script.defaults[i].get());
        return bind_arguments(call.scope(), formals, arguments, declared);
    }
    for (size_t i = 0; i < formals.size(); ++i) {
        ZAV_TRY(add_variable(call.scope(), formals[i].name, Value::of(script.defaults[i].get())));
    }
    return bind_arguments(call.scope(), formals, arguments);
}

[[gnu::cold]] void name_scope(Object* scope, Object* func) {
    char name[35];
    zavkl_str_snprintf(name, sizeof name, "Local scope of %p", static_cast<void*>(func));
    report(zavkl_obj_set_name(scope, name));
}

// The value of a call from native code at a glance (Routine::glance): positional arguments that can be
// glimpsed, for the first formals, and defaults for the others. Nothing where the call has to be made.
[[gnu::noinline]] Value glance(const Function& function, Value& self, Arguments arguments) {
    Routine& routine = *function.script->routine;
    if (arguments.size() > routine.formals.size() || !may_glance(function)) return {};
    for (size_t place = 0; place < arguments.size(); ++place) {
        const Glimpse seen = arguments[place].value.glimpse();
        if (arguments[place].name || seen.kind == Kind::None || seen.kind > Kind::Object) return {};
        glanced_arguments[place] = seen;
    }
    if (!glance_at_defaults(*function.script, arguments.size())) return {};
    return routine.glance(*runtime.parser, self.object());
}

Error run_script(const Found& callee, const char* name, Value& self, Arguments arguments, Value& result) {
    if (callee.function->script->routine->glances && runtime.shortcuts) {
        if (Value answer = glance(*callee.function, self, arguments); !answer.is_nothing()) {
            result = std::move(answer);
            return {};
        }
    }
    Activation call(*callee.function);
    if (!runtime.shortcuts && ZavDebugObjdel) name_scope(call.scope(), callee.func);
    ZAV_TRY(bind_formals(call, arguments), kCannotExecute);
    result = call.run(*runtime.parser, name, self.object());
    return {};
}

[[gnu::cold]] Error run_script_with_own_parser(const Found& callee, const char* name, Value& self,
                                               Arguments arguments, Value& result) {
    Error error;
    ZAV_TRY(with_own_parser([&] { error = run_script(callee, name, self, arguments, result); }));
    return error;
}

// What a callback yields, as native code wants it.
Result<Value> single_result(Error error, Value& result) {
    if (error) return error;
    if (result.is_raised()) return carry(std::move(result));
    result.make_single();
    return std::move(result);
}

// The value of a call with the number as its only argument at a glance (Routine::glance); nothing where the
// call has to be made.
Value glance_at_number(const Function& function, Value& self, Glimpse number) {
    if (function.script->routine->formals.empty() || !may_glance(function)) return {};
    glanced_arguments[0] = number;
    if (!glance_at_defaults(*function.script, 1)) return {};
    return function.script->routine->glance(*runtime.parser, self.object());
}

// A call of a script function with the number for its one normal formal, bound unboxed as the general rules
// would bind it, under the shortcuts; false, with nothing done, for any other call.
bool run_on_number(const Function& function, Value& self, Glimpse number, Value& result) {
    const Script& script = *function.script;
    if (script.is_irregular || script.normal_count != 1 || script.routine->formals.size() != 1) return false;
    Activation call(function);
    call.declare_formals()->cell = Cell::of_number(number);
    result = call.run(*runtime.parser, nullptr, self.object());
    return true;
}

}  // namespace

Script::Script(Counted<Routine> code, std::vector<Held> default_values)
    : routine(std::move(code)), defaults(std::move(default_values)), serial(routine->serial) {
    main_scope_node.data = ZavMainObject;
    is_irregular = routine->formals.size() > Table::kScopeRoom;
    declares_at_once = !is_irregular;
    std::unordered_set<Name> names;
    const Formal* previous = nullptr;
    for (const Formal& formal : routine->formals) {
        if (formal.role == Formal::kNormal) {
            ++normal_count;
            is_irregular |=
                previous && (previous->role != Formal::kNormal || previous->has_default > formal.has_default);
        }
        const bool is_new = names.insert(formal.name).second;
        is_irregular |= formal.role == Formal::kRest || !is_new;
        declares_at_once &= is_new;
        previous = &formal;
    }
}

Routine::Routine() {
    static uint64_t last_serial = 0;
    serial = ++last_serial;
}

void Routine::set_formals(std::vector<Formal> given) {
    formals = std::move(given);
    fresh_formals.clear();
    for (const Formal& formal : formals) fresh_formals.push_back({formal.name, Cell(), nullptr});
    if (fresh_formals.size() < Table::kCopiedAtOnce) fresh_formals.resize(Table::kCopiedAtOnce, Entry{});
}

Value Activation::run_outside_body(zav_parser_t& parser) const {
    const Override in_class(parser.in_class, 0);
    const Override in_package(parser.in_package, 0);
    return script_->routine->run(parser);
}

void Function::visit_held(const Visitor& visit) const {
    if (!script) return;
    for (const Held& held : script->defaults) visit(held.get());
    for (const zavkl_sl_node_t* node = captured ? captured->stack.top : nullptr; node; node = node->next) {
        visit(static_cast<Object*>(node->data));
    }
}

namespace {

// Whether the last owner of the script lets go of its default values unobserved; the routine's code shows
// nowhere.
bool defaults_let_go_unobserved(const Script& script) {
    return std::ranges::all_of(script.defaults, [](const Held& held) {
        return !held.address() || lets_go_unobserved(held.address());
    });
}

// Whether the scope, once this closure lets go of it, dies unobserved or lives on: other holders keep it,
// or it is a call's scope that nothing else has had a hand in and whose variables hold only what lets go
// unobserved. Such a scope has no class and so no "fini".
bool scope_lets_go_unobserved(const Object* scope) {
    if (scope->uses > 1) return true;
    return is_untouched_scope(scope) &&
           scope->variables.holds_only([](const Object* held) { return lets_go_unobserved(held); });
}

}  // namespace

bool Function::let_go_unobserved() {
    if (!runtime.shortcuts) return false;
    if (script && script->owners == 1 && !defaults_let_go_unobserved(*script)) return false;
    if (captured && captured->owners == 1) {
        for (const zavkl_sl_node_t* node = captured->stack.top; node; node = node->next) {
            if (!scope_lets_go_unobserved(static_cast<const Object*>(node->data))) return false;
        }
    }
    // Emptied as a reset would empty it, in the same order, without making a new Function to put in its
    // place: nothing that the releases run can look at the Func.
    captured = {};
    script = {};
    return true;
}

Error run_builtin(const Function& function, Value& self, Arguments arguments, Value& result) {
    Call call(self, arguments, function.variant, result);
    return function.builtin(call);
}

Error run_function(const Found& callee, const char* name, Value& self, Arguments arguments, Value& result) {
    if (!callee.function) return wrong_type().wrap(kCannotExecute);
    if (stack_exhausted()) return too_deep();
    if (callee.function->builtin) return run_builtin(*callee.function, self, arguments, result);
    if (!callee.function->script) return run_c_function(callee, name, self, arguments, result);
    if (!runtime.parser) return run_script_with_own_parser(callee, name, self, arguments, result);
    return run_script(callee, name, self, arguments, result);
}

Error run_method(const Found& method, Name name, Value& self, Arguments arguments, Value& result) {
    zav_parser_t* parser = runtime.parser;
    if (!parser || !method.function || method.function->builtin) {
        return run_function(method, name->c_str(), self, arguments, result);
    }
    const MethodScope scope(*parser, name, method.klass);
    return run_function(method, name->c_str(), self, arguments, result);
}

Result<Value> apply(Value& self, Name method, Arguments arguments) {
    Value result;
    return single_result(send(self, method, arguments, result), result);
}

Result<Value> apply(Value& self, Name method, Value argument) {
    Argument only{std::move(argument)};
    only.value.make_single();
    return apply(self, method, Arguments(&only, 1));
}

Result<Value> call_function(Value& func, const char* name, Value& self, Arguments arguments) {
    Value result;
    return single_result(run_function({func.object(), func.as<Func>()}, name, self, arguments, result),
                         result);
}

Result<Value> call_function(Value& func, Value& self, int64_t number) {
    const Function* function = func.as<Func>();
    if (function && function->script && runtime.shortcuts && runtime.parser && !stack_exhausted()) {
        // A glance neither raises nor gives several values.
        if (function->script->routine->glances) {
            if (Value answer = glance_at_number(*function, self, Glimpse::of(number)); !answer.is_nothing()) {
                answer.make_single();
                return answer;
            }
        }
        if (Value result; run_on_number(*function, self, Glimpse::of(number), result)) {
            return single_result({}, result);
        }
    }
    Argument only{ZAV_TRY(make<Integer>(number))};
    return call_function(func, nullptr, self, {&only, 1});
}

Result<Value> to_s(Value& value) {
    static const Name kToS = intern("to_s");
    return apply(value, kToS);
}

}  // namespace zav
