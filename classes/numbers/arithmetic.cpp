// Sums, differences, products, quotients, remainders and negation, and the class that each result has.
//
// The four operators share their rules of promotion. An Operation says how one of them is done in each
// representation, and the rows of combine() say which representation a pair of operands calls for.
#include <zavml/scalar.h>

#include <algorithm>
#include <functional>

#include "classes/numbers/exact.hpp"
#include "classes/numbers/operations.hpp"

namespace zav {
namespace {

struct Operation {
    int (*fits_64_bits)(int64_t, int64_t);
    int64_t (*on_integers)(int64_t, int64_t);
    double (*on_doubles)(double, double);
    ComplexDouble (*on_complex)(ComplexDouble, ComplexDouble);
    void (*on_mpz)(mpz_ptr, mpz_srcptr, mpz_srcptr);
    void (*on_mpq)(mpq_ptr, mpq_srcptr, mpq_srcptr);
    int (*on_mpfr)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
    int (*on_mpfr_mpz)(mpfr_ptr, mpfr_srcptr, mpz_srcptr, mpfr_rnd_t);
    int (*on_mpfr_mpq)(mpfr_ptr, mpfr_srcptr, mpq_srcptr, mpfr_rnd_t);
    Mpfr (*on_mpz_mpfr)(mpz_srcptr, mpfr_srcptr);
};

template <typename Function, typename T>
T native(T x, T y) {
    return Function{}(x, y);
}

// In the order of Operator. The compiler's complex product recovers infinities, and its quotient is
// Smith's with scaling, so that no intermediate value leaves the range.
// clang-format off
constexpr Operation kOperations[] = {
    {zavml_test_int64add, native<std::plus<>>, native<std::plus<>>, native<std::plus<>>,
     mpz_add, mpq_add, mpfr_add, mpfr_add_z, mpfr_add_q,
     [](mpz_srcptr x, mpfr_srcptr y) { return mpfr_of(mpfr_add_z, y, x); }},
    {zavml_test_int64sub, native<std::minus<>>, native<std::minus<>>, native<std::minus<>>,
     mpz_sub, mpq_sub, mpfr_sub, mpfr_sub_z, mpfr_sub_q,
     [](mpz_srcptr x, mpfr_srcptr y) { return mpfr_of(mpfr_neg, mpfr_of(mpfr_sub_z, y, x)); }},
    {zavml_test_int64mult, native<std::multiplies<>>, native<std::multiplies<>>, native<std::multiplies<>>,
     mpz_mul, mpq_mul, mpfr_mul, mpfr_mul_z, mpfr_mul_q,
     [](mpz_srcptr x, mpfr_srcptr y) { return mpfr_of(mpfr_mul_z, y, x); }},
    {zavml_test_int64div, native<std::divides<>>, native<std::divides<>>, native<std::divides<>>,
     mpz_tdiv_q, mpq_div, mpfr_div, mpfr_div_z, mpfr_div_q,
     [](mpz_srcptr x, mpfr_srcptr y) { return mpfr_of(mpfr_div, to_mpfr(x), y); }},
};
// clang-format on

constexpr const Operation& operation(Operator which) {
    return kOperations[static_cast<size_t>(which)];
}

// ---- Divisors. A BigFloat that is not a number counts as zero; a Float that is not one does not.

bool is_zero(int64_t x) {
    return x == 0;
}
bool is_zero(double x) {
    return x == 0;
}
bool is_zero(mpz_srcptr x) {
    return mpz_sgn(x) == 0;
}
bool is_zero(mpfr_srcptr x) {
    return mpfr_zero_p(x) || mpfr_nan_p(x);
}
bool is_zero(mpq_srcptr x) {
    return mpq_sgn(x) == 0;
}
bool is_zero(ComplexDouble x) {
    return x == 0.0;
}

// ---- Exact operands give an exact result

bool is_too_long_product(const Operation& op, mpz_srcptr x, mpz_srcptr y) {
    return &op == &operation(Operator::Multiply) && is_too_long(bits_in(x) + bits_in(y) - 1);
}

Result<Value> combine(const Operation& op, mpz_srcptr x, mpz_srcptr y) {
    if (is_too_long_product(op, x, y)) return fail(ZavNumericTooLongExpEC);
    return make_number(mpz_of(op.on_mpz, x, y));
}

uint64_t bits_in_longer_part(mpq_srcptr x) {
    return std::max(bits_in(mpq_numref(x)), bits_in(mpq_denref(x)));
}

// Every operation on fractions multiplies their parts.
Result<Value> combine(const Operation& op, mpq_srcptr x, mpq_srcptr y) {
    ZAV_TRY(check_size(bits_in_longer_part(x) + bits_in_longer_part(y) - 1));
    return make_number(mpq_of(op.on_mpq, x, y));
}

Result<Value> combine(const Operation& op, mpz_srcptr x, mpq_srcptr y) {
    return combine(op, mpq_of(mpq_set_z, x), y);
}

Result<Value> combine(const Operation& op, mpz_srcptr x, int64_t y) {
    return combine(op, x, MpzView(y));
}

Result<Value> combine(const Operation& op, int64_t x, int64_t y) {
    if (op.fits_64_bits(x, y)) return make_number(op.on_integers(x, y));
    return combine(op, MpzView(x), MpzView(y));
}

Result<Value> combine(const Operation& op, int64_t x, mpz_srcptr y) {
    return combine(op, MpzView(x), y);
}

Result<Value> combine(const Operation& op, int64_t x, mpq_srcptr y) {
    return combine(op, MpzView(x), y);
}

// ---- A Float stays one while the result is normal; with a big operand it never does

Result<Value> combine(const Operation& op, double x, double y) {
    if (const double result = op.on_doubles(x, y); is_normal(result)) return make_number(result);
    return make_number(mpfr_of(op.on_mpfr, to_mpfr(x), to_mpfr(y)));
}

Result<Value> combine(const Operation& op, double x, int64_t y) {
    return combine(op, x, to_double(y));
}

Result<Value> combine(const Operation& op, double x, mpz_srcptr y) {
    return make_number(mpfr_of(op.on_mpfr_mpz, to_mpfr(x), y));
}

Result<Value> combine(const Operation& op, double x, mpfr_srcptr y) {
    return make_number(mpfr_of(op.on_mpfr, to_mpfr(x), y));
}

Result<Value> combine(const Operation& op, double x, mpq_srcptr y) {
    return make_number(mpfr_of(op.on_mpfr_mpq, to_mpfr(x), y));
}

Result<Value> combine(const Operation& op, double x, ComplexDouble y) {
    return make_normal_complex(op.on_complex(x, y));
}

// ---- An Integer meets an inexact operand as a double

Result<Value> combine(const Operation& op, int64_t x, double y) {
    return combine(op, to_double(x), y);
}

Result<Value> combine(const Operation& op, int64_t x, mpfr_srcptr y) {
    return combine(op, to_double(x), y);
}

Result<Value> combine(const Operation& op, int64_t x, ComplexDouble y) {
    return combine(op, to_double(x), y);
}

// ---- A BigInteger does so only where a double can hold it

Result<Value> combine(const Operation& op, mpz_srcptr x, mpfr_srcptr y) {
    return make_number(op.on_mpz_mpfr(x, y));
}

Result<Value> combine(const Operation& op, mpz_srcptr x, double y) {
    const double approximation = to_double(x);
    const double result = op.on_doubles(approximation, y);
    if (is_normal(approximation) && is_normal(result)) return make_number(result);
    return combine(op, x, to_mpfr(y));
}

Result<Value> combine(const Operation& op, mpz_srcptr x, ComplexDouble y) {
    return combine(op, ZAV_TRY(require_normal(to_double(x))), y);
}

// ---- Remainders have the sign of the dividend, but for that by a BigFloat, which is the one nearest to 0

Result<Value> remainder_of(int64_t x, int64_t y) {
    return make_number(zavml_test_int64rem(x, y) ? x % y : 0);
}

Result<Value> remainder_of(int64_t x, double y) {
    return make_number(std::fmod(to_double(x), y));
}

Result<Value> remainder_of(int64_t x, mpz_srcptr y) {
    return make_number(mpz_of(mpz_tdiv_r, MpzView(x), y));
}

Result<Value> remainder_of(int64_t x, mpfr_srcptr y) {
    return make_number(mpfr_of(mpfr_remainder, to_mpfr(x), y));
}

// ---- For the evaluator: the rows above for Integers and BigIntegers, the result computed in place

// Where the result goes: into a private BigInteger operand, or a new BigInteger. Either must be exactly of
// the class, as the one that make_number() makes; the left operand is that already.
[[gnu::always_inline]] inline Value exact_target(Value& left, const ExactOperand& x, Value& right,
                                                 const ExactOperand& y, int64_t replaced) {
    if (x.big && is_private(left, replaced)) return std::move(left);
    if (y.big && is_private(right) && right.object()->klass == as_object(ZavBigIntegerClass))
        return std::move(right);
    Result<Value> made = make_empty<BigInteger>();
    return made.error() ? Value() : std::move(made.value());
}

// The rows of the four operators for a BigInteger and an Integer, with the Integer read as GMP's own
// unsigned operand rather than through a view: the same results, without the general functions' setup.
template <Operator kWhich>
void combine_into(mpz_ptr result, mpz_srcptr x, int64_t y) {
    if constexpr (kWhich == Operator::Add) {
        if (y < 0) return mpz_sub_ui(result, x, magnitude(y));
        mpz_add_ui(result, x, y);
    } else if constexpr (kWhich == Operator::Subtract) {
        if (y < 0) return mpz_add_ui(result, x, magnitude(y));
        mpz_sub_ui(result, x, y);
    } else if constexpr (kWhich == Operator::Multiply) {
        mpz_mul_si(result, x, y);
    } else {
        mpz_tdiv_q_ui(result, x, magnitude(y));
        if (y < 0) mpz_neg(result, result);
    }
}

// The same with the Integer first. A quotient by a BigInteger is rare enough to go through a view.
template <Operator kWhich>
void combine_into(mpz_ptr result, int64_t x, mpz_srcptr y) {
    if constexpr (kWhich == Operator::Subtract) {
        combine_into<kWhich>(result, y, x);
        mpz_neg(result, result);
    } else if constexpr (kWhich == Operator::Divide) {
        mpz_tdiv_q(result, MpzView(x), y);
    } else {
        combine_into<kWhich>(result, y, x);
    }
}

// Two BigIntegers take the row's own function, which the compiler calls directly.
template <Operator kWhich>
void combine_into(mpz_ptr result, mpz_srcptr x, mpz_srcptr y) {
    constexpr auto on_mpz = operation(kWhich).on_mpz;
    on_mpz(result, x, y);
}

// Whether the method would refuse the product as too long, for operands as combine_into() takes them.
template <Operator kWhich>
bool is_refused_product(const auto& x, const auto& y) {
    return kWhich == Operator::Multiply && is_too_long(bits_in(x) + bits_in(y) - 1);
}

// The result into its target, or nothing where the method has to be called.
template <Operator kWhich>
Value exact_result(Value& left, const ExactOperand& x, Value& right, const ExactOperand& y, int64_t replaced,
                   const auto& a, const auto& b) {
    if (is_refused_product<kWhich>(a, b)) return {};
    Value result = exact_target(left, x, right, y, replaced);
    if (result.is_nothing()) return {};
    combine_into<kWhich>(*data_of<BigInteger>(result.object()), a, b);
    return result;
}

// ---- Negation

Result<Value> negation(double x) {
    return make_number(-x);
}

Result<Value> negation(mpz_srcptr x) {
    return make_number(mpz_of(mpz_neg, x));
}

Result<Value> negation(mpfr_srcptr x) {
    return make_number(mpfr_of(mpfr_neg, x));
}

}  // namespace

Result<Value> negation(int64_t x) {
    return zavml_test_int64umin(x) ? make_number(-x) : negation(MpzView(x));
}

template <typename Receiver>
Error negate(Call& call) {
    return call.answer(negation(*ZAV_TRY(call.receiver<Receiver>())));
}

template Error negate<Integer>(Call&);
template Error negate<Float>(Call&);
template Error negate<BigInteger>(Call&);
template Error negate<BigFloat>(Call&);

template <typename Receiver>
Error arithmetic(Call& call) {
    const auto rows = [which = call.variant<Operator>()](const auto& x, const auto& y) -> Result<Value> {
        if (which == Operator::Divide && is_zero(y)) return fail(ZavNumericZeroDivEC);
        return combine(operation(which), x, y);
    };
    if constexpr (std::is_same_v<Receiver, Float>) {
        return answer_binary<Receiver>(call, kAnyNumberFloatFirst, rows, kExpectingNumber);
    } else {
        return answer_binary<Receiver>(call, kAnyNumber, rows, kExpectingNumber);
    }
}

template Error arithmetic<Integer>(Call&);
template Error arithmetic<Float>(Call&);
template Error arithmetic<BigInteger>(Call&);

template <Operator kWhich>
Value exact_arithmetic(Value& left, Value& right, int64_t replaced) {
    const ExactOperand x = exact_operand(left, true);
    const ExactOperand y = x.which ? exact_operand(right, false) : ExactOperand{};
    if (!y.which) return {};
    if (kWhich == Operator::Divide && (y.big ? is_zero(y.big) : is_zero(y.integer))) return {};
    if (x.big && y.big) return exact_result<kWhich>(left, x, right, y, replaced, x.big, y.big);
    if (x.big) return exact_result<kWhich>(left, x, right, y, replaced, x.big, y.integer);
    if (y.big) return exact_result<kWhich>(left, x, right, y, replaced, x.integer, y.big);

    const Operation& op = operation(kWhich);
    if (op.fits_64_bits(x.integer, y.integer))
        return Value::unboxed(Glimpse::of(op.on_integers(x.integer, y.integer)));
    const MpzView x_view(x.integer), y_view(y.integer);
    return exact_result<kWhich>(left, x, right, y, replaced, static_cast<mpz_srcptr>(x_view),
                                static_cast<mpz_srcptr>(y_view));
}

template Value exact_arithmetic<Operator::Add>(Value&, Value&, int64_t);
template Value exact_arithmetic<Operator::Subtract>(Value&, Value&, int64_t);
template Value exact_arithmetic<Operator::Multiply>(Value&, Value&, int64_t);
template Value exact_arithmetic<Operator::Divide>(Value&, Value&, int64_t);

Value complex_arithmetic(Operator which, Value& left, Value& right) {
    const auto plain_complex = [](const Glimpse& look) {
        const Object* object = look.kind == Kind::Object ? look.object() : nullptr;
        return object && object->inline_type == Complex::kType && !object->rare && !object->dead();
    };
    const Glimpse x = left.glimpse();
    const Glimpse y = right.glimpse();
    if (!plain_complex(x) || x.object()->klass != as_object(ZavComplexClass) ||
        (x.object()->marks & Object::kOwnLookup))
        return {};
    ComplexDouble operand;
    if (y.kind == Kind::Integer) {
        operand = ComplexDouble(y.integer());
    } else if (y.kind == Kind::Float) {
        operand = ComplexDouble(y.real());
    } else if (plain_complex(y)) {
        operand = *data_of<Complex>(y.object());
    } else {
        return {};
    }
    Result<Value> result = complex_arithmetic(which, *data_of<Complex>(x.object()), operand);
    return result.error() ? Value() : std::move(result.value());
}

// No divisor is refused beforehand: the quotient by zero fails like any result that is not finite.
Result<Value> complex_arithmetic(Operator which, ComplexDouble x, ComplexDouble y) {
    return make_normal_complex(operation(which).on_complex(x, y));
}

Error integer_remainder(Call& call) {
    const auto rows = [](int64_t x, const auto& y) -> Result<Value> {
        if (is_zero(y)) return fail(ZavNumericZeroDivEC);
        return remainder_of(x, y);
    };
    return answer_binary<Integer>(call, Among<Integer, Float, BigInteger, BigFloat>{}, rows,
                                  Refusal{"Expecting integer or double as the input parameter."});
}

Error bigfloat_product(Call& call) {
    const auto rows = [](mpfr_srcptr x, const auto& y) {
        return make_number(mpfr_of(mpfr_mul, x, to_mpfr(y)));
    };
    return answer_binary<BigFloat>(call, Among<BigFloat, Float>{}, rows,
                                   Refusal{"Expecting Float or BigFloat object as the input parameter."});
}

// The sum is the one that the operand would give as the receiver.
Error rational_sum(Call& call) {
    const auto rows = [](mpq_srcptr x, const auto& y) { return combine(operation(Operator::Add), y, x); };
    return answer_binary<Rational>(call, Among<Rational, Integer, Float>{}, rows,
                                   Refusal{"Expecting integer, rational or float as the input parameter."});
}

}  // namespace zav
