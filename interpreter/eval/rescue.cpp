// Bodies, with their rescue, else and ensure parts.
#include <algorithm>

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

    // True when the clause has dealt with the exception in `result`, which is then the clause's outcome.
    bool handle(Parser& parser, Value& result) const {
        if (traced) trace_node(*traced, ZAV_TRAVERSE_EVALUATE);
        ArgumentList listed;
        if (!classes.evaluate(parser, listed, result)) return true;
        const auto catches = [&](Argument& klass) {
            return descends_from(result.object()->klass, klass.value.object());
        };
        if (!classes.items.empty() && std::ranges::none_of(listed.get(), catches)) return false;
        result = run(parser, result.share());
        return true;
    }

    Value run(Parser& parser, Value exception) const {
        if (variable) {
            Value held;
            const Slot slot = variable->resolve(parser, held);
            if (!slot.entry) return held;
            if (const Error error = assign(*slot.entry, std::move(exception)))
                return raise(error, {}, parser.func_name);
        }
        return statements->evaluate(parser);
    }
};

class GuardedBody final : public Node {
public:
    Value evaluate(Parser& parser) override {
        if (traced) trace_body(*traced);
        Value result = statements->evaluate(parser);
        if (result.kind() == Kind::Error) return result;

        if (result.is_raised()) {
            for (const Clause& clause : clauses) {
                if (clause.handle(parser, result)) break;
            }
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

    Node* statements = nullptr;
    std::vector<Clause> clauses;
    Node* else_part = nullptr;
    Node* ensure_part = nullptr;
    const zav_ast_t* traced = nullptr;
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
