// The "<=>" of the five real classes, from which Comparable derives the six comparisons.
//
// Each row gives a number with the sign of x - y. The table is not symmetric: a receiver decides how
// exactly it compares, and what a NaN does. To a Float that compares doubles a NaN is less, to a Rational
// a Float NaN is greater, and everywhere else it is equal.
#include <zavml/scalar.h>

#include "classes/numbers/operations.hpp"

namespace zav {
namespace {

template <typename T>
int sign_of_difference(T x, T y) {
    return (x > y) - (x < y);
}

int reversed(int order) {
    return sign_of_difference(0, order);
}

// clang-format off
int order(int64_t x, int64_t y)         { return sign_of_difference(x, y); }
int order(int64_t x, double y)          { return sign_of_difference(to_double(x), y); }
int order(int64_t x, mpz_srcptr y)      { return reversed(mpz_cmp_si(y, x)); }
int order(int64_t x, mpfr_srcptr y)     { return reversed(mpfr_cmp_si(y, x)); }
int order(int64_t x, mpq_srcptr y)      { return order(x, to_double(y)); }

int order(double x, double y)           { return x == y ? 0 : x > y ? 1 : -1; }
int order(double x, int64_t y)          { return order(x, to_double(y)); }
int order(double x, mpfr_srcptr y)      { return reversed(mpfr_cmp_d(y, x)); }
int order(double x, mpz_srcptr y)       { return order(x, to_mpfr(y)); }
int order(double x, mpq_srcptr y)       { return order(x, to_double(to_mpfr(y))); }

int order(mpz_srcptr x, int64_t y)      { return mpz_cmp_si(x, y); }
int order(mpz_srcptr x, double y)       { return std::isnan(y) ? 0 : mpz_cmp_d(x, y); }
int order(mpz_srcptr x, mpz_srcptr y)   { return mpz_cmp(x, y); }
int order(mpz_srcptr x, mpfr_srcptr y)  { return reversed(mpfr_cmp_z(y, x)); }
int order(mpz_srcptr x, mpq_srcptr y)   { return reversed(mpq_cmp_z(y, x)); }

int order(mpfr_srcptr x, int64_t y)     { return mpfr_cmp_d(x, to_double(y)); }
int order(mpfr_srcptr x, double y)      { return mpfr_cmp_d(x, y); }
int order(mpfr_srcptr x, mpz_srcptr y)  { return mpfr_cmp_z(x, y); }
int order(mpfr_srcptr x, mpfr_srcptr y) { return mpfr_cmp(x, y); }
int order(mpfr_srcptr x, mpq_srcptr y)  { return mpfr_cmp_q(x, y); }

int order(mpq_srcptr x, double y)       { return zavml_cmp_double(to_double(x), y, ZavmlDblEps); }
int order(mpq_srcptr x, int64_t y)      { return std::in_range<int32_t>(y) ? mpq_cmp_si(x, y, 1)
                                                                           : order(x, to_double(y)); }
int order(mpq_srcptr x, mpz_srcptr y)   { return mpq_cmp_z(x, y); }
int order(mpq_srcptr x, mpfr_srcptr y)  { return reversed(mpfr_cmp_q(y, x)); }
int order(mpq_srcptr x, mpq_srcptr y)   { return mpq_cmp(x, y); }
// clang-format on

}  // namespace

std::optional<int> order_of_numbers(Glimpse left, Glimpse right) {
    if (!runtime.shortcuts || left.kind != right.kind) return {};
    if (left.kind == Kind::Integer) return order(left.integer(), right.integer());
    if (left.kind == Kind::Float) return order(left.real(), right.real());
    return {};
}

template <typename Receiver>
Error compare(Call& call) {
    const auto rows = [](const auto& x, const auto& y) {
        return make_number(int64_t{sign_of_difference(order(x, y), 0)});
    };
    return answer_binary<Receiver>(call, kAnyReal, rows, Value::nil);
}

template Error compare<Integer>(Call&);
template Error compare<Float>(Call&);
template Error compare<BigInteger>(Call&);
template Error compare<BigFloat>(Call&);
template Error compare<Rational>(Call&);

std::optional<int> exact_order(Value& left, Value& right) {
    const ExactOperand x = exact_operand(left, true);
    const ExactOperand y = x.which ? exact_operand(right, false) : ExactOperand{};
    if (!y.which) return {};
    const int difference = x.big ? (y.big ? order(x.big, y.big) : order(x.big, y.integer))
                                 : (y.big ? order(x.integer, y.big) : order(x.integer, y.integer));
    return sign_of_difference(difference, 0);
}

}  // namespace zav
