// The six number classes, and how an operation finds its rule for the class of an operand.
//
// An operation is a set of overloads, one row for each kind of operand: int64_t, double, mpz_srcptr,
// mpfr_srcptr, mpq_srcptr and ComplexDouble. A row works out its result before it makes the object,
// because making one may run a script's "init", which could change the operands.
#pragma once

#include <zav/bigfloat.h>
#include <zav/biginteger.h>
#include <zav/complex.h>
#include <zav/config.h>
#include <zav/rational.h>

#include <cmath>
#include <complex>
#include <limits>

#include "classes/numbers/multiprecision.hpp"
#include "engine/native/call.hpp"

namespace zav {

using ComplexDouble = std::complex<double>;
static_assert(sizeof(ComplexDouble) == sizeof(zav_complex_t));

struct BigInteger {
    using Data = Mpz;
    static constexpr uint32_t kType = ZAV_DTYPE_BIGINTEGER;
    static zavkl_obj_t* klass() { return ZavBigIntegerClass; }
};

struct BigFloat {
    using Data = Mpfr;
    static constexpr uint32_t kType = ZAV_DTYPE_BIGFLOAT;
    static zavkl_obj_t* klass() { return ZavBigFloatClass; }
};

struct Rational {
    using Data = Mpq;
    static constexpr uint32_t kType = ZAV_DTYPE_RATIONAL;
    static zavkl_obj_t* klass() { return ZavRationalClass; }
};

struct Complex {
    using Data = ComplexDouble;
    static constexpr uint32_t kType = ZAV_DTYPE_COMPLEX;
    static zavkl_obj_t* klass() { return ZavComplexClass; }
};

// ---- Doubles

// The decimal digits that survive a trip through a double.
inline constexpr int kDoubleDigits = std::numeric_limits<double>::digits10;

// Whether a result may stay a double.
inline bool is_normal(double x) {
    return std::isnormal(x) || x == 0 || (ZavFPAllowSubnormal && std::isfinite(x));
}

// The double, or ZavNumericInvArgEC when it is not normal.
inline Result<double> require_normal(double x, const char* message = nullptr) {
    if (!is_normal(x)) return fail(ZavNumericInvArgEC, message);
    return x;
}

// GMP's numbers are truncated, the others rounded to the nearest.
inline double to_double(int64_t x) {
    return static_cast<double>(x);
}
inline double to_double(double x) {
    return x;
}
inline double to_double(mpz_srcptr x) {
    return mpz_get_d(x);
}
inline double to_double(mpfr_srcptr x) {
    return mpfr_get_d(x, MPFR_RNDN);
}
inline double to_double(mpq_srcptr x) {
    return mpq_get_d(x);
}

// ---- Results. The type of the value chooses the class; nothing is ever demoted.

inline constexpr char kCannotCreateRational[] = "Cannot create rational.";

inline Result<Value> make_number(int64_t x) {
    return make<Integer>(x).wrap("Cannot create integer.");
}
inline Result<Value> make_number(double x) {
    return make<Float>(x).wrap("Cannot create float.");
}
inline Result<Value> make_number(Mpz&& x) {
    Value number = ZAV_TRY(make_empty<BigInteger>());
    *ZAV_TRY(require<BigInteger>(number.object())) = std::move(x);
    return number;
}
inline Result<Value> make_number(Mpfr x) {
    return make<BigFloat>(std::move(x));
}
inline Result<Value> make_number(Result<Mpq> x) {
    return make<Rational>(ZAV_TRY(x, kCannotCreateRational)).wrap(kCannotCreateRational);
}
inline Result<Value> make_number(ComplexDouble x) {
    return make<Complex>(x);
}

// There is no wider class for a Complex to continue in.
inline Result<Value> make_normal_complex(ComplexDouble x) {
    if (!is_normal(x.real()) || !is_normal(x.imag())) return fail(ZavNumericInvArgEC);
    return make_number(x);
}

// The BigFloat, or ZavNumericTooLongExpEC when even its range was left.
inline Result<Value> make_finite_bigfloat(Mpfr x) {
    if (!mpfr_number_p(x.get())) return fail(ZavNumericTooLongExpEC);
    return make_number(std::move(x));
}

// In canonical form; fails for a zero denominator.
Result<Mpq> fraction(mpz_srcptr numerator, mpz_srcptr denominator);

// ---- Texts

inline constexpr int kDecimal = 10;
inline constexpr int kBaseByPrefix = 0;  // to GMP's readers

// For a text that a setter cannot read.
inline Error invalid_string(const char* text) {
    return failf(0, "Invalid string: '%s'", text);
}

// ---- Dispatch

// The classes that an operation takes. An object with the data of several counts as the first of them.
template <typename... Classes>
struct Among {};

inline constexpr Among<Integer, Float, BigInteger, BigFloat, Rational, Complex> kAnyNumber;
inline constexpr Among<Float, Integer, BigInteger, BigFloat, Rational, Complex> kAnyNumberFloatFirst;
inline constexpr Among<Float, Integer, BigInteger, BigFloat, Rational> kAnyReal;

// Gives `row(data)` for the value's class, or `otherwise()`.
template <typename First, typename... Rest>
auto dispatch(Value& value, Among<First, Rest...>, const auto& row, const auto& otherwise)
    -> decltype(row(std::declval<const typename First::Data&>())) {
    if (const auto* data = value.as<First>()) return row(*data);
    if constexpr (sizeof...(Rest) > 0) {
        return dispatch(value, Among<Rest...>{}, row, otherwise);
    } else {
        return otherwise();
    }
}

// The usual `otherwise`.
struct Refusal {
    const char* message;

    Error operator()() const { return fail(ZavArgTypeIncorrectEC, message); }
};

inline constexpr Refusal kExpectingNumber{"Expecting number as the input parameter."};

// Answers with `rows(receiver, operand)`.
template <typename Receiver>
Error answer_binary(Call& call, auto classes, const auto& rows, const auto& otherwise) {
    const auto& x = *ZAV_TRY(call.receiver<Receiver>());
    const auto row = [&](const auto& y) -> Result<Value> { return rows(x, y); };
    return call.answer(dispatch(*ZAV_TRY(call.operand()), classes, row, otherwise));
}

}  // namespace zav
