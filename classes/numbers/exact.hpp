// What the built-in operators of Integer and BigInteger give when a BigInteger takes part, or when a sum,
// difference, product or quotient of Integers leaves 64 bits, for the evaluator to work out without a
// call; and what Complex's arithmetic gives. They work only while runtime.shortcuts holds, and only where
// the receiver is exactly of its class, whose methods are then the built-in ones, and the operand is a
// plain number or has nothing but the data that those methods read the same way.
#pragma once

#include <optional>

#include "engine/objects/value.hpp"

namespace zav {

enum class Operator { Add, Subtract, Multiply, Divide };

// What "+", "-", "*" or "/" gives; nothing where the method has to be called: for other operands, and
// wherever it fails (a zero divisor, a product too long), so that its error stays its own. An operand
// that is a private BigInteger (is_private, with `replaced` for the left one) becomes the result. Each
// operator has a function of its own, which the caller names, so that no dispatch on it stands between
// the evaluator and GMP.
template <Operator kWhich>
Value exact_arithmetic(Value& left, Value& right, int64_t replaced = 0);

// What Complex's "+", "-", "*" or "/" gives where the receiver is exactly a Complex and the operand an
// Integer, a Float or has nothing but a Complex's data; nothing where the method has to be called, and
// wherever it fails (a result that is not finite), so that its error stays its own.
Value complex_arithmetic(Operator which, Value& left, Value& right);

// The sign that "<=>" answers with, from which Comparable's comparisons follow; nothing where the method
// has to be called.
std::optional<int> exact_order(Value& left, Value& right);

// The same for two Integers or two Floats as they lie in cells, by the rows of their built-in "<=>";
// nothing for any other pair.
std::optional<int> order_of_numbers(Glimpse left, Glimpse right);

}  // namespace zav
