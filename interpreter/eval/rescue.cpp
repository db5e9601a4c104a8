// Bodies, with their rescue, else and ensure parts.
#include <algorithm>
#include <optional>

#include "engine/core/package.hpp"
#include "engine/objects/variable.hpp"
#include "interpreter/eval/compiler.hpp"
#include "interpreter/syntax/tree.hpp"

namespace zav::eval {
namespace {

class PlainBody final : public Node {
public:
    explicit PlainBody(Node* statements) : statements_(statements) {}

    Value evaluate(Parser& parser) override {
        Value result = statements_->evaluate(parser);
        if (result.is_nothing()) result.make_single();
        return result;
    }

    bool perform(Parser& parser, Value& leaving) override { return statements_->perform(parser, leaving); }

private:
    Node* statements_;
};

struct Clause {
    ExpressionList classes;  // none match everything
    Place* variable;
    Node* statements;
    const zav_ast_t* traced;

    // True when the clause has dealt with the exception in `result`, which is then the clause's outcome:
    // its value where it is `wanted`, else only a flow that leaves it.
    bool handle(Parser& parser, Value& result, bool wanted) const {
        if (traced) trace_node(*traced, ZAV_TRAVERSE_EVALUATE);
        switch (choose(parser, result)) {
            case Choice::Passes: return false;
            case Choice::Fails: return true;
            case Choice::Takes: break;
        }
        // The exception lives on through the clause, in its variable or else in run()'s argument.
        Value exception = std::move(result);
        exception.make_single();
        result = run(parser, std::move(exception), wanted);
        return true;
    }

private:
    enum class Choice { Passes, Takes, Fails };

    // Fails when the class list raises; its exception is then in `result`, and leaves in place of the other.
    Choice choose(Parser& parser, Value& result) const {
        if (classes.items.empty()) return Choice::Takes;
        zavkl_obj_t* klass = result.object()->klass;
        if (const std::optional<bool> listed = lists_at_a_glimpse(parser, klass))
            return *listed ? Choice::Takes : Choice::Passes;
        ArgumentList listed;
        if (!classes.evaluate(parser, listed, result)) return Choice::Fails;
        const auto catches = [&](Argument& ancestor) {
            return descends_from(klass, ancestor.value.object());
        };
        return std::ranges::any_of(listed.get(), catches) ? Choice::Takes : Choice::Passes;
    }

    // Whether one of the classes listed is `klass` or an ancestor of it, if every item can be glimpsed as
    // an object: nothing runs then, so looking at them is all that evaluating them would do.
    std::optional<bool> lists_at_a_glimpse(Parser& parser, zavkl_obj_t* klass) const {
        if (classes.traced || !runtime.shortcuts) return {};
        bool listed = false;
        for (const ExpressionList::Item& item : classes.items) {
            if (item.is_splat || !item.node->can_glimpse()) return {};
            const Glimpse ancestor = item.node->glimpse(parser);
            if (ancestor.kind != Kind::Object) return {};
            listed = listed || descends_from(klass, ancestor.object());
        }
        return listed;
    }

    Value run(Parser& parser, Value exception, bool wanted) const {
        if (variable) {
            Value held;
            const Slot slot = variable->resolve(parser, held);
            if (!slot.entry) return held;
            if (const Error error = assign(*slot.entry, std::move(exception)))
                return raise(error, {}, parser.func_name);
        }
        if (wanted) return statements->evaluate(parser);
        Value leaving;
        statements->perform(parser, leaving);
        return leaving;
    }
};

// A part of a body whose value, where the body's value is not wanted, only has to be held while the later
// parts run. Where its last statement stores into a local variable that C code does not watch, as
// `sum += parse(i)` does, the part is performed and the variable then read: it holds the very object that
// evaluating would have given, and a number that it holds unboxed has no identity to keep, so it is not
// boxed for nobody. Any other part is evaluated.
struct HeldPart {
    Node* node = nullptr;
    LocalPlace* stored = nullptr;  // the local that the last statement stores into, if it is one

    Value value_to_hold(Parser& parser) const {
        if (!stored) return node->evaluate(parser);
        // An assignment's target is only looked for in the local scope.
        const Entry* entry = stored->find(parser).entry;
        if (!entry || entry->variable) return node->evaluate(parser);
        if (Value leaving; node->perform(parser, leaving)) return leaving;
        // What the part ran may have moved the variable. Its value is something, even a number that is not
        // boxed: an else part's value cancels a `return` of the statements.
        entry = stored->find(parser).entry;
        if (!entry) return Value::nil();
        if (!entry->cell.is_boxed()) {
            const Glimpse number = entry->cell.glimpse();
            return number.kind == Kind::None ? Value::nil() : Value::unboxed(number);
        }
        Object* object = living(entry->cell.boxed());
        return object ? Value::of(object) : Value::nil();
    }
};

class GuardedBody final : public Node {
public:
    Value evaluate(Parser& parser) override {
        if (traced) trace_body(*traced);
        return run(parser, true);
    }

