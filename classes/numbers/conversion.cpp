// Numbers as numbers of another class, and as text. Only these conversions lead from a big class back to a
// small one; where the value does not fit the small class, it stays in the big one.
#include <zavkl/str.h>

#include <cstring>
#include <string>
#include <zavxx/owners.hpp>

#include "classes/numbers/operations.hpp"

namespace zav {
namespace {

// ---- To an integer, toward zero

Result<Value> truncated(Value&, double x) {
    constexpr double kLimit = -static_cast<double>(INT64_MIN);
    if (x >= -kLimit && x < kLimit) return make_number(static_cast<int64_t>(x));
    if (!std::isfinite(x)) return fail(ZavNumericInvArgEC);
    return make_number(mpz_of(mpz_set_d, x));
}

Result<Value> truncated(Value& self, mpz_srcptr x) {
    int64_t small = 0;
    return zav_mpz_export_int64(x, &small) ? make_number(small) : self.share();
}

Result<Value> truncated(Value&, mpfr_srcptr x) {
    if (!mpfr_number_p(x)) return fail(ZavNumericInvArgEC);
    if (mpfr_fits_slong_p(x, MPFR_RNDZ)) return make_number(mpfr_get_si(x, MPFR_RNDZ));
    return make_number(mpz_of(mpfr_get_z, x, MPFR_RNDZ));
}

Result<Value> truncated(Value&, mpq_srcptr x) {
    Mpz quotient = mpz_of(mpz_tdiv_q, mpq_numref(x), mpq_denref(x));
    int64_t small = 0;
    return zav_mpz_export_int64(quotient, &small) ? make_number(small) : make_number(std::move(quotient));
}

// ---- To a fraction, exactly

Result<Mpq> exact_fraction(int64_t x) {
    return mpq_of(mpq_set_si, x, 1u);
}

Result<Mpq> exact_fraction(double x) {
    if (!std::isfinite(x)) return fail(ZavNumericInvArgEC);
    return mpq_of(mpq_set_d, x);
}

Result<Mpq> exact_fraction(mpz_srcptr x) {
    return mpq_of(mpq_set_z, x);
}

Result<Mpq> exact_fraction(mpfr_srcptr x) {
    if (!mpfr_number_p(x)) return fail(ZavNumericInvArgEC);
    return mpq_of(mpfr_get_q, x);
}

// ---- To the operand of a Complex

constexpr char kTooLarge[] = "Argument is too large.";

// A number that a double holds as it is, or a ComplexDouble.
template <typename T>
Result<ComplexDouble> operand_from(const T& y) {
    return ComplexDouble(y);
}

Result<ComplexDouble> operand_from(const Mpz& y) {
    if (!mpz_fits_sint_p(y)) return fail(ZavNumericInvArgEC, kTooLarge);
    return ComplexDouble(to_double(y));
}

template <typename Record>
Result<ComplexDouble> operand_from(const Multiprecision<Record>& y) {
    return ComplexDouble(ZAV_TRY(require_normal(to_double(y), kTooLarge)));
}

// The digits can be too many for the memory, which must not be left for GMP to find out.
Result<Malloced<char>> room_for_digits(size_t digits) {
    constexpr size_t kPunctuation = sizeof "(-/)";
    Malloced<char> text(static_cast<char*>(std::malloc(digits + kPunctuation)));
    if (!text) return fail(ZAVKL_EC_MEM_ALLOC);
    return text;
}

}  // namespace

template <typename Receiver>
Error to_integer(Call& call) {
    return call.answer(truncated(call.self(), *ZAV_TRY(call.receiver<Receiver>())));
}

template Error to_integer<Float>(Call&);
template Error to_integer<BigInteger>(Call&);
template Error to_integer<BigFloat>(Call&);
template Error to_integer<Rational>(Call&);

template <typename Receiver>
Error to_float(Call& call) {
    const auto& x = *ZAV_TRY(call.receiver<Receiver>());
    if (const double result = to_double(x); is_normal(result)) return call.answer(make_number(result));
    return std::is_same_v<Receiver, BigFloat> ? call.answer_self() : call.answer(make_number(to_mpfr(x)));
}

template Error to_float<Integer>(Call&);
template Error to_float<BigInteger>(Call&);
template Error to_float<BigFloat>(Call&);
template Error to_float<Rational>(Call&);

template <typename Receiver>
Error to_rational(Call& call) {
    const auto& x = *ZAV_TRY(call.receiver<Receiver>());
    return call.answer(make_number(ZAV_TRY(exact_fraction(x))));
}

template Error to_rational<Integer>(Call&);
template Error to_rational<Float>(Call&);
template Error to_rational<BigInteger>(Call&);
template Error to_rational<BigFloat>(Call&);

// A Float is passed on whatever it holds.
template <typename Receiver>
Error to_complex(Call& call) {
    const double real = to_double(*ZAV_TRY(call.receiver<Receiver>()));
    if (!std::is_same_v<Receiver, Float>) ZAV_TRY(require_normal(real));
    return call.answer(make_number(ComplexDouble(real)));
}

template Error to_complex<Integer>(Call&);
template Error to_complex<Float>(Call&);
template Error to_complex<BigInteger>(Call&);
template Error to_complex<BigFloat>(Call&);
template Error to_complex<Rational>(Call&);

Result<ComplexDouble> complex_operand(Call& call) {
    const auto row = [](const auto& y) { return operand_from(y); };
    return dispatch(*ZAV_TRY(call.operand()), kAnyNumber, row, kExpectingNumber);
}

Error answer_with_point(Call& call, const char* text) {
    return zavkl_str_is_integer(text) ? call.answer_text(std::string(text) + ".0") : call.answer_text(text);
}

// The text of most numbers fits on the stack, and needs no malloc() of its own.
Error answer_digits(Call& call, mpz_srcptr x) {
    constexpr size_t kFewDigits = 400;
    const size_t digits = mpz_sizeinbase(x, kDecimal);
    if (digits < kFewDigits) {
        char text[kFewDigits + 2];  // a sign and the NUL
        return call.answer_text(mpz_get_str(text, kDecimal, x));
    }
    const Malloced<char> text = ZAV_TRY(room_for_digits(digits));
    return call.answer_text(mpz_get_str(text.get(), kDecimal, x));
}

Error answer_digits(Call& call, mpq_srcptr x) {
    const size_t digits = mpz_sizeinbase(mpq_numref(x), kDecimal) + mpz_sizeinbase(mpq_denref(x), kDecimal);
    const Malloced<char> room = ZAV_TRY(room_for_digits(digits));
    char* text = room.get();
    text[0] = '(';
    mpq_get_str(text + 1, kDecimal, x);
    return call.answer_text(std::strcat(text, ")"));
}

Result<Value> convert(Value& value, Name method) {
    Value result;
    ZAV_TRY(send(value, method, {}, result));
    if (result.is_raised() || result.kind() == Kind::Error) return carry(std::move(result));
    if (!result.is_nothing()) result.make_single();
    return result;
}

}  // namespace zav
