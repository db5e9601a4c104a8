// Statement lists, conditions, loops, `return` and `break`. The last two travel as the flow of a value.
#include "interpreter/eval/control.hpp"

#include "interpreter/eval/access.hpp"
#include "interpreter/eval/arithmetic.hpp"
#include "interpreter/eval/compiler.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace zav::eval {
namespace {

// True, False or Nil as a condition sees a glimpse, or None for none.
[[gnu::always_inline]] inline Kind truth_shown(Glimpse glimpse) {
    if (glimpse.kind <= Kind::True) return glimpse.kind;
    const uint32_t flags = glimpse.kind == Kind::Object ? glimpse.object()->flags : 0;
    return flags & ZAV_OBJ_FALSE ? Kind::False : flags & ZAV_OBJ_NIL ? Kind::Nil : Kind::True;
}

// True, False or Nil as a condition sees a node, or None when only evaluating it can tell.
[[gnu::always_inline]] inline Kind glimpse_truth(Node* node, Parser& parser) {
    return node->can_glimpse() ? truth_shown(node->glimpse(parser)) : Kind::None;
}

[[gnu::noinline]] bool is_last_truthy(Value& list) {
    return list.values().back().is_truthy();
}

// A value that is a list counts as its last element; its flow stays, in case it becomes the result.
[[gnu::always_inline]] inline bool is_truthy(Value& value) {
    return value.kind() == Kind::List ? is_last_truthy(value) : value.is_truthy();
}

class Statements final : public Node {
public:
    explicit Statements(std::vector<Node*> statements) : statements_(std::move(statements)) {
        shape = Shape::Statements;
        for (size_t i = 0; i + 1 < statements_.size(); ++i) {
            if (const Name replaced = statements_[i + 1]->replaces_quietly())
                statements_[i]->place_before_replacing(replaced, true);
        }
    }

    Value evaluate(Parser& parser) override {
        if (Value leaving; perform_all(leading(), parser, leaving)) return leaving;
        return statements_.back()->evaluate(parser);
    }

    bool perform(Parser& parser, Value& leaving) override {
        return perform_all(statements_, parser, leaving);
    }

    // Where the list ends its function, a loop among its leading statements runs once in the call (Loop).
    void place_last_in_function(bool value_too) override {
        for (Node* statement : leading()) {
            if (value_too && statement->shape == Shape::Loop) place_once_in_function(statement);
            statement->place_last_in_function(false);
        }
        statements_.back()->place_last_in_function(value_too);
    }

    std::span<Node* const> all() const { return statements_; }

    // True when one of them ends with a flow, which is then in `leaving`.
    [[gnu::always_inline]] static bool perform_all(std::span<Node* const> statements, Parser& parser,
                                                   Value& leaving) {
        for (Node* statement : statements) {
            if (statement->perform(parser, leaving)) [[unlikely]] {
                return true;
            }
        }
        return false;
    }

private:
    std::span<Node* const> leading() const { return std::span(statements_).first(statements_.size() - 1); }

    static void place_once_in_function(Node* loop);

    std::vector<Node*> statements_;  // at least two
};

// The local names that a tree reads or assigns, as far as its kinds of node are known here; `all` where it
// holds something else (a call, a block, a definition, a rescue), which may read any of them.
struct Mentions {
    std::vector<Name> names;
    bool all = false;
    bool breaks = false;  // it holds a `break`

    bool has(Name name) const { return all || std::ranges::find(names, name) != names.end(); }

