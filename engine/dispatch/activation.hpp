// One call of a script function: its local scope, from the binding of the arguments to the end.
#pragma once

#include "engine/dispatch/function.hpp"
#include "engine/objects/heap.hpp"

namespace zav {

// What a function that is no closure sees beyond its own variables: the main object alone.
inline constinit zavkl_sl_node_t main_scope_node{};
inline constinit zavkl_stk_t main_scope_stack{&main_scope_node, 1};

class Activation {
public:
    struct RunRoutine {
        Value operator()(Routine& routine, zav_parser_t& parser) const { return routine.run(parser); }
    };

    // The function must be a script's.
    [[gnu::always_inline]] explicit Activation(const Function& function)
        : script_(function.script.get()), captured_(function.captured), scope_(new_scope()) {}
    Activation(const Activation&) = delete;
    [[gnu::always_inline]] ~Activation() {
        if (scope_) [[unlikely]] {
            release(scope_);
        }
    }

    const Script& script() const { return *script_; }
    Object* scope() const { return scope_; }

    // Makes an empty variable for each formal of a regular script. They stay in place until run().
    [[gnu::always_inline]] Entry* declare_formals() {
        return scope_->variables.add_to_reserved(script_->routine->formals,
                                                 [](const Formal& formal) { return formal.name; });
    }
    // The same, for the bits of the formals' names put together beforehand: the entries are copied whole.
    // Only before anything else has gone into the scope.
    [[gnu::always_inline]] Entry* declare_formals(uint64_t name_bits) {
        const Routine& routine = *script_->routine;
        return scope_->variables.add_copies_to_empty(
            routine.fresh_formals.data(), static_cast<uint32_t>(routine.formals.size()), name_bits);
    }

    // Runs the body and ends the scope. The evaluator, which knows what its routines are, may run the body
    // itself: `body` is called with the routine and the parser.
    template <typename Body = RunRoutine>
    [[gnu::always_inline]] Value run(zav_parser_t& parser, const char* name, zavkl_obj_t* self,
                                     Body body = {}) {
        Value result = [&] {
            const bool leaves_body = (parser.in_class | parser.in_package) && parser.self != self;
            const Override receiver(parser.self, self);
            const Override function_name(parser.func_name, name);
            const Override local_scope(parser.local_scope, scope_);
            const Override scope_stack(parser.scope_stack, captured_ ? &captured_->stack : &main_scope_stack);
            return leaves_body ? run_outside_body(parser) : body(*script_->routine, parser);
        }();
        end(result);
        return result;
    }

    // The same for a call whose receiver is the caller's own, as a call of a function is: `self` stays as
    // it is, and the call leaves no class or package body that it is made in.
    template <typename Body>
    [[gnu::always_inline]] Value run_for_caller(zav_parser_t& parser, const char* name, Body body) {
        Value result = [&] {
            const Override function_name(parser.func_name, name);
            const Override local_scope(parser.local_scope, scope_);
            const Override scope_stack(parser.scope_stack, captured_ ? &captured_->stack : &main_scope_stack);
            return body(*script_->routine, parser);
        }();
        end(result);
        return result;
    }

private:
    // Ends the scope, of which the call's result is made independent.
    [[gnu::always_inline]] void end(Value& result) {
        release_scope(std::exchange(scope_, nullptr));
        if (result.kind() >= Kind::Object) spare(result);
        if (!captured_) result.clear_flow(Value::kReturn);
    }

    // A function called in a class or package body may define for it, but not a method of another receiver.
    Value run_outside_body(zav_parser_t& parser) const;

    // The result outlives the scope whose variables held it, and is not tested for deletion on that account.
    static void spare(Value& result) {
        if (result.kind() == Kind::Object) [[likely]] {
            result.object()->marks &= ~Object::kTestPutOff;
            return;
        }
        for (Value& value : result.values()) {
            if (value.kind() == Kind::Object) value.object()->marks &= ~Object::kTestPutOff;
        }
    }

    const Present<Script> script_;
    const Counted<Captured> captured_;
    Object* scope_;
};

// Makes `super` and class variables refer to where a method was found, for as long as it runs. The class is
// pinned, because the method may cut the receiver's link to it.
class MethodScope {
public:
    MethodScope(zav_parser_t& parser, Name method, Object* klass)
        : pinned_(Value::of(klass)),
          name_(parser.method_name, method->c_str()),
          class_(parser.current_class, klass) {}

private:
    Value pinned_;
    Override<const char*> name_;
    Override<zavkl_obj_t*> class_;
};

}  // namespace zav
