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

class GuardedBody final : public Node {
public:
    Value evaluate(Parser& parser) override {
        if (traced) trace_body(*traced);
        Value result = statements->evaluate(parser);
        if (result.kind() == Kind::Error) return result;

        if (result.is_raised()) {
            rescue(parser, result, true);
        } else if (else_part) {
            // Its value takes the place of the statements', even of one that carries a `return`.
            if (Value value = else_part->evaluate(parser); !value.is_nothing()) result = std::move(value);
        }
        if (ensure_part) {
            if (Value value; ensure_part->perform(parser, value) && value.is_raised())
                result = std::move(value);
        }
        if (result.is_nothing()) result.make_single();
        return result;
    }

    // Where the value is not wanted, the statements and the chosen clause are performed as long as no part
    // runs after them that their values would outlive: the else part outlives the statements', and an
    // ensure part every other. The rest is evaluated as above.
    bool perform(Parser& parser, Value& leaving) override {
        if (ensure_part || traced || !runtime.shortcuts) return leaves(evaluate(parser), leaving);
        if (else_part) {
            Value result = statements->evaluate(parser);
            if (result.kind() == Kind::Error) return leaves(std::move(result), leaving);
            if (result.is_raised()) {
                rescue(parser, result, false);
            } else if (Value value = else_part->evaluate(parser); !value.is_nothing()) {
                result = std::move(value);
            }
            return leaves(std::move(result), leaving);
        }
        if (!statements->perform(parser, leaving)) return false;
        if (leaving.is_raised() && leaving.kind() != Kind::Error) rescue(parser, leaving, false);
        return leaving.flow();
    }

    Node* statements = nullptr;
    std::vector<Clause> clauses;
    Node* else_part = nullptr;
    Node* ensure_part = nullptr;
    const zav_ast_t* traced = nullptr;

private:
    // The first clause that takes the exception in `result` makes its outcome the result.
    void rescue(Parser& parser, Value& result, bool wanted) const {
        for (const Clause& clause : clauses) {
            if (clause.handle(parser, result, wanted)) return;
        }
    }
};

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
    node->statements = statement_list;
    for (const zav_ast_t* clause = parts.rescue; clause; clause = clause->child1) {
        const auto& record = *static_cast<const zav_ast_rescue_t*>(clause->value);
        node->clauses.push_back({list(record.classes), record.variable ? place(*record.variable) : nullptr,
                                 required(record.body), traced(clause)});
    }
    node->else_part = compile(parts.else_part);
    node->ensure_part = compile(parts.ensure_part);
    node->traced = traced(&tree);
    return node;
}

}  // namespace zav::eval