    void gather(const zav_ast_t* tree) {
        if (!tree || all) return;
        switch (tree->type) {
            case AST_TYPE_VAR: {
                const uint32_t kind = Compiler::symbol_of(*tree).kind;
                if (kind != ZAV_SYMBOL_GVAR && kind != ZAV_SYMBOL_IVAR && kind != ZAV_SYMBOL_CVAR)
                    names.push_back(Compiler::name_of(*tree));
                return;
            }
            case AST_TYPE_INTEGER:
            case AST_TYPE_FLOAT:
            case AST_TYPE_STRING:
            case AST_TYPE_SYMBOL:
            case AST_TYPE_NIL:
            case AST_TYPE_SELF:
            case AST_TYPE_TRUE:
            case AST_TYPE_FALSE: return;
            case AST_TYPE_BREAK:
                breaks = true;
                gather(tree->child1);
                return;
            case AST_TYPE_IF:
            case AST_TYPE_COND: gather(static_cast<const zav_ast_t*>(tree->value)); [[fallthrough]];
            case AST_TYPE_VARREF:
            case AST_TYPE_STMTS:
            case AST_TYPE_VALUES:
            case AST_TYPE_ARRAY:
            case AST_TYPE_AREF:
            case AST_TYPE_AREF_LHS:
            case AST_TYPE_BNOT:
            case AST_TYPE_UMINUS:
            case AST_TYPE_UPLUS:
            case AST_TYPE_NOT:
            case AST_TYPE_IF_MOD:
            case AST_TYPE_WHILE:
            case AST_TYPE_RETURN:
                gather(tree->child1);
                gather(tree->child2);
                return;
            default:
                if (is_operator(tree->type)) {
                    gather(tree->child1);
                    gather(tree->child2);
                    return;
                }
                all = true;
        }
    }

    // Binary operators and assignments, plain and with an operator.
    static bool is_operator(uint32_t type) {
        switch (type) {
            case AST_TYPE_REM:
            case AST_TYPE_BAND:
            case AST_TYPE_MULT:
            case AST_TYPE_PLUS:
            case AST_TYPE_MINUS:
            case AST_TYPE_DIV:
            case AST_TYPE_LT:
            case AST_TYPE_GT:
            case AST_TYPE_BXOR:
            case AST_TYPE_BOR:
            case AST_TYPE_POW:
            case AST_TYPE_LSHIFT:
            case AST_TYPE_RSHIFT:
            case AST_TYPE_CMP:
            case AST_TYPE_CMP_GTOE:
            case AST_TYPE_CMP_LTOE:
            case AST_TYPE_CMP_EQ:
            case AST_TYPE_CMP_NEQ:
            case AST_TYPE_OR:
            case AST_TYPE_AND:
            case AST_TYPE_ASGN:
            case AST_TYPE_PLUS_ASGN:
            case AST_TYPE_MINUS_ASGN:
            case AST_TYPE_MULT_ASGN:
            case AST_TYPE_DIV_ASGN:
            case AST_TYPE_REM_ASGN:
            case AST_TYPE_BAND_ASGN:
            case AST_TYPE_BOR_ASGN:
            case AST_TYPE_BXOR_ASGN:
            case AST_TYPE_LSHIFT_ASGN:
            case AST_TYPE_RSHIFT_ASGN: return true;
            default: return false;
        }
    }
};

Mentions mentions_of(const zav_ast_t* tree) {
    Mentions mentions;
    mentions.gather(tree);
    return mentions;
}

// Whether the statement gives the local a new value before anything else reads it: `x = value` where the
// value does not mention x, or `x += 1`, `x -= 2`, `x *= 3` by a number literal.
bool replaces(const zav_ast_t& statement, Name local) {
    const zav_ast_t* target = statement.child1;
    if (!target || target->type != AST_TYPE_VAR || Compiler::symbol_of(*target).kind == ZAV_SYMBOL_GVAR ||
        Compiler::name_of(*target) != local)
        return false;
    if (statement.type == AST_TYPE_ASGN) return !mentions_of(statement.child2).has(local);
    const bool by_literal = statement.child2 && (statement.child2->type == AST_TYPE_INTEGER ||
                                                 statement.child2->type == AST_TYPE_FLOAT);
    return by_literal && (statement.type == AST_TYPE_PLUS_ASGN || statement.type == AST_TYPE_MINUS_ASGN ||
                          statement.type == AST_TYPE_MULT_ASGN);
}

// What a `while` loop has of its body, and of where the function's last readings of its locals are in it.
// In `t = a + b; a = b; b = t` the last statement reads t, and the first of the next turn replaces it: if the
// loop ends in between, nothing reads t after the loop either, where the loop runs once in its call, at the
// end of the function (a statement list that ends it, with no rescue around), and no statement after the loop
// mentions t. Then that reading is t's last, as a reading before a replacement is in a statement list
// (Node::place_before_replacing). `a = b` is b's last reading too, as `b = t` replaces b later in the same
// turn, whatever follows the loop: only a `break` in between, or an exception, which leaves the function, can
// keep the replacement from coming. Nothing between them may mention the local or run a call, which could
// capture the scope; what the operators run, the guards of the readings cover (no closure holds the scope, C
// code has no variable of the local).
class Loop : public Node {
public:
    // Told by the loop's statement list: what its statements after the loop mention.
    void place_before(Mentions later) { later_ = std::move(later); }

