// A binary operator at one place in a script, shared by `a + b` and `a += b`.
#pragma once

#include "interpreter/eval/arithmetic.hpp"
#include "interpreter/eval/node.hpp"

namespace zav::eval {

class Operator {
public:
    Operator(uint32_t type, const Location& at);

    Name name() const { return message_.name(); }
    const Location& location() const { return message_.location(); }

    // Nothing when the method has to be called.
    Glimpse calculate(Glimpse left, Glimpse right) const {
        return runtime.shortcuts ? calculation_(left, right) : Glimpse{};
    }

    Value call(Parser& parser, Value& left, Value&& right) {
        return message_.send(parser, left, std::move(right));
    }

    // The one or the other.
    Value apply(Parser& parser, Value& left, Value right);

    // Evaluates the right operand, which must yield something.
    Value operand(Parser& parser, Node* node) const {
        Value value = node->evaluate(parser);
        if (value.is_nothing()) [[unlikely]] {
            value = no_operand(parser);
        }
        return value;
    }

    Value no_operand(Parser& parser) const;

private:
    Calculation calculation_;
    Message message_;
};

// The value for what a calculation gave: comparisons answer with the shared true and false.
inline Value value_of(Glimpse result) {
    return result.is_number() ? Value::unboxed(result) : Value::boolean(result.kind == Kind::True);
}

}  // namespace zav::eval
