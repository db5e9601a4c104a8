// The evaluator's nodes.
//
// A syntax tree is a C record that hooks may change and that dies with its line, so it is not walked
// itself. Each of its nodes is compiled, once, into one of these: the same tree with names interned,
// literals decoded, lists made flat and room for what the node learns as it runs.
//
// evaluate() alone defines the language. perform() and glimpse() are shortcuts that a parent may take.
#pragma once

#include <zav/parser.h>

#include "engine/core/exception.hpp"
#include "engine/dispatch/function.hpp"
#include "engine/dispatch/lookup.hpp"
#include "engine/objects/construct.hpp"

namespace zav::eval {

using Parser = zav_parser_t;

// Anything that compiled code owns.
class Part {
public:
    virtual ~Part() = default;
};

class Node : public Part {
public:
    virtual Value evaluate(Parser& parser) = 0;

    // For a statement whose value is not wanted. True when it ends with a flow; only then is that value
    // stored in `leaving`.
    virtual bool perform(Parser& parser, Value& leaving) { return leaves(evaluate(parser), leaving); }

    // What evaluate() would give, if that can be told without any effect: no call, no object made, no
    // exception. Otherwise nothing, and the parent evaluates after all. Only while runtime.shortcuts holds.
    virtual Glimpse glimpse(Parser&) { return {}; }

    // Tells a statement that nothing of its function runs after a `return` in it, and whether the same
    // holds after it has yielded its value.
    virtual void place_last_in_function(bool /*value_too*/) {}

    // Tells a node that the local variable `local` is replaced at once (see replaces_quietly) after its
    // value is made: by the next statement where the node is a statement (`as_statement`), whose value
    // nobody takes; else after what its parents do with the value. A reading of the local that the node
    // takes last may then be the last to see its object: where nothing can run in between (a statement's
    // own built-in work), or where nothing that runs can see the scope (no closure holds it).
    virtual void place_before_replacing(Name /*local*/, bool /*as_statement*/) {}

    // The local variable that this statement gives a new number, nil, true or false without running anything
    // that could see its old object, or raising: `i += 1`, `x = 0`. Null for any other statement.
    virtual Name replaces_quietly() const { return nullptr; }

    // The nodes that parents deal with without a call: the two commonest operands, an empty branch, the
    // spread of an item list, a statement list whose statements a loop runs itself, an element read among
    // local variables and literals and any other, a formal of a glance, and `@x = y` or `@x = literal` (see
    // describes_field_store); the reading of a variable of self; `a and b` where both can be glimpsed, and
    // `not a` where `a` can; `x.count()` or `x.size()`, which an operator beside it reads in place
    // (length_of_call); and a loop, which a statement list that ends its function tells so.
    enum class Shape : uint8_t {
        Other,
        Constant,
        Local,
        Field,
        Nothing,
        Spread,
        Statements,
        Element,
        Index,  // any other `receiver[indices]`
        FewCells,
        Glanced,
        FieldStore,
        Conjunction,
        Negation,
        Length,
        Return,    // `return value`
        ReturnIf,  // `return value if condition`, with no other branch
        Loop       // `while`
    };
    Shape shape = Shape::Other;

    // How many levels a glimpse of this node goes down; 0 when it never succeeds.
    uint8_t glimpse_depth = 0;

    bool can_glimpse() const { return glimpse_depth > 0 && runtime.shortcuts; }

    // Whether a glimpse that shows a number shows a new one, which a parent may keep unboxed.
    bool makes_numbers = false;

    // Tells a node that its value replaces a variable at once, as in `x = x + y` or `@x = @x + y`: a local
    // (`kind` Local) or a variable of self (Field) of that name. Gives the reading of it that the node's
    // left operands begin with, which it takes as about to be replaced.
    virtual const Node* place_as_update_of(Name /*variable*/, Shape /*kind*/) { return nullptr; }

protected:
    static bool leaves(Value&& value, Value& leaving) {
        if (!value.flow()) [[likely]] {
            return false;
        }
        leaving = std::move(value);
        return true;
    }

    // For a node that can be glimpsed if all these can. The limit bounds the work lost by a failure.
    void glimpse_through(std::initializer_list<const Node*> children) {
        constexpr uint8_t kDeepest = 24;
        uint8_t deepest = 0;
        for (const Node* child : children) {
            if (!child || child->glimpse_depth == 0 || child->glimpse_depth >= kDeepest) return;
            deepest = std::max(deepest, child->glimpse_depth);
        }
        glimpse_depth = deepest + 1;
    }
};

// ---- Raising

// The exception for an error, located at `at` in the function named `function`.
[[gnu::cold]] Value raise(Error error, const Location& at, const char* function);

[[gnu::cold]] Value raise(zavkl_obj_t* klass, std::string_view message, const Location& at, Parser& parser);

inline Value or_raise(Result<Value> result, const Location& at, Parser& parser) {
    if (result.error()) [[unlikely]] {
        return raise(result.error(), at, parser.func_name);
    }
    return std::move(result.value());
}

// Makes `result` the exception that leaves a call, with the call's line in its backtrace. An error, if
// there is one, is located under the callee's name.
[[gnu::cold]] void leave_call(Error error, Value& result, const Location& at, const char* callee,
                              Parser& parser);

// ---- Applying a method from one place in a script

class Message {
public:
    Message(Name name, const Location& at) : name_(name), at_(at) {}

    Name name() const { return name_; }
    const Location& location() const { return at_; }
    const Found& find(LookupKey key) { return cache_.find(key, name_); }

    Error try_send(Value& receiver, Arguments arguments, Value& result) {
        const Found& method = find(key_of(receiver));
        return method.func ? run_method(method, name_, receiver, arguments, result)
                           : no_method(receiver, name_);
    }

    Value send(Parser& parser, Value& receiver, Arguments arguments) {
        return send(parser, receiver, arguments, name_);
    }

    // A failure is located under the name `blamed`.
    Value send(Parser& parser, Value& receiver, Arguments arguments, Name blamed) {
        Value result;
        const Error error = try_send(receiver, arguments, result);
        if (error || result.is_raised()) [[unlikely]] {
            leave_call(error, result, at_, blamed->c_str(), parser);
        }
        return result;
    }

    // The operand, or all the values of a list, are the arguments.
    Value send(Parser& parser, Value& receiver, Value&& operand);

private:
    Name name_;
    Location at_;
    MethodCache cache_;
};

}  // namespace zav::eval