    // Told by a statement list that ends the function, for a loop among its leading statements.
    void place_once_in_function() {
        for (const LastReading& reading : last_readings_) {
            if (!reading.round || !later_.has(reading.local))
                body_[reading.statement]->place_before_replacing(reading.local, true);
        }
    }

    void place_last_in_function(bool value_too) override {
        if (value_too) place_once_in_function();
        for (Node* statement : body_) statement->place_last_in_function(false);
    }

protected:
    Loop(const zav_ast_t& tree, Node* body) {
        shape = Shape::Loop;
        if (body->shape == Shape::Statements) {
            const std::span<Node* const> all = static_cast<Statements*>(body)->all();
            body_.assign(all.begin(), all.end());
        } else if (body->shape != Shape::Nothing) {
            body_.push_back(body);
        }
        find_last_readings(tree);
    }

    std::vector<Node*> body_;

private:
    // The statements whose reading of a local is its last in the turn: the next that mentions it after
    // them, beyond the condition and round to the start of the body, replaces it. A statement that holds a
    // `break` may leave the loop after its reading, so it is passed over.
    void find_last_readings(const zav_ast_t& tree) {
        const zav_ast_t* body = tree.child2;
        const std::vector<const zav_ast_t*> statements =
            body && body->type == AST_TYPE_STMTS ? Compiler::elements_of(body) : std::vector{body};
        if (statements.size() != body_.size() || statements.size() < 2) return;
        const size_t count = statements.size();
        std::vector<Mentions> mentions;
        for (const zav_ast_t* statement : statements) mentions.push_back(mentions_of(statement));
        const Mentions condition = mentions_of(tree.child1);
        if (condition.all) return;
        for (size_t at = 0; at < count; ++at) {
            if (mentions[at].all || mentions[at].breaks) continue;
            for (Name local : mentions[at].names) {
                const auto same = [&](const LastReading& r) { return r.statement == at && r.local == local; };
                if (condition.has(local) || std::ranges::any_of(last_readings_, same)) continue;
                bool breaks = false;
                for (size_t step = 1; step < count; ++step) {
                    const size_t next = (at + step) % count;
                    if (mentions[next].all) break;
                    breaks |= mentions[next].breaks;
                    if (!mentions[next].has(local)) continue;
                    const bool round = next < at;
                    if (replaces(*statements[next], local) && (round || !breaks))
                        last_readings_.push_back({at, local, round});
                    break;
                }
            }
        }
    }

    struct LastReading {
        size_t statement;
        Name local;
        bool round;  // replaced in the next turn, after the condition
    };
    std::vector<LastReading> last_readings_;
    Mentions later_;
};

// `not`, `and` and `or`. They answer with a new true or false, never with an operand.
class Logical final : public Node {
public:
    Logical(uint32_t type, Node* first, Node* second, const Location& at)
        : first_(first), second_(second), decisive_(type == AST_TYPE_OR), at_(at) {
        glimpse_through({first, second ? second : first});
        if (second && !decisive_ && glimpse_depth > 0) shape = Shape::Conjunction;
        if (!second && glimpse_depth > 0) shape = Shape::Negation;
    }

    Value evaluate(Parser& parser) override {
        if (can_glimpse()) {
            if (const Glimpse truth = glimpse(parser); truth.kind != Kind::None)
                return answer_with(truth, parser);
        }
        Value operand = first_->evaluate(parser);
        if (second_ && !operand.is_raised() && is_truthy(operand) != decisive_)
            operand = second_->evaluate(parser);
        if (operand.is_raised()) return operand;
        return answer_with(answer(is_truthy(operand)), parser);
    }

