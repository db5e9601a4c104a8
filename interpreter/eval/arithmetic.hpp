// What the operators of Integer and Float answer in their everyday cases, for the evaluator to work out
// without a call. Whatever is not one of those (overflow, a zero divisor, a result that is no normal
// double, a NaN) gives nothing here and is left to the methods.
#pragma once

#include <zav/ast.h>

#include <cfloat>
#include <cmath>

#include "engine/objects/value.hpp"

namespace zav::eval {

using Calculation = Glimpse (*)(Glimpse left, Glimpse right);

inline Glimpse truth_of(bool truth) {
    return {truth ? Kind::True : Kind::False};
}

inline constexpr bool is_comparison(uint32_t op) {
    return op == AST_TYPE_LT || op == AST_TYPE_GT || (op >= AST_TYPE_CMP_GTOE && op <= AST_TYPE_CMP_NEQ);
}

template <uint32_t kOp, typename T>
Glimpse compare(T a, T b) {
    if constexpr (kOp == AST_TYPE_LT) return truth_of(a < b);
    if constexpr (kOp == AST_TYPE_GT) return truth_of(a > b);
    if constexpr (kOp == AST_TYPE_CMP_LTOE) return truth_of(a <= b);
    if constexpr (kOp == AST_TYPE_CMP_GTOE) return truth_of(a >= b);
    if constexpr (kOp == AST_TYPE_CMP_EQ) return truth_of(a == b);
    if constexpr (kOp == AST_TYPE_CMP_NEQ) return truth_of(a != b);
    if constexpr (kOp == AST_TYPE_CMP) return Glimpse::of(int64_t{(a > b) - (a < b)});
    return {};
}

template <uint32_t kOp>
Glimpse calculate_integers(int64_t a, int64_t b) {
    int64_t result = 0;
    const auto unless = [&](bool overflow) { return overflow ? Glimpse{} : Glimpse::of(result); };
    if constexpr (kOp == AST_TYPE_PLUS) return unless(__builtin_add_overflow(a, b, &result));
    if constexpr (kOp == AST_TYPE_MINUS) return unless(__builtin_sub_overflow(a, b, &result));
    if constexpr (kOp == AST_TYPE_MULT) return unless(__builtin_mul_overflow(a, b, &result));
    if constexpr (kOp == AST_TYPE_DIV) return b == 0 || b == -1 ? Glimpse{} : Glimpse::of(a / b);
    if constexpr (kOp == AST_TYPE_REM) return b == 0 || b == -1 ? Glimpse{} : Glimpse::of(a % b);
    if constexpr (kOp == AST_TYPE_BAND) return Glimpse::of(a & b);
    if constexpr (kOp == AST_TYPE_BOR) return Glimpse::of(a | b);
    if constexpr (kOp == AST_TYPE_BXOR) return Glimpse::of(a ^ b);
    if constexpr (kOp == AST_TYPE_RSHIFT) return b < 0 || b > 63 ? Glimpse{} : Glimpse::of(a >> b);
    if constexpr (kOp == AST_TYPE_LSHIFT) {
        return unless(a < 0 || b < 0 || b > 62 || __builtin_mul_overflow(a, int64_t{1} << b, &result));
    }
    return compare<kOp>(a, b);
}

// A result that may stay a Float: zero, or a normal double (neither subnormal, infinite nor NaN). The
// magnitude is tested against the bounds of the normal doubles first, which a NaN fails too, so that the
// common result takes two comparisons and zero a third.
inline Glimpse if_normal(double result) {
    const double magnitude = std::abs(result);
    if (magnitude >= DBL_MIN && magnitude <= DBL_MAX) [[likely]] {
        return Glimpse::of(result);
    }
    return result == 0 ? Glimpse::of(result) : Glimpse{};
}

template <uint32_t kOp>
Glimpse calculate_reals(double a, double b) {
    if constexpr (kOp == AST_TYPE_PLUS) return if_normal(a + b);
    if constexpr (kOp == AST_TYPE_MINUS) return if_normal(a - b);
    if constexpr (kOp == AST_TYPE_MULT) return if_normal(a * b);
    if constexpr (kOp == AST_TYPE_DIV) return if_normal(a / b);
    if constexpr (kOp == AST_TYPE_POW) {
        const double power = b > 0 ? std::pow(a, b) : 0;
        return std::isnormal(power) ? Glimpse::of(power) : Glimpse{};
    }
    return std::isunordered(a, b) ? Glimpse{} : compare<kOp>(a, b);
}

inline double as_real(Glimpse number) {
    return number.kind == Kind::Float ? number.real() : static_cast<double>(number.integer());
}

// Two Integers first, then two Floats, as a kernel's operands mostly are, and only then a mix of them.
template <uint32_t kOp>
[[gnu::always_inline]] inline Glimpse calculate(Glimpse a, Glimpse b) {
    if (a.kind == Kind::Integer && b.kind == Kind::Integer)
        return calculate_integers<kOp>(a.integer(), b.integer());
    if (a.kind == Kind::Float && b.kind == Kind::Float) return calculate_reals<kOp>(a.real(), b.real());
    if (a.is_number() && b.is_number()) return calculate_reals<kOp>(as_real(a), as_real(b));
    if constexpr (kOp == AST_TYPE_CMP_EQ || kOp == AST_TYPE_CMP_NEQ) {
        if (a.kind == Kind::Nil && b.kind == Kind::Nil) return truth_of(kOp == AST_TYPE_CMP_EQ);
    }
    return {};
}

// The value for what a calculation gave: comparisons answer with the shared true and false.
inline Value value_of(Glimpse result) {
    return result.is_number() ? Value::unboxed(result) : Value::boolean(result.kind == Kind::True);
}

// The operators whose results calculate_exactly() in operators.hpp knows where a BigInteger takes part.
template <uint32_t kOp>
inline constexpr bool kCalculatedExactly = kOp == AST_TYPE_PLUS || kOp == AST_TYPE_MINUS ||
                                           kOp == AST_TYPE_MULT || kOp == AST_TYPE_DIV ||
                                           kOp == AST_TYPE_CMP || is_comparison(kOp);

// Calls `use.template operator()<kOp>()` for a binary operator's node type, or for the operator of an
// assignment such as `+=`.
template <typename Use>
auto with_operator(uint32_t type, Use use) {
    switch (type) {
        case AST_TYPE_PLUS:
        case AST_TYPE_PLUS_ASGN: return use.template operator()<AST_TYPE_PLUS>();
        case AST_TYPE_MINUS:
        case AST_TYPE_MINUS_ASGN: return use.template operator()<AST_TYPE_MINUS>();
        case AST_TYPE_MULT:
        case AST_TYPE_MULT_ASGN: return use.template operator()<AST_TYPE_MULT>();
        case AST_TYPE_DIV:
        case AST_TYPE_DIV_ASGN: return use.template operator()<AST_TYPE_DIV>();
        case AST_TYPE_REM:
        case AST_TYPE_REM_ASGN: return use.template operator()<AST_TYPE_REM>();
        case AST_TYPE_BAND:
        case AST_TYPE_BAND_ASGN: return use.template operator()<AST_TYPE_BAND>();
        case AST_TYPE_BOR:
        case AST_TYPE_BOR_ASGN: return use.template operator()<AST_TYPE_BOR>();
        case AST_TYPE_BXOR:
        case AST_TYPE_BXOR_ASGN: return use.template operator()<AST_TYPE_BXOR>();
        case AST_TYPE_LSHIFT:
        case AST_TYPE_LSHIFT_ASGN: return use.template operator()<AST_TYPE_LSHIFT>();
        case AST_TYPE_RSHIFT:
        case AST_TYPE_RSHIFT_ASGN: return use.template operator()<AST_TYPE_RSHIFT>();
        case AST_TYPE_LT: return use.template operator()<AST_TYPE_LT>();
        case AST_TYPE_GT: return use.template operator()<AST_TYPE_GT>();
        case AST_TYPE_CMP: return use.template operator()<AST_TYPE_CMP>();
        case AST_TYPE_CMP_GTOE: return use.template operator()<AST_TYPE_CMP_GTOE>();
        case AST_TYPE_CMP_LTOE: return use.template operator()<AST_TYPE_CMP_LTOE>();
        case AST_TYPE_CMP_EQ: return use.template operator()<AST_TYPE_CMP_EQ>();
        case AST_TYPE_CMP_NEQ: return use.template operator()<AST_TYPE_CMP_NEQ>();
        default: return use.template operator()<AST_TYPE_POW>();
    }
}

}  // namespace zav::eval
