// Math: the elementary functions. Each is a struct whose rows `of` say what it gives for each class; an
// Integer is made a double first, except by abs and log.
//
// A real result shows by itself whether it overflowed or underflowed. Only the complex functions, where
// that can happen on the way, pay for a look at the floating-point flags.
#include "classes/numbers/math.hpp"

#include <zav/math.h>

#include <cfenv>

#include "classes/numbers/operations.hpp"

// Null until zav_mathpkg_engine_init() has defined the package; the functions are added to it only
// after that.
zavkl_obj_t* ZavMathPackage = nullptr;

namespace zav {
namespace {

using ComplexFunction = ComplexDouble (*)(const ComplexDouble&);
using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// For functions with no row for the big classes, Rational or Complex: dispatch() then refuses
// these before a row is chosen.
constexpr Among<Integer, Float> kMachineNumber;

Result<Value> make_normal_float(double x) {
    return make_number(ZAV_TRY(require_normal(x)));
}

// The pointer is volatile so that the compiler, which takes these functions to have no effects, cannot move
// the call out from between the clearing and the test.
Result<Value> guarded(ComplexFunction function, ComplexDouble x) {
    const volatile ComplexFunction opaque = function;
    // The flags are sticky: one raised by earlier arithmetic would otherwise be blamed on this
    // call.
    std::feclearexcept(FE_ALL_EXCEPT);
    const ComplexDouble result = opaque(x);
    // FE_INEXACT is left out on purpose, since almost every such result is rounded.
    if (std::fetestexcept(FE_INVALID | FE_OVERFLOW | FE_UNDERFLOW)) return fail(ZavNumericInvArgEC);
    return make_number(result);
}

// The rows lead into one another: Integer and Rational go to the double row, a BigInteger to the
// Integer or the BigFloat row by its size. There is no kClasses, because of_only_argument() brings
// its own list.
template <RealFunction kReal, ComplexFunction kComplex, MpfrFunction kMpfr>
struct Wave {
    static Result<Value> of(int64_t x) { return of(to_double(x)); }
    // Passed on unchecked, so the sine of an infinity is answered as NaN.
    static Result<Value> of(double x) { return make_number(kReal(x)); }
    // What fits an int is exact in a double. A longer number might not be: 2^53 + 1 would become
    // 2^53, an angle off by a whole radian. So it is worked out by MPFR.
    static Result<Value> of(mpz_srcptr x) { return mpz_fits_sint_p(x) ? of(mpz_get_si(x)) : of(to_mpfr(x)); }
    // Worked out in MPFR, but answered as a Float; a result too small for a normal double fails.
    static Result<Value> of(mpfr_srcptr x) { return make_normal_float(to_double(mpfr_of(kMpfr, x))); }
    static Result<Value> of(mpq_srcptr x) { return of(ZAV_TRY(require_normal(to_double(x)))); }
    static Result<Value> of(ComplexDouble x) { return guarded(kComplex, x); }
};

template <RealFunction kReal, ComplexFunction kComplex>
struct InverseWave {
    static constexpr auto kClasses = kAnyNumber;
    static constexpr char kOutOfRange[] = "Argument is not in the range [-1,1]";

    static Result<Value> of(int64_t x) { return of(to_double(x)); }
    static Result<Value> of(double x) {
        // Outside [-1,1] the answer is a Complex: the real part of asin(2) is pi / 2. NaN compares
        // false, stays on the real path and comes out as NaN.
        if (std::abs(x) > 1) return of(ComplexDouble(x));
        const double result = kReal(x);
        // Near zero the arc sine is about x itself, so asin(1e-310) is subnormal and fails. Zero
        // is of another class, FP_ZERO, and passes: asin(0) is 0.
        if (std::fpclassify(result) == FP_SUBNORMAL) return fail(ZavNumericInvArgEC);
        return make_number(result);
    }
    // A BigInteger within an int is treated like an Integer, so one that holds 2 gives a Complex;
    // a longer one fails.
    static Result<Value> of(mpz_srcptr x) {
        return mpz_fits_sint_p(x) ? of(mpz_get_si(x)) : fail(ZavNumericInvArgEC, kOutOfRange);
    }
    // Narrowed to a double before the range is looked at, so a number very slightly above 1 may
    // count as 1 and have a real result.
    static Result<Value> of(mpfr_srcptr x) { return of(ZAV_TRY(require_normal(to_double(x), kOutOfRange))); }
    static Result<Value> of(mpq_srcptr x) { return of(ZAV_TRY(require_normal(to_double(x), kOutOfRange))); }
    static Result<Value> of(ComplexDouble x) { return guarded(kComplex, x); }
};

template <RealFunction kReal>
struct Tangent {
    static constexpr auto kClasses = kMachineNumber;

    // One row serves both classes. Unlike the sine of a Float, the result has to pass
    // require_normal().
    static Result<Value> of(auto x) { return make_normal_float(kReal(to_double(x))); }
};

struct Exponential {
    static constexpr auto kClasses = kAnyNumber;