    // As a statement, as in `t = x > 0 or y > 0`, the answer is not made: what is left of the operands is
    // their effects and exceptions, of which an operand that can be glimpsed has none. The first one's value
    // lives until the second has been evaluated, as it does in evaluate().
    bool perform(Parser& parser, Value& leaving) override {
        if (!runtime.shortcuts) [[unlikely]] {
            return leaves(evaluate(parser), leaving);
        }
        Value operand;
        bool truth;
        if (const Kind glimpsed = glimpse_truth(first_, parser); glimpsed != Kind::None) {
            truth = glimpsed == Kind::True;
        } else {
            operand = first_->evaluate(parser);
            if (operand.is_raised()) return leaves(std::move(operand), leaving);
            truth = is_truthy(operand);
        }
        if (!second_ || truth == decisive_ || glimpse_truth(second_, parser) != Kind::None) return false;
        operand = second_->evaluate(parser);
        return operand.is_raised() && leaves(std::move(operand), leaving);
    }

    // For `a and b` where both can be glimpsed (Shape::Conjunction): a loop that it keeps going asks them
    // itself.
    Node* first() const { return first_; }
    Node* second() const { return second_; }

    Glimpse glimpse(Parser& parser) override {
        Kind truth = glimpse_truth(first_, parser);
        if (second_ && truth != Kind::None && (truth == Kind::True) != decisive_)
            truth = glimpse_truth(second_, parser);
        return truth == Kind::None ? Glimpse{} : answer(truth == Kind::True);
    }

private:
    Glimpse answer(bool last_operand) const { return truth_of(second_ ? last_operand : !last_operand); }

    Value answer_with(Glimpse truth, Parser& parser) const {
        return or_raise(fresh(truth.kind), at_, parser);
    }

    Node* first_;
    Node* second_;   // null for `not`
    bool decisive_;  // the truth of the first operand that settles the answer
    Location at_;
};

// The operands of a condition `a and not b and c` whose operands can all be glimpsed, or of `not a`, as the
// loop or the `if` that it belongs to asks them: each one's truth in turn, that of a `not`'s operand turned
// over, without a call of the nodes of the `and`s and `not`s or their answers made. Such a test of three
// elements, as `not cols[c] and not d1[row + c]` chains them, took three of those calls on its way down.
class Conjuncts {
public:
    Conjuncts() = default;
    explicit Conjuncts(Node* condition) { add(condition); }

    // True where all of them glimpse true, else the False or Nil of the first that does not (`a and b`
    // would answer false for either), or None where a glimpse cannot tell before that.
    [[gnu::always_inline]] Kind glimpse(Parser& parser) const {
        for (const Operand& operand : operands_) {
            const Kind truth = operand.node->shape == Node::Shape::Element && runtime.shortcuts
                                   ? truth_shown(look_at_operand(operand.node, parser))
                                   : glimpse_truth(operand.node, parser);
            if (truth == Kind::None) return truth;
            if (operand.negated) {
                if (truth == Kind::True) return Kind::False;
            } else if (truth != Kind::True) {
                return truth;
            }
        }
        return Kind::True;
    }

private:
    struct Operand {
        Node* node;
        bool negated;  // the operand of a `not`
    };

    void add(Node* node) {
        if (node->shape == Node::Shape::Conjunction) {
            add(static_cast<Logical*>(node)->first());
            add(static_cast<Logical*>(node)->second());
        } else if (node->shape == Node::Shape::Negation) {
            operands_.push_back({static_cast<Logical*>(node)->first(), true});
        } else {
            operands_.push_back({node, false});
        }
    }

