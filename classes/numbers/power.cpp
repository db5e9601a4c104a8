// Powers. An integer to an integer's power is exact, and a Rational when the exponent is negative. Every
// other power is tried in doubles where they can hold the operands, and in MPFR where they cannot.
#include <zavml/scalar.h>

#include "classes/numbers/operations.hpp"

namespace zav {
namespace {

// The greatest exponents of an exact power: between two Integers, and with a BigInteger on either side.
constexpr uint64_t kMaxIntegerExponent = UINT32_MAX;
constexpr uint64_t kMaxBigExponent = UINT32_MAX - 1;

// The length of a power in bits, for an exponent of at most 32 bits.
uint64_t bits_in_power(mpz_srcptr base, uint64_t exponent) {
    if (mpz_sgn(base) == 0) return 1;
    long scale = 0;
    const double mantissa = mpz_get_d_2exp(&scale, base);
    const double bits = (std::log2(std::abs(mantissa)) + to_double(scale)) * static_cast<double>(exponent);
    return static_cast<uint64_t>(std::min(bits, to_double(INT64_MAX))) + 1;
}

Result<Value> exact_power(mpz_srcptr base, mpz_srcptr exponent, uint64_t max_exponent) {
    if (mpz_cmpabs_ui(exponent, max_exponent) > 0) return fail(ZavNumericTooLongExpEC);
    const uint64_t count = mpz_get_ui(exponent);  // the magnitude
    ZAV_TRY(check_size(bits_in_power(base, count)));
    Mpz result = mpz_of(mpz_pow_ui, base, count);
    if (mpz_sgn(exponent) < 0) return make_number(fraction(MpzView(1), result));
    return make_number(std::move(result));
}

bool is_whole(mpq_srcptr x) {
    return mpz_cmp_ui(mpq_denref(x), 1) == 0;
}

// ---- An Integer base

Result<Value> power_of(int64_t x, int64_t y) {
    const int64_t size = x == INT64_MIN || y == INT64_MIN ? -1 : zavml_i64pow(std::abs(x), std::abs(y));
    if (size < 0) return exact_power(MpzView(x), MpzView(y), kMaxIntegerExponent);
    const int64_t result = x < 0 && y % 2 != 0 ? -size : size;
    return y < 0 ? make_number(fraction(MpzView(1), MpzView(result))) : make_number(result);
}

Result<Value> power_of(int64_t x, double y) {
    return double_power(to_double(x), y);
}

Result<Value> power_of(int64_t x, mpz_srcptr y) {
    return exact_power(MpzView(x), y, kMaxBigExponent);
}

Result<Value> power_of(int64_t x, mpfr_srcptr y) {
    return make_number(mpfr_of(mpfr_pow, to_mpfr(x), y));
}

Result<Value> power_of(int64_t x, mpq_srcptr y) {
    if (!is_whole(y)) return power_of(x, ZAV_TRY(require_normal(to_double(y))));
    int64_t exponent = 0;
    if (!zav_mpz_export_int64(mpq_numref(y), &exponent)) return fail(ZavNumericTooLongExpEC);
    return power_of(x, exponent);
}

Result<Value> power_of(int64_t x, ComplexDouble y) {
    return complex_power(to_double(x), y);
}

// ---- A Float base

// Where MPFR found no finite power, there may still be a complex one.
Result<Value> finite_or_in_doubles(Mpfr result, double x, double y) {
    if (mpfr_number_p(result.get())) return make_number(std::move(result));
    return double_power(x, ZAV_TRY(require_normal(y)));
}

Result<Value> power_of(double x, int64_t y) {
    return double_power(x, to_double(y));
}

Result<Value> power_of(double x, double y) {
    return double_power(x, y);
}

Result<Value> power_of(double x, mpz_srcptr y) {
    if (mpz_fits_sint_p(y)) return double_power(x, to_double(y));
    return finite_or_in_doubles(mpfr_of(mpfr_pow_z, to_mpfr(x), y), x, to_double(y));
}

Result<Value> power_of(double x, mpfr_srcptr y) {
    return finite_or_in_doubles(mpfr_of(mpfr_pow, to_mpfr(x), y), x, to_double(y));
}

Result<Value> power_of(double x, mpq_srcptr y) {
    return double_power(x, ZAV_TRY(require_normal(to_double(y))));
}

Result<Value> power_of(double x, ComplexDouble y) {
    return complex_power(x, y);
}

// ---- A BigInteger base

// A Float exponent is taken as it is; any other must have a normal double.
template <typename Exponent>
Result<Value> inexact_power(mpz_srcptr x, Exponent y) {
    const double base = to_double(x);
    const double exponent = to_double(y);
    if (is_normal(base) && (std::is_same_v<Exponent, double> || is_normal(exponent))) {
        return double_power(base, exponent);
    }
    return make_finite_bigfloat(mpfr_of(mpfr_pow, to_mpfr(x), to_mpfr(y)));
}

Result<Value> power_of(mpz_srcptr x, mpz_srcptr y) {
    const bool divides = mpz_sgn(y) < 0 && mpz_cmpabs_ui(y, kMaxBigExponent) <= 0;
    if (divides && mpz_sgn(x) == 0) return fail(ZavNumericZeroDivEC);
    return exact_power(x, y, kMaxBigExponent);
}

Result<Value> power_of(mpz_srcptr x, int64_t y) {
    return power_of(x, MpzView(y));
}

Result<Value> power_of(mpz_srcptr x, double y) {
    return inexact_power(x, y);
}

Result<Value> power_of(mpz_srcptr x, mpfr_srcptr y) {
    return inexact_power(x, y);
}

Result<Value> power_of(mpz_srcptr x, mpq_srcptr y) {
    return is_whole(y) ? power_of(x, mpq_numref(y)) : inexact_power(x, y);
}

Result<Value> power_of(mpz_srcptr x, ComplexDouble y) {
    return complex_power(ZAV_TRY(require_normal(to_double(x))), y);
}

}  // namespace

// A negative exponent gives the reciprocal of the power with the positive one.
Result<Value> double_power(double base, double exponent) {
    const double positive = std::pow(base, std::abs(exponent));
    if (std::isnan(positive)) return complex_power(base, exponent);
    const double result = exponent < 0 ? 1 / positive : positive;
    if (is_normal(positive) && is_normal(result)) return make_number(result);
    return make_number(mpfr_of(mpfr_pow, to_mpfr(base), to_mpfr(exponent)));
}

Result<Value> complex_power(ComplexDouble base, ComplexDouble exponent) {
    return make_normal_complex(std::exp(exponent * std::log(base)));
}

template <typename Receiver>
Error power(Call& call) {
    const auto rows = [](const auto& x, const auto& y) { return power_of(x, y); };
    return answer_binary<Receiver>(call, kAnyNumber, rows, kExpectingNumber);
}

template Error power<Integer>(Call&);
template Error power<Float>(Call&);
template Error power<BigInteger>(Call&);

}  // namespace zav
