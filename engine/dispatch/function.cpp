// Running the three kinds of function.
#include "engine/dispatch/function.hpp"

#include <zav/config.h>
#include <zavkl/str.h>

#include <algorithm>

#include "engine/native/call.hpp"
#include "engine/objects/heap.hpp"
#include "engine/objects/variable.hpp"

namespace zav {
namespace {

constexpr const char* kCannotExecute = "Cannot execute function.";

// What a function that is no closure sees beyond its own variables: the main object alone.
constinit zavkl_sl_node_t main_scope_node{};
constinit zavkl_stk_t main_scope_stack{&main_scope_node, 1};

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

[[gnu::noinline]] Error bind_with_defaults(Object* scope, const Script& script, Arguments arguments) {
    const std::vector<Formal>& formals = script.routine->formals;
    for (size_t i = 0; i < formals.size(); ++i) {
        if (scope->variables.find(formals[i].name)) return add_variable(scope, formals[i].name, {});
        scope->variables.add(formals[i].name, Cell::hold(script.defaults[i].get()));
    }
    return bind_arguments(scope, formals, arguments);
}

Error bind_formals(Object* scope, const Script& script, Arguments arguments) {
    const std::vector<Formal>& formals = script.routine->formals;
    if (!script.only_normal_formals || arguments.size() != formals.size() ||
        std::ranges::any_of(arguments, &Argument::name)) {
        return bind_with_defaults(scope, script, arguments);
    }
    for (size_t i = 0; i < formals.size(); ++i) {
        scope->variables.add(formals[i].name, Cell::take(std::move(arguments[i].value)));
    }
    return {};
}

[[gnu::cold]] void name_scope(Object* scope, Object* func) {
    char name[35];
    zavkl_str_snprintf(name, sizeof name, "Local scope of %p", static_cast<void*>(func));
    report(zavkl_obj_set_name(scope, name));
}

// A function called in a class or package body may define for it, but not a method of another receiver.
[[gnu::noinline]] Value run_outside_body(Routine& routine, zav_parser_t& parser) {
    const Override in_class(parser.in_class, 0);
    const Override in_package(parser.in_package, 0);
    return routine.run(parser);
}

// The result outlives the scope whose variables held it, and is not tested for deletion on that account.
void spare(Value& result) {
    if (result.kind() == Kind::Object) {
        result.object()->marks &= ~Object::kTestPutOff;
    } else if (result.kind() == Kind::List) {
        for (Value& value : result.values()) spare(value);
    }
}

Error run_script(const Found& callee, const char* name, Value& self, Arguments arguments, Value& result) {
    zav_parser_t& parser = *runtime.parser;
    const std::shared_ptr<Script> script = callee.function->script;
    Routine& routine = *script->routine;
    const bool is_closure = !script->scopes.empty();

    Object* scope = new_object(nullptr);
    scope->uses = 1;
    scope->variables.reserve(routine.local_count);
    if (!runtime.shortcuts && ZavDebugObjdel) name_scope(scope, callee.func);

    const bool leaves_body = (parser.in_class | parser.in_package) && parser.self != self.object();
    const Override receiver(parser.self, self.object());
    const Override function_name(parser.func_name, name);
    main_scope_node.data = ZavMainObject;
    Error error;
    {
        const Override local_scope(parser.local_scope, scope);
        const Override scope_stack(parser.scope_stack, is_closure ? &script->scope_stack : &main_scope_stack);
        error = bind_formals(scope, *script, arguments);
        if (!error) [[likely]] {
            result = leaves_body ? run_outside_body(routine, parser) : routine.run(parser);
        }
    }
    release_scope(scope);
    spare(result);
    if (!is_closure) result.set_flow(result.flow() & ~Value::kReturn);
    return error.wrap(kCannotExecute);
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

}  // namespace

Script::Script(std::shared_ptr<Routine> code, std::vector<Held> default_values)
    : routine(std::move(code)), defaults(std::move(default_values)) {
    const std::vector<Formal>& formals = routine->formals;
    only_normal_formals = std::ranges::all_of(formals, [&](const Formal& formal) {
        return formal.role == Formal::kNormal && std::ranges::count(formals, formal.name, &Formal::name) == 1;
    });
}

void Function::visit_held(const Visitor& visit) const {
    if (!script) return;
    for (const Held& held : script->defaults) visit(held.get());
    for (const Held& held : script->scopes) visit(held.get());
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
    // The receiver's class link need not keep the class: the method may give it another.
    const Value klass = Value::of(method.klass);
    const Override method_name(parser->method_name, name->c_str());
    const Override current_class(parser->current_class, method.klass);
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

Result<Value> to_s(Value& value) {
    static const Name kToS = intern("to_s");
    return apply(value, kToS);
}

}  // namespace zav