    std::vector<Operand> operands_;
};

// How a loop or an `if` asks its condition: as a whole; as `a and b` whose operands can both be glimpsed,
// one operand after the other; or through Conjuncts, where such an `and` has a `not` or another `and` for an
// operand, or the condition is a `not` whose operand can be glimpsed. Two operands asked in turn cost less
// than a loop over them, which made a loop on `k < 50 and zr * zr + zi * zi <= 4.0` a fortieth dearer.
enum class Asking : uint8_t { Whole, Both, Conjuncts };

Asking asking_of(const Node* condition) {
    const auto plain = [](const Node* node) {
        return node->shape != Node::Shape::Conjunction && node->shape != Node::Shape::Negation;
    };
    if (plain(condition)) return Asking::Whole;
    const auto* logical = static_cast<const Logical*>(condition);
    return logical->second() && plain(logical->first()) && plain(logical->second()) ? Asking::Both
                                                                                    : Asking::Conjuncts;
}

// `if`, its modifier form and `?:`. Where the chosen branch is missing, the condition is the result.
// With both branches it can be glimpsed, as the branch that the condition's glimpse chooses. A condition
// `a and b` whose operands can both be glimpsed is glimpsed one operand after the other, as a loop does,
// without the answer of the `and` made, and a longer chain of them or a `not` through Conjuncts.
template <Asking kAsking>
class Conditional final : public Node {
public:
    Conditional(Node* condition, Node* if_true, Node* if_false)
        : condition_(condition), if_true_(if_true), if_false_(if_false) {
        if constexpr (kAsking == Asking::Both) {
            first_ = static_cast<Logical*>(condition)->first();
            second_ = static_cast<Logical*>(condition)->second();
        }
        if constexpr (kAsking == Asking::Conjuncts) conjuncts_ = Conjuncts(condition);
        if (if_true && if_false) {
            glimpse_through({condition, if_true, if_false});
            makes_numbers = if_true->makes_numbers && if_false->makes_numbers;
        }
        if (kAsking == Asking::Whole && if_true && if_true->shape == Shape::Return &&
            (!if_false || if_false->shape == Shape::Nothing))
            shape = Shape::ReturnIf;
    }

    Node* condition() const { return condition_; }
    Node* if_true() const { return if_true_; }

    // Evaluating the condition is out of line: its Value would otherwise give every evaluation of a branch
    // the larger frame, which recursions through a condition keep on the stack at each level.
    Value evaluate(Parser& parser) override {
        const Kind truth = glimpse_condition(parser);
        Node* branch = truth == Kind::True ? if_true_ : if_false_;
        if (truth == Kind::None || !branch) [[unlikely]] {
            return evaluate_condition(parser);
        }
        return branch->evaluate(parser);
    }

    bool perform(Parser& parser, Value& leaving) override {
        const Kind truth = glimpse_condition(parser);
        if (truth == Kind::None) return perform_evaluated(parser, leaving);
        Node* branch = truth == Kind::True ? if_true_ : if_false_;
        return branch && branch->shape != Shape::Nothing && branch->perform(parser, leaving);
    }

    Glimpse glimpse(Parser& parser) override {
        const Kind truth = glimpse_condition(parser);
        Node* branch = truth == Kind::True ? if_true_ : if_false_;
        return truth != Kind::None && branch ? look(branch, parser) : Glimpse{};
    }

    void place_last_in_function(bool value_too) override {
        if (if_true_) if_true_->place_last_in_function(value_too);
        if (if_false_) if_false_->place_last_in_function(value_too);
    }

    // The branch makes the value last, as in `t = i > 5 ? i : 5` before `i += 1`; the condition, which a
    // branch may follow, is left alone.
    void place_before_replacing(Name local, bool as_statement) override {
        if (if_true_) if_true_->place_before_replacing(local, as_statement);
        if (if_false_) if_false_->place_before_replacing(local, as_statement);
    }

private:
    // True, False or Nil as the condition's glimpse shows it, or None; the Nil of `a and b` chooses the
    // branch that its false would.
    [[gnu::always_inline]] Kind glimpse_condition(Parser& parser) const {
        if constexpr (kAsking == Asking::Both) {
            const Kind first = glimpse_truth(first_, parser);
            return first == Kind::True ? glimpse_truth(second_, parser) : first;
        }
        if constexpr (kAsking == Asking::Conjuncts) return conjuncts_.glimpse(parser);
        return glimpse_truth(condition_, parser);
    }

    Node* branch_for(Value& condition) const {
        return condition.is_raised() ? nullptr : is_truthy(condition) ? if_true_ : if_false_;
    }

