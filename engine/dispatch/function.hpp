// Functions, and calling them.
//
// A Func is one of three things: a built-in, which takes Values; a C function, for which the arguments
// are turned into nodes; or a script function, whose body the interpreter has compiled into a Routine.
#pragma once

#include <zav/ast.h>
#include <zav/func.h>
#include <zavkl/stack.h>

#include <array>
#include <memory>

#include "engine/dispatch/counted.hpp"
#include "engine/objects/value.hpp"

namespace zav {

class Call;
using Builtin = Error (*)(Call&);

struct Formal {
    enum Role : uint8_t { kNormal = ZAV_FARG_NORMAL, kNamed = ZAV_FARG_NAMED, kRest = ZAV_FARG_REST };

    Name name;
    Role role;
    bool has_default;
};

Formal formal_from(const zav_ast_farg_t& record);

// The code of a script function, shared by every Func made from the same text.
class Routine {
public:
    Routine();
    virtual ~Routine() = default;

    // Evaluates the body in the parser's local scope, where the formals are already bound.
    virtual Value run(zav_parser_t& parser) = 0;

    void set_formals(std::vector<Formal> given);

    // The value of a call with `self` as the receiver, where the body tells it at a glance from what the
    // arguments' glimpses show, which the caller has put where the interpreter keeps them: it calculates a
    // new number from them and the receiver's variables, or gives one such variable's object, so no scope
    // is needed. Nothing where the call has to be made after all. Only for a routine that `glances`, while
    // the shortcuts hold.
    virtual Value glance(zav_parser_t& /*parser*/, zavkl_obj_t* /*self*/) { return {}; }
    // What the glance shows, for a caller that only calculates with it: the same number, truth or nil, or
    // the glimpse of the variable, which is not boxed for it. Nothing where the call has to be made.
    virtual Glimpse glimpse(zav_parser_t& /*parser*/, zavkl_obj_t* /*self*/) { return {}; }

    size_t owners = 0;
    bool glances = false;
    bool glances_at_return = false;  // at a `return`, which leaves a closure's caller as well
    std::vector<Formal> formals;
    // An empty entry for each formal, in order, which calls copy; then unnamed ones up to
    // Table::kCopiedAtOnce, for a copy of one size.
    std::vector<Entry> fresh_formals;
    uint64_t serial;  // unlike its address, never that of another routine
};

// The glimpses of the arguments of the glance that is running, one for each formal: see Routine::glance. A
// glance calls nothing, so one never runs inside another.
inline constinit std::array<Glimpse, Table::kScopeRoom> glanced_arguments{};

// A routine with the default values it was given when it was defined.
struct Script {
    Script(Counted<Routine> code, std::vector<Held> default_values);

    size_t owners = 0;
    Counted<Routine> routine;
    std::vector<Held> defaults;  // one for each formal
    // The routine's serial, at hand for a call site that tells by it whether its plan is still the callee's.
    uint64_t serial;

    // How many formals, from the first, are normal ones; and whether binding needs the general rules
    // because there is a rest formal, a required one behind an optional one, a name twice, or very many.
    uint32_t normal_count = 0;
    bool is_irregular = false;
    // Whether the formals' variables can be declared at once, as the general rules would add them: no name
    // twice, and room for all in a scope's table.
    bool declares_at_once = false;
};

// Gives the glanced arguments of the formals from `given` on the glimpses of their default values; false
// where a formal has none.
inline bool glance_at_defaults(const Script& script, size_t given) {
    for (size_t place = given; place < script.routine->formals.size(); ++place) {
        Object* value = script.defaults[place].get();
        if (!value) return false;
        glanced_arguments[place] = Glimpse::of(value);
    }
    return true;
}

// The scopes that a closure was made in, innermost first, as a kernel stack. Each holds a use count.
class Captured {
public:
    explicit Captured(const zav_parser_t& parser);
    Captured(const Captured&) = delete;
    ~Captured();
    static void* operator new(size_t size);
    static void operator delete(void* block);

    size_t owners = 0;
    zavkl_stk_t stack;

private:
    zavkl_sl_node_t near_[2];  // enough for a closure made in a plain function
    std::unique_ptr<zavkl_sl_node_t[]> far_;
};

// A running call keeps the script and its scopes, so the Func may be reassigned or finalised meanwhile.
struct Function {
    Builtin builtin = nullptr;
    intptr_t variant = 0;  // tells apart the methods that share one built-in
    Counted<Script> script;
    Counted<Captured> captured;
    zav_cfuncdef_t native{};
    uint32_t flags = 0;

    void visit_held(const Visitor& visit) const;
    // For the death of a block or a closure: empties the Func as a reset would, where letting go of its
    // script and scopes can neither be noticed nor set anything off, and otherwise changes nothing.
    bool let_go_unobserved();
};

// Whether a call of this script function may be told at a glance (Routine::glance). A closure's `return`
// leaves its caller as well, so a closure that glances at a `return` is called.
inline bool may_glance(const Function& function) {
    const Routine& routine = *function.script->routine;
    return routine.glances && !(function.captured && routine.glances_at_return);
}

struct Func {
    using Data = Function;
    static constexpr uint32_t kType = ZAV_DTYPE_FUNC;
    static zavkl_obj_t* klass() { return ZavFuncClass; }
};

Result<Value> make_func(Function function);

// Makes a copy of a function the closure that Func's "closure" makes of it, over the parser's scopes.
void enclose(Function& function, const zav_parser_t* parser);

// Whether this is the built-in behind Func's "closure".
bool is_builtin_closure(const Function* function);
Result<Value> make_script_func(zav_ast_t* body, zav_ast_t* formals, uint32_t flags);

// The built-ins behind attributes; the variant is the attribute's Name.
Error read_attribute(Call& call);
Error write_attribute(Call& call);

// Runs a function under the given name. What the function yields or raises is stored in `result`; an
// error is what a native function failed with, or a failure to start the function at all.
Error run_function(const Found& callee, const char* name, Value& self, Arguments arguments, Value& result);

// The same for a built-in, without asking whether the stack has room.
Error run_builtin(const Function& function, Value& self, Arguments arguments, Value& result);

// The same as a method: `super` and class variables then refer to where it was found.
Error run_method(const Found& method, Name name, Value& self, Arguments arguments, Value& result);

// Binds arguments to formals, whose variables exist in the scope and hold their default values. Where the
// formals were declared at once, in order and under distinct names, `declared` is the first one's entry.
Error bind_arguments(Object* scope, std::span<const Formal> formals, Arguments arguments,
                     Entry* declared = nullptr);

// ---- For native code that calls back. An exception comes back as an error that carries it, and travels
// on as that exception when the error is returned, wrapped or not. The result is a single value: nil when
// the callee yields nothing.

Result<Value> apply(Value& self, Name method, Arguments arguments = {});
Result<Value> apply(Value& self, Name method, Value argument);
Result<Value> call_function(Value& func, const char* name, Value& self, Arguments arguments);
// The same, without a name, for an Integer as the only argument, as native code that calls a function for
// each of many numbers passes them: a script function that takes one is run without the general dispatch, and
// the number is bound to its formal unboxed.
Result<Value> call_function(Value& func, Value& self, int64_t number);

// The String that "to_s" gives, or whatever else a script makes it give.
Result<Value> to_s(Value& value);

// Applies a method and stores what it yields or raises as it is.
Error send(Value& self, Name method, Arguments arguments, Value& result);

}  // namespace zav