    static Result<Value> of(int64_t x) { return of(to_double(x)); }
    static Result<Value> of(double x) {
        const double result = std::exp(x);
        // exp(710) overflows a double and exp(-750) underflows it; both are worked out again by
        // MPFR and answered as a BigFloat. For an infinity or NaN the double result is already
        // right, as 0 for -infinity, and is kept from make_finite_bigfloat().
        return std::isnormal(result) || !std::isfinite(x) ? make_number(result) : of(to_mpfr(x));
    }
    // However small the number, the result is a BigFloat, where an Integer of the same value may
    // give a Float.
    static Result<Value> of(mpz_srcptr x) { return of(to_mpfr(x)); }
    static Result<Value> of(mpfr_srcptr x) { return make_finite_bigfloat(mpfr_of(mpfr_exp, x)); }
    static Result<Value> of(mpq_srcptr x) { return of(ZAV_TRY(require_normal(to_double(x)))); }
    static Result<Value> of(ComplexDouble x) { return guarded(std::exp, x); }
};

struct Absolute {
    static constexpr auto kClasses = kAnyNumber;

    // Never goes through a double, which would round beyond 2^53. negation() also copes with
    // INT64_MIN, whose magnitude does not fit 64 bits.
    static Result<Value> of(int64_t x) { return x < 0 ? negation(x) : make_number(x); }
    static Result<Value> of(double x) { return make_number(std::abs(x)); }
    // Takes the classes without a row of their own. kAnyNumber lets them get this far, so that
    // they fail with ZavToDoEC and not as something that is no number.
    static Result<Value> of(const auto&) { return fail(ZavToDoEC); }
};

struct SquareRoot {
    static constexpr auto kClasses = kMachineNumber;

