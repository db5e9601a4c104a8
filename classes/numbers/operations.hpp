// What the number classes have in common. Each method here is defined once, beside its rows, and
// instantiated there for the classes that have it.
#pragma once

#include "classes/numbers/exact.hpp"
#include "classes/numbers/number.hpp"

namespace zav {

// ---- The evaluator's operands (exact.hpp)

// An Integer or a BigInteger, as the built-in methods of both read it.
struct ExactOperand {
    enum Which : uint8_t { kNeither, kInteger, kBigInteger } which = kNeither;
    int64_t integer = 0;
    mpz_srcptr big = nullptr;
};

// A receiver must be exactly of its class, so that its methods are the built-in ones. Any operand whose
// only data is a BigInteger's is read as one, as dispatch() would.
inline ExactOperand exact_operand(const Value& value, bool receiver) {
    const Glimpse look = value.glimpse();
    if (look.kind == Kind::Integer) return {ExactOperand::kInteger, look.integer()};
    if (look.kind != Kind::Object) return {};
    Object* object = look.object();
    if (object->inline_type != BigInteger::kType || object->rare || object->dead()) return {};
    if (receiver && (object->klass != as_object(ZavBigIntegerClass) || (object->marks & Object::kOwnLookup)))
        return {};
    return {ExactOperand::kBigInteger, 0, *data_of<BigInteger>(object)};
}

// ---- arithmetic.cpp

// The variant is the Operator.
template <typename Receiver>
Error arithmetic(Call& call);

template <typename Receiver>
Error negate(Call& call);

Error integer_remainder(Call& call);
Error bigfloat_product(Call& call);
Error rational_sum(Call& call);

Result<Value> negation(int64_t x);
Result<Value> complex_arithmetic(Operator which, ComplexDouble x, ComplexDouble y);

// ---- power.cpp

template <typename Receiver>
Error power(Call& call);

Result<Value> double_power(double base, double exponent);
Result<Value> complex_power(ComplexDouble base, ComplexDouble exponent);

// ---- comparison.cpp

template <typename Receiver>
Error compare(Call& call);

// ---- conversion.cpp

template <typename Receiver>
Error to_integer(Call& call);

template <typename Receiver>
Error to_float(Call& call);

template <typename Receiver>
Error to_rational(Call& call);

template <typename Receiver>
Error to_complex(Call& call);

// Answers with the text of a floating-point number, which must not look like an integer.
Error answer_with_point(Call& call, const char* text);

// Answers with the decimal digits of an integer, or of a fraction in parentheses.
Error answer_digits(Call& call, mpz_srcptr x);
Error answer_digits(Call& call, mpq_srcptr x);

// What a conversion method of any object yields, which may be nothing.
Result<Value> convert(Value& value, Name method);

// The last argument as the operand of a Complex.
Result<ComplexDouble> complex_operand(Call& call);

// The conversion of a class to itself.
inline Error itself(Call& call) {
    return call.answer_self();
}

template <typename Receiver>
Error checked_itself(Call& call) {
    ZAV_TRY(call.receiver<Receiver>());
    return call.answer_self();
}

}  // namespace zav
