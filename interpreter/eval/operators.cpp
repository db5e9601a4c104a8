// Binary and unary operators. Each is a method of its left or only operand.
#include "interpreter/eval/operators.hpp"

#include "classes/elements.hpp"
#include "interpreter/eval/compiler.hpp"

namespace zav::eval {
namespace {

class Binary : public Node {
public:
    Binary(uint32_t type, Node* left, Node* right, const Location& at)
        : left_(left), right_(right), operator_(type, at) {
        glimpse_through({left, right});
        makes_numbers = true;
    }

protected:
    template <uint32_t kOp>
    [[gnu::noinline]] Value evaluate_operands(Parser& parser) {
        Value left = left_->evaluate(parser);
        if (left.is_raised()) return left;
        left.make_single();
        Value right = operator_.operand(parser, right_);
        if (right.is_raised()) return right;
        const Glimpse result =
            runtime.shortcuts ? calculate<kOp>(left.glimpse(), right.glimpse()) : Glimpse{};
        if constexpr (kOp == AST_TYPE_LSHIFT) {
            if (result.kind == Kind::None) return append_or_send(parser, left, std::move(right));
        }
        return result.kind != Kind::None ? value_of(result) : operator_.call(parser, left, std::move(right));
    }

    // `array << value` where the left side shows a plain Array, without the call of its "<<". False, with
    // nothing evaluated, when it does not show one.
    bool appended(Parser& parser, Value& result) {
        const Glimpse left = left_->can_glimpse() ? look(left_, parser) : Glimpse{};
        if (left.kind != Kind::Object || !if_exactly<Array>(left.object())) return false;
        Value receiver = Value::of(left.object());
        Value right = operator_.operand(parser, right_);
        result = right.is_raised() ? std::move(right) : append_or_send(parser, receiver, std::move(right));
        return true;
    }

    // What Array's "<<" does, while it is the built-in one: one value goes to the end, and the Array is the
    // result. Anything else is sent.
    Value append_or_send(Parser& parser, Value& left, Value&& right) {
        ArrayData* array = runtime.shortcuts && left.kind() == Kind::Object && right.kind() != Kind::None &&
                                   right.kind() != Kind::List
                               ? if_exactly<Array>(left.object())
                               : nullptr;
        if (!array) return operator_.call(parser, left, std::move(right));
        right.make_single();
        if (const Error error = array->append(left.object(), std::move(right))) [[unlikely]] {
            Value result;
            leave_call(error, result, operator_.location(), operator_.name()->c_str(), parser);
            return result;
        }
        return std::move(left);
    }

    Node* left_;
    Node* right_;
    Operator operator_;
};

template <uint32_t kOp>
class BinaryOf : public Binary {
public:
    BinaryOf(Node* left, Node* right, const Location& at) : Binary(kOp, left, right, at) {}

    Value evaluate(Parser& parser) final {
        if constexpr (kOp == AST_TYPE_LSHIFT) {
            if (Value result; runtime.shortcuts && appended(parser, result)) return result;
        }
        if (can_glimpse()) {
            if (const Glimpse result = glimpse(parser); result.kind != Kind::None) return value_of(result);
        }
        return evaluate_operands<kOp>(parser);
    }

    [[gnu::noinline]] Glimpse glimpse(Parser& parser) override {
        const Glimpse left = look(left_, parser);
        if (left.kind == Kind::None || left.kind == Kind::Object) return {};
        return calculate<kOp>(left, look(right_, parser));
    }
};

// Between two leaves, as most operators stand, the usual case needs neither a call nor a stack frame.
template <uint32_t kOp>
class BinaryOfLeaves final : public BinaryOf<kOp> {
public:
    using BinaryOf<kOp>::BinaryOf;

    Glimpse glimpse(Parser& parser) override {
        const Glimpse left = look_at_leaf(this->left_, parser);
        const Glimpse right = look_at_leaf(this->right_, parser);
        if (left.kind == Kind::Integer && right.kind == Kind::Integer)
            return calculate_integers<kOp>(left.integer(), right.integer());
        if (left.is_number() && right.is_number()) return calculate_reals<kOp>(as_real(left), as_real(right));
        return BinaryOf<kOp>::glimpse(parser);
    }
};

class Unary final : public Node {
public:
    Unary(uint32_t type, Node* operand, const Location& at)
        : operand_(operand), message_(intern(op_to_ms(type)), at) {
        if (type == AST_TYPE_UMINUS) glimpse_through({operand});
        makes_numbers = true;
    }

    Value evaluate(Parser& parser) override {
        if (can_glimpse()) {
            if (const Glimpse result = glimpse(parser); result.kind != Kind::None)
                return Value::unboxed(result);
        }
        Value operand = operand_->evaluate(parser);
        if (operand.is_raised()) return operand;
        operand.make_single();
        return message_.send(parser, operand, Arguments());
    }

    Glimpse glimpse(Parser& parser) override {
        const Glimpse operand = look(operand_, parser);
        if (operand.kind == Kind::Float) return Glimpse::of(-operand.real());
        return operand.kind == Kind::Integer ? calculate_integers<AST_TYPE_MINUS>(0, operand.integer())
                                             : Glimpse{};
    }

private:
    Node* operand_;
    Message message_;
};

}  // namespace

Operator::Operator(uint32_t type, const Location& at)
    : calculation_(with_operator(type,
                                 []<uint32_t kOp> {
                                     return Calculation(
                                         [](Glimpse a, Glimpse b) { return eval::calculate<kOp>(a, b); });
                                 })),
      message_(intern(op_to_ms(type)), at) {}

Value Operator::apply(Parser& parser, Value& left, Value right) {
    if (const Glimpse result = calculate(left.glimpse(), right.glimpse()); result.kind != Kind::None)
        return value_of(result);
    return call(parser, left, std::move(right));
}

Value Operator::no_operand(Parser& parser) const {
    return raise(ZavArgumentErrorClass, "No argument is given.", location(), parser);
}

Node* Compiler::binary(const zav_ast_t& tree) {
    Node* left = required(tree.child1);
    Node* right = required(tree.child2);
    return with_operator(tree.type, [&]<uint32_t kOp>() -> Node* {
        if (is_leaf(left) && is_leaf(right)) return make<BinaryOfLeaves<kOp>>(left, right, location_of(tree));
        return make<BinaryOf<kOp>>(left, right, location_of(tree));
    });
}

Node* Compiler::unary(const zav_ast_t& tree) {
    return make<Unary>(tree.type, required(tree.child2), location_of(tree));
}

}  // namespace zav::eval