    static Result<Value> of(int64_t x) { return of(to_double(x)); }
    static Result<Value> of(double x) {
        // NaN fails this comparison too, and ends in the error below.
        if (x >= 0) return make_number(std::sqrt(std::abs(x)));  // -0 too has the root +0
        return fail(ZavToDoEC, "ToDo: sqrt for negative double.");
    }
};

// The natural logarithm, which the caller scales to its base.
struct Logarithm {
    // The rows give a bare double, not a Value as elsewhere, so that scaled_logarithm() can still
    // multiply it.
    static Result<double> of(int64_t x) {
        if (x <= 0) return failf(ZavNumericInvArgEC, "Negative or zero argument %ld", x);
        return std::log(to_double(x));
    }
    static Result<double> of(double x) {
        // Zero is refused along with the negative numbers, so -infinity is never a result. NaN
        // passes the test and stays NaN.
        if (x <= 0) return failf(ZavNumericInvArgEC, "Negative or zero argument %e", x);
        return std::log(x);
    }
    static Result<double> of(const auto&) { return fail(ZavToDoEC); }
};

using Sine = Wave<std::sin, std::sin, mpfr_sin>;
using Cosine = Wave<std::cos, std::cos, mpfr_cos>;
using ArcSine = InverseWave<std::asin, std::asin>;
using ArcCosine = InverseWave<std::acos, std::acos>;

// ---- Reading the arguments

template <typename Function>
auto evaluate(Value& argument, auto classes) {
    // `of` is a set of overloads and cannot be passed by itself; inside the lambda the class that
    // dispatch() found selects the row. The return type follows the rows: Result<Value>, or
    // Result<double> for Logarithm.
    return dispatch(
        argument, classes, [](const auto& x) { return Function::of(x); }, kExpectingNumber);
}

// For functions that have a kClasses, which stands in for the matching of arguments.
template <typename Function>
Error of_last_argument(Call& call) {
    return call.answer(evaluate<Function>(*ZAV_TRY(call.operand()), Function::kClasses));
}

// The other functions have their arguments matched. A lone Float is sure to match, and is spared that.
constexpr Among<Float, Integer, BigFloat, BigInteger, Rational, Complex> kMatchedNumber;
// Must admit the same classes as kMatchedNumber, or a matched argument would find no row in
// evaluate().
constexpr zav_argdef_t kNumberArgument = {nullptr,
                                          {ZAV_DTYPE_FLOAT, ZAV_DTYPE_INTEGER, ZAV_DTYPE_BIGFLOAT,
                                           ZAV_DTYPE_BIGINTEGER, ZAV_DTYPE_RATIONAL, ZAV_DTYPE_COMPLEX},
                                          ZAV_ARG_REQUIRED};

// Null for anything but a single unnamed Float. A named argument has to go through the match,
// which judges the name.
const double* lone_float(Call& call) {
    return call.count() == 1 && !call.arguments().front().name ? call.argument<Float>(0) : nullptr;
}

template <typename Function>
Error of_only_argument(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {kNumberArgument};
    if (const double* x = lone_float(call)) return call.answer(Function::of(*x));
    const auto [x] = ZAV_TRY(call.match(kArguments));
    return call.answer(evaluate<Function>(*x, kMatchedNumber));
}

Result<double> scaled_logarithm(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {kNumberArgument, {"base", {ZAV_DTYPE_FLOAT}}};
    if (const double* x = lone_float(call)) return Logarithm::of(*x);
    const auto [x, base] = ZAV_TRY(call.match(kArguments));
    double factor = 1;
    if (base) {
        // Only a Float is matched as base, so this needs no test for null.
        const double radix = *base->as<Float>();
        if (radix <= 0) return failf(ZavNumericInvArgEC, "Invalid base %f", radix);
        // log(8.0) with base 2.0 is 2.0794 * (1 / 0.6931), about 3. Without a base the factor
        // stays 1.
        factor = 1 / std::log(radix);
    }
    // Evaluated after the base, so where both are wrong the error is about the base.
    return ZAV_TRY(evaluate<Logarithm>(*x, kMatchedNumber)) * factor;
}

Error sine(Call& call) {
    return of_only_argument<Sine>(call).wrap("Cannot calculate sine.");
}

Error cosine(Call& call) {
    return of_only_argument<Cosine>(call).wrap("Cannot calculate cosine.");
}

Error logarithm(Call& call) {
    constexpr const char* kContext = "Cannot calculate logarithm.";
    // The context is given twice because ZAV_TRY leaves at once when the calculation fails; the
    // outer wrap() covers only the answering.
    return call.answer(make_number(ZAV_TRY(scaled_logarithm(call), kContext))).wrap(kContext);
}

constexpr Method kFunctions[] = {
    {"sin", sine},
    {"asin", of_last_argument<ArcSine>},
    {"cos", cosine},
    {"acos", of_last_argument<ArcCosine>},
    {"tan", of_last_argument<Tangent<std::tan>>},
    {"atan", of_last_argument<Tangent<std::atan>>},
    {"exp", of_last_argument<Exponential>},
    {"abs", of_last_argument<Absolute>},
    {"sqrt", of_last_argument<SquareRoot>},
    {"log", logarithm},
};

// Paired with kFunctions by index. The assertion below compares only the lengths, so a function
// added or moved in one table must be put at the same place in the other.
constexpr RealFunction kRealFunctions[] = {std::sin,  std::asin, std::cos, std::acos, std::tan,
                                           std::atan, std::exp,  std::abs, std::sqrt, std::log};
static_assert(std::size(kRealFunctions) == std::size(kFunctions), "one for each function, in the same order");

}  // namespace

// Finds the entry by its function pointer. The function returned has none of the checks of the
// rows: std::sqrt gives NaN for -1, where SquareRoot fails.
RealFunction real_function_behind(Builtin builtin, bool of_integer) {
    for (size_t i = 0; i < std::size(kFunctions); ++i) {
        if (kFunctions[i].builtin != builtin) continue;
        // The abs of an Integer is exact and stays an integer, which a function on doubles cannot
        // give; the others turn an Integer into a double anyway.
        return of_integer && is_absolute(builtin) ? nullptr : kRealFunctions[i];
    }
    return nullptr;
}

bool is_absolute(Builtin builtin) {
    // Each instantiation has an address of its own, so this pointer stands for abs alone.
    return builtin == of_last_argument<Absolute>;
}

}  // namespace zav

using namespace zav;

zavkl_error_t* zav_mathpkg_engine_init(apr_pool_t*) {
    constexpr const char* kContext = "Cannot initialize Math package.";
    ZAV_TRY(define_package(&ZavMathPackage, "Math"), kContext);
    return add_functions(ZavMathPackage, kFunctions).wrap(kContext);
}

// Goes straight to the row for doubles, with no argument to read; a value outside [-1,1] therefore
// gives a Complex here too.
zavkl_error_t* asin_func_d(double x, zavkl_obj_t** out, zav_parser_t* parser, apr_pool_t*) {
    return Creation(out, 0, parser, ZavObjectsPool).deliver(ArcSine::of(x));
}

zavkl_error_t* acos_func_d(double x, zavkl_obj_t** out, zav_parser_t* parser, apr_pool_t*) {
    return Creation(out, 0, parser, ZavObjectsPool).deliver(ArcCosine::of(x));
}

// The result need not be a Float: for 710 it is a BigFloat.
zavkl_error_t* exp_func_d(double x, zavkl_obj_t** out, zav_parser_t* parser, apr_pool_t*) {
    return Creation(out, 0, parser, ZavObjectsPool).deliver(Exponential::of(x));
}

zavkl_error_t* sqrt_func_d(double x, zavkl_obj_t** out, zav_parser_t* parser, apr_pool_t*) {
    return Creation(out, 0, parser, ZavObjectsPool).deliver(SquareRoot::of(x));
}
