// Overflow tests, integer powers, tolerant comparison, and the limits of the floating-point types under the
// names that the MACHAR routine gave them.
#include <zavml/scalar.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

using Double = std::numeric_limits<double>;

constexpr int32_t kRoundsToNearest = 2;
constexpr int32_t kUnderflowsGradually = 3;

}  // namespace

const int32_t ZavmlDblIbeta = Double::radix;
const int32_t ZavmlDblIt = Double::digits;
// The two flags add up: rounding to nearest and gradual underflow give 2 + 3 = 5.
const int32_t ZavmlDblIrnd = (Double::round_style == std::round_to_nearest ? kRoundsToNearest : 0) +
                             (Double::denorm_min() < Double::min() ? kUnderflowsGradually : 0);
const int32_t ZavmlDblMachep = 1 - Double::digits;
const int32_t ZavmlDblNegep = -Double::digits;
// For a 64-bit double this is the width of 1024 + 1021 = 2045, which is 11 bits.
const int32_t ZavmlDblIexp = std::bit_width(unsigned{Double::max_exponent - Double::min_exponent});
// The library counts exponents for a fraction below 1, so its -1021 becomes -1022, and 2 to that
// power is ZavmlDblXmin.
const int32_t ZavmlDblMinexp = Double::min_exponent - 1;
const int32_t ZavmlDblMaxexp = Double::max_exponent;
const double ZavmlDblEps = Double::epsilon();
const double ZavmlDblEpsneg = Double::epsilon() / Double::radix;
const double ZavmlDblXmin = Double::min();
const double ZavmlDblXmax = Double::max();
const float ZavmlFltEps = std::numeric_limits<float>::epsilon();
const float ZavmlFltXmin = std::numeric_limits<float>::min();

// Returns 1 if the sum fits. The builtin needs somewhere to put it, and the parameter is only a
// local copy.
int zavml_test_int64add(int64_t a, int64_t b) {
    return !__builtin_add_overflow(a, b, &a);
}

int zavml_test_int64sub(int64_t a, int64_t b) {
    return !__builtin_sub_overflow(a, b, &a);
}

int zavml_test_int64mult(int64_t a, int64_t b) {
    return !__builtin_mul_overflow(a, b, &a);
}

// Besides division by 0, one quotient fails: INT64_MIN / -1 is 2^63, one more than the type holds.
int zavml_test_int64div(int64_t a, int64_t b) {
    return b != 0 && !(a == INT64_MIN && b == -1);
}

// The processor finds a remainder by dividing, and traps where the quotient does not fit.
int zavml_test_int64rem(int64_t a, int64_t b) {
    return zavml_test_int64div(a, b);
}

int zavml_test_int64umin(int64_t a) {
    return a != INT64_MIN;
}

// Squares the base once per binary digit of the exponent and multiplies in those whose digit is 1:
// 3^5 is 3 * 81. An exponent of 0 gives 1, even for base 0. As no valid power is negative, -1 can
// stand for failure.
int64_t zavml_i64pow(int64_t base, int64_t exponent) {
    constexpr int64_t kNoPower = -1;
    if (base < 0 || exponent < 0) return kNoPower;
    int64_t power = 1;
    for (; exponent > 0; exponent /= 2) {
        if (exponent % 2 == 1 && __builtin_mul_overflow(power, base, &power)) return kNoPower;
        // The last round must not square, as nothing would use the result. For 2^62 the base ends
        // at 2^32, whose square overflows although the power fits.
        if (exponent > 1 && __builtin_mul_overflow(base, base, &base)) return kNoPower;
    }
    return power;
}

// The tolerance is relative to the larger magnitude: with eps 0.01, 100 and 101 are equal, since 1
// <= 1.01. Infinities skip that test, where an infinite tolerance would match anything. If either
// value is NaN the result is 1.
int zavml_cmp_double(double a, double b, double eps) {
    if (a == b) return 0;
    const bool finite = std::isfinite(a) && std::isfinite(b);
    if (finite && std::abs(a - b) <= eps * std::max(std::abs(a), std::abs(b))) return 0;
    return a < b ? -1 : 1;
}