    [[gnu::noinline]] Value evaluate_condition(Parser& parser) {
        Value condition = condition_->evaluate(parser);
        Node* branch = branch_for(condition);
        if (!branch) return condition;
        return branch->evaluate(parser);
    }

    [[gnu::noinline]] bool perform_evaluated(Parser& parser, Value& leaving) {
        Node* branch = nullptr;
        if (Value condition = condition_->evaluate(parser); !(branch = branch_for(condition))) {
            return leaves(std::move(condition), leaving);
        }
        return branch->perform(parser, leaving);
    }

    Node* condition_;
    Node* first_ = nullptr;  // the operands of `a and b`
    Node* second_ = nullptr;
    Conjuncts conjuncts_;
    Node* if_true_;
    Node* if_false_;
};

// Only false ends a loop; nil does not. A body that is a statement list is run as the loop's own list, which
// spares a call in each iteration. A condition `a and b`, as in `while k < n and x < 4.0`, goes on where both
// glimpse true, without the answer of the `and` made, and so does a longer chain or a `not` that Conjuncts
// glimpses true; anything else about it is told by evaluating it.
template <Asking kAsking>
class While final : public Loop {
public:
    While(const zav_ast_t& tree, Node* condition, Node* body) : Loop(tree, body), condition_(condition) {
        if constexpr (kAsking == Asking::Both) {
            first_ = static_cast<Logical*>(condition)->first();
            second_ = static_cast<Logical*>(condition)->second();
        }
        if constexpr (kAsking == Asking::Conjuncts) conjuncts_ = Conjuncts(condition);
    }

    Value evaluate(Parser& parser) override {
        Value leaving;
        while (true) {
            if (!goes_on_at_a_glimpse(parser)) [[unlikely]] {
                Value condition = condition_->evaluate(parser);
                if (condition.is_raised()) return condition;
                condition.make_single();
                if (condition.is_false()) return condition;
            }
            emit_loop_signal(parser);
            if (Statements::perform_all(body_, parser, leaving)) [[unlikely]] {
                leaving.clear_flow(Value::kBreak);
                return leaving;
            }
        }
    }

private:
    // True where the condition is sure to let the loop go on, as a glimpse shows it.
    [[gnu::always_inline]] bool goes_on_at_a_glimpse(Parser& parser) const {
        if constexpr (kAsking == Asking::Whole) {
            const Kind truth = glimpse_truth(condition_, parser);
            return truth != Kind::None && truth != Kind::False;
        }
        if constexpr (kAsking == Asking::Conjuncts) return conjuncts_.glimpse(parser) == Kind::True;
        return glimpse_truth(first_, parser) == Kind::True && glimpse_truth(second_, parser) == Kind::True;
    }

    Node* condition_;
    Node* first_ = nullptr;  // the operands of `a and b`
    Node* second_ = nullptr;
    Conjuncts conjuncts_;
};

void Statements::place_once_in_function(Node* loop) {
    static_cast<Loop*>(loop)->place_once_in_function();
}

// `return` and `break`. The flow is part of the type, so that nothing of the node is needed once the value
// has been evaluated.
template <Value::Flow kFlow>
class Jump final : public Node {
public:
    explicit Jump(Node* value) : value_(value) {
        if (kFlow == Value::kReturn) shape = Shape::Return;
    }

    Node* value() const { return value_; }

    // The value leaves with the flow, unless it is an exception.
    static void mark(Value& value) {
        if (value.is_nothing()) [[unlikely]] {
            value.make_single();
        }
        if (!value.is_raised()) value.set_flow(value.flow() | kFlow);
    }

    Value evaluate(Parser& parser) override {
        Value result = value_->evaluate(parser);
        mark(result);
        return result;
    }

    bool perform(Parser& parser, Value& leaving) override {
        leaving = value_->evaluate(parser);
        mark(leaving);
        return true;
    }