    // Where the value is not wanted, the statements and the chosen clause are performed as long as no part
    // runs after them that their values would outlive: the else part outlives the statements', and an
    // ensure part every other. Those are held as HeldPart tells, and the rest is evaluated as above.
    bool perform(Parser& parser, Value& leaving) override {
        if (traced || !runtime.shortcuts) return leaves(evaluate(parser), leaving);
        if (ensure_part) return leaves(run(parser, false), leaving);
        if (else_part.node) {
            Value result = statements.value_to_hold(parser);
            if (result.kind() == Kind::Error) return leaves(std::move(result), leaving);
            if (result.is_raised()) {
                rescue(parser, result, false);
            } else if (Value value = else_part.node->evaluate(parser); !value.is_nothing()) {
                result = std::move(value);
            }
            return leaves(std::move(result), leaving);
        }
        if (!statements.node->perform(parser, leaving)) return false;
        if (leaving.is_raised() && leaving.kind() != Kind::Error) rescue(parser, leaving, false);
        return leaving.flow();
    }

    HeldPart statements;
    std::vector<Clause> clauses;
    HeldPart else_part;
    Node* ensure_part = nullptr;
    const zav_ast_t* traced = nullptr;

private:
    // The body's value, or where it is not `wanted`, what has to be held while the ensure part runs.
    Value run(Parser& parser, bool wanted) {
        Value result = wanted ? statements.node->evaluate(parser) : statements.value_to_hold(parser);
        if (result.kind() == Kind::Error) return result;

        if (result.is_raised()) {
            rescue(parser, result, true);
        } else if (else_part.node) {
            // Its value takes the place of the statements', even of one that carries a `return`.
            Value value = wanted ? else_part.node->evaluate(parser) : else_part.value_to_hold(parser);
            if (!value.is_nothing()) result = std::move(value);
        }
        if (ensure_part) {
            if (Value value; ensure_part->perform(parser, value) && value.is_raised())
                result = std::move(value);
        }
        if (result.is_nothing()) result.make_single();
        return result;
    }

    // The first clause that takes the exception in `result` makes its outcome the result.
    void rescue(Parser& parser, Value& result, bool wanted) const {
        for (const Clause& clause : clauses) {
            if (clause.handle(parser, result, wanted)) return;
        }
    }
};

// The part, and the local variable that its last statement assigns or updates, where it is one that the
// evaluator reads as a plain local.
HeldPart held_part(Compiler& compiler, const zav_ast_t* tree, Node* part) {
    const zav_ast_t* last = tree && tree->type == AST_TYPE_STMTS ? tree->child2 : tree;
    const bool stores = last && (last->type == AST_TYPE_ASGN ||
                                 (last->type >= AST_TYPE_PLUS_ASGN && last->type <= AST_TYPE_RSHIFT_ASGN));
    const zav_ast_t* target = stores ? last->child1 : nullptr;
    if (!target || target->type != AST_TYPE_VAR || Compiler::traced(target) || Compiler::traced(last))
        return {part};
    const uint32_t kind = Compiler::symbol_of(*target).kind;
    if (kind != ZAV_SYMBOL_IDENTIFIER && kind != ZAV_SYMBOL_CONSTANT) return {part};
    return {part, static_cast<LocalPlace*>(compiler.place(*target))};
}

}  // namespace

bool Compiler::is_plain_body(const zav_ast_t& tree) {
    if (tree.type != AST_TYPE_BODY || traced(&tree)) return false;
    const auto& parts = *static_cast<const zav_ast_bodystmt_t*>(tree.value);
    return !parts.rescue && !parts.else_part && !parts.ensure_part;
}

Node* Compiler::body(const zav_ast_t& tree) {
    const auto& parts = *static_cast<const zav_ast_bodystmt_t*>(tree.value);
    Node* statement_list = required(parts.statements);
    if (is_plain_body(tree)) return make<PlainBody>(statement_list);

    auto* node = make<GuardedBody>();
    node->statements = held_part(*this, parts.statements, statement_list);
    for (const zav_ast_t* clause = parts.rescue; clause; clause = clause->child1) {
        const auto& record = *static_cast<const zav_ast_rescue_t*>(clause->value);
        node->clauses.push_back({list(record.classes), record.variable ? place(*record.variable) : nullptr,
                                 required(record.body), traced(clause)});
    }
    node->else_part = held_part(*this, parts.else_part, compile(parts.else_part));
    node->ensure_part = compile(parts.ensure_part);
    node->traced = traced(&tree);
    return node;
}

}  // namespace zav::eval
