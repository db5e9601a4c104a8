// A binary operator at one place in a script, shared by `a + b` and `a += b`.
#pragma once

#include "interpreter/eval/arithmetic.hpp"
#include "interpreter/eval/node.hpp"

namespace zav {
class StringData;
}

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

    // What the built-in arithmetic and comparisons of Integer and BigInteger give where a BigInteger takes
    // part or a result leaves 64 bits (exact.hpp, also for `replaced`); nothing when the method has to be
    // called.
    // Also what Complex's arithmetic gives (exact.hpp), and what String's and Symbol's "<=>", and
    // Comparable's comparisons by it, give for a String or a Symbol (compare_objects).
    Value calculate_exactly(Value& left, Value& right, int64_t replaced = 0) const;

    Value call(Parser& parser, Value& left, Value&& right) {
        return message_.send(parser, left, std::move(right));
    }

    // What String's own "+" or "<<" gives, worked out here; nothing when the method has to be called.
    // `replaced` holders of the left operand are about to hold the result instead.
    Value join(Value& left, std::string_view right, int64_t replaced = 0) const;
    Value join(Value& left, Value& right, int64_t replaced = 0) const;

    // The text of a String that String's own "+" or "<<" would join, which the operator may change in
    // place; null when the method has to be called.
    StringData* joinable(Object* left) const;

    // The first of those that gives a value, or else the call.
    Value apply(Parser& parser, Value& left, Value right, int64_t replaced = 0);

    // Evaluates the right operand, which must yield something.
    Value operand(Parser& parser, Node* node) const {
        Value value = node->evaluate(parser);
        if (value.is_nothing()) [[unlikely]] {
            value = no_operand(parser);
        }
        return value;
    }

    Value no_operand(Parser& parser) const;

    // What String's "<=>", or a comparison by it, gives for a String and the text; nothing when the method
    // has to be called.
    Value compare_texts(Value& left, std::string_view right) const;
    Glimpse compare_texts(Object* left, std::string_view right) const;

    // The same for a String or a Symbol and any operand, as String's or Symbol's "<=>" and Comparable's
    // comparisons by it give it.
    Glimpse compare_objects(Object* left, Glimpse right) const;

private:
    Value calculate_others(Value& left, Value& right) const;
    Glimpse order_of_texts(std::string_view left, std::string_view right) const;
    Glimpse order_of(int order) const;

    Calculation calculation_;
    uint32_t exact_ = 0;  // the operator, where calculate_exactly() knows it
    uint32_t joins_ = 0;  // AST_TYPE_PLUS or AST_TYPE_LSHIFT, the operators that join Strings
    Message message_;
};

}  // namespace zav::eval