    void place_last_in_function(bool) override { value_->place_last_in_function(kFlow == Value::kReturn); }

private:
    Node* value_;
};

// A function's body of two or three statements as its calls run it, which is what the statement list does:
// the leading ones are performed, and may leave with a flow, as the tests for a recursion's base cases do;
// otherwise the last gives the result. Nothing but the node, the parser and the result lives across them, so
// each level of a recursion saves fewer of the processor's registers here than in the list's loop. It stands
// among the nodes that perform statements on purpose: where no other perform() is in sight, the compiler
// guesses Node's own for the first call, and the guess costs a register and a test.
template <size_t kLeading>
class BodyOf final : public Node {
public:
    explicit BodyOf(std::span<Node* const> statements) : last_(statements.back()) {
        std::copy_n(statements.begin(), kLeading, leading_.begin());
    }

    Value evaluate(Parser& parser) override {
        if (Value leaving; leaves_early(parser, leaving, std::make_index_sequence<kLeading>())) [[unlikely]] {
            return leaving;
        }
        return last_->evaluate(parser);
    }

private:
    // The leading statements one after the other, written out rather than looped over, which would keep
    // the loop's place in a register of its own.
    template <size_t... kAt>
    [[gnu::always_inline]] bool leaves_early(Parser& parser, Value& leaving, std::index_sequence<kAt...>) {
        return (leading_[kAt]->perform(parser, leaving) || ...);
    }

    std::array<Node*, kLeading> leading_;
    Node* last_;
};

// A function's body of two or three statements whose leading ones are each `return value if condition`, the
// tests for a recursion's base cases, as its calls run it: each condition is glimpsed here, and a value that
// leaves is evaluated and marked here, without a call of the test's node and of its `return` in between.
// Where a glimpse cannot tell, the tests from that one on are performed as BodyOf performs them, and
// glimpse that condition again, which changes nothing. A value that is a literal, as base cases mostly give,
// has a bit of `kLiterals` and is given here as its node would give it, without a call; the bits are part
// of the type, so that a body whose values are other nodes tests nothing for them.
template <size_t kLeading, uint32_t kLiterals>
class BodyAfterReturns final : public Node {
public:
    // Each leading statement is of the shape ReturnIf, and literal_returns() gives kLiterals for them.
    explicit BodyAfterReturns(std::span<Node* const> statements) : last_(statements.back()) {
        for (size_t at = 0; at < kLeading; ++at) {
            auto* test = static_cast<Conditional<Asking::Whole>*>(statements[at]);
            Node* value = static_cast<Jump<Value::kReturn>*>(test->if_true())->value();
            const Glimpse literal =
                (kLiterals >> at & 1) ? static_cast<Constant*>(value)->value() : Glimpse{};
            tests_[at] = {test, test->condition(), value, literal};
        }
    }

    Value evaluate(Parser& parser) override {
        for (size_t at = 0; at < kLeading; ++at) {
            const Kind truth = glimpse_truth(tests_[at].condition, parser);
            if (truth == Kind::None) [[unlikely]] {
                return evaluate_from(at, parser);
            }
            if (truth == Kind::True) return returned(at, parser);
        }
        return last_->evaluate(parser);
    }

private:
    struct Test {
        Node* statement;
        Node* condition;
        Node* value;      // what its `return` gives
        Glimpse literal;  // the value's, where it is a literal
    };

    Value returned(size_t at, Parser& parser) const {
        // As Constant::evaluate gives it.
        Value result = (kLiterals >> at & 1) && runtime.shortcuts ? Value::unboxed(tests_[at].literal)
                                                                  : tests_[at].value->evaluate(parser);
        Jump<Value::kReturn>::mark(result);
        return result;
    }

    [[gnu::noinline]] Value evaluate_from(size_t at, Parser& parser) {
        for (; at < kLeading; ++at) {
            if (Value leaving; tests_[at].statement->perform(parser, leaving)) return leaving;
        }
        return last_->evaluate(parser);
    }

    std::array<Test, kLeading> tests_;
    Node* last_;
};

// Whether each statement before the last is a test of the shape ReturnIf.
bool returns_first(std::span<Node* const> statements) {
    return std::all_of(statements.begin(), statements.end() - 1,
                       [](const Node* statement) { return statement->shape == Node::Shape::ReturnIf; });
}

// A bit for each leading statement, of the shape ReturnIf, whose value is a literal.
uint32_t literal_returns(std::span<Node* const> statements) {
    uint32_t literals = 0;
    for (size_t at = 0; at + 1 < statements.size(); ++at) {
        const Node* value = static_cast<Jump<Value::kReturn>*>(
                                static_cast<Conditional<Asking::Whole>*>(statements[at])->if_true())
                                ->value();
        if (value->shape == Node::Shape::Constant) literals |= uint32_t{1} << at;
    }
    return literals;
}

}  // namespace

std::span<Node* const> statements_of(Node* const& body) {
    if (body->shape == Node::Shape::Statements) return static_cast<const Statements*>(body)->all();
    return {&body, 1};
}

Node* run_of_body(Node* body, Compiler& compiler) {
    const std::span<Node* const> statements = statements_of(body);
    if (statements.size() == 2) {
        if (!returns_first(statements)) return compiler.make<BodyOf<1>>(statements);
        if (literal_returns(statements)) return compiler.make<BodyAfterReturns<1, 1>>(statements);
        return compiler.make<BodyAfterReturns<1, 0>>(statements);
    }
    if (statements.size() != 3) return body;
    if (!returns_first(statements)) return compiler.make<BodyOf<2>>(statements);
    switch (literal_returns(statements)) {
        case 0: return compiler.make<BodyAfterReturns<2, 0>>(statements);
        case 1: return compiler.make<BodyAfterReturns<2, 1>>(statements);
        case 2: return compiler.make<BodyAfterReturns<2, 2>>(statements);
        default: return compiler.make<BodyAfterReturns<2, 3>>(statements);
    }
}

Node* Compiler::statements(const zav_ast_t& tree) {
    const std::vector<const zav_ast_t*> elements = elements_of(&tree);
    std::vector<Node*> nodes;
    for (const zav_ast_t* statement : elements) nodes.push_back(required(statement));
    for (size_t at = 0; at + 1 < nodes.size(); ++at) {
        if (nodes[at]->shape != Node::Shape::Loop) continue;
        Mentions later;
        for (size_t after = at + 1; after < elements.size(); ++after) later.gather(elements[after]);
        static_cast<Loop*>(nodes[at])->place_before(std::move(later));
    }
    return nodes.size() == 1 ? nodes.front() : make<Statements>(std::move(nodes));
}

Node* Compiler::conditional(const zav_ast_t& tree) {
    const bool modifier = tree.type == AST_TYPE_IF_MOD;
    Node* condition = required(modifier ? tree.child2 : static_cast<const zav_ast_t*>(tree.value));
    Node* if_true = modifier ? required(tree.child1) : compile(tree.child1);
    Node* if_false = modifier ? required(nullptr) : compile(tree.child2);
    switch (asking_of(condition)) {
        case Asking::Whole: return make<Conditional<Asking::Whole>>(condition, if_true, if_false);
        case Asking::Both: return make<Conditional<Asking::Both>>(condition, if_true, if_false);
        case Asking::Conjuncts: return make<Conditional<Asking::Conjuncts>>(condition, if_true, if_false);
    }
    return nullptr;
}

Node* Compiler::logical(const zav_ast_t& tree) {
    if (tree.type == AST_TYPE_NOT)
        return make<Logical>(tree.type, required(tree.child2), nullptr, location_of(tree));
    return make<Logical>(tree.type, required(tree.child1), required(tree.child2), location_of(tree));
}

Node* Compiler::loop(const zav_ast_t& tree) {
    Node* condition = required(tree.child1);
    switch (asking_of(condition)) {
        case Asking::Whole: return make<While<Asking::Whole>>(tree, condition, required(tree.child2));
        case Asking::Both: return make<While<Asking::Both>>(tree, condition, required(tree.child2));
        case Asking::Conjuncts: return make<While<Asking::Conjuncts>>(tree, condition, required(tree.child2));
    }
    return nullptr;
}

Node* Compiler::jump(const zav_ast_t& tree) {
    Node* value = tree.child1 ? compile(tree.child1) : make<Constant>(Glimpse{Kind::Nil}, location_of(tree));
    if (tree.type == AST_TYPE_BREAK) return make<Jump<Value::kBreak>>(value);
    return make<Jump<Value::kReturn>>(value);
}

}  // namespace zav::eval
