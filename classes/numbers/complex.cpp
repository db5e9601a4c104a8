// Complex: pairs of doubles. A real operand is made a double first, and a result whose parts are not normal
// is an error.
#include <zav/comparable.h>
#include <zav/method.h>
#include <zavkl/str.h>
#include <zavml/scalar.h>

#include "classes/numbers/operations.hpp"

// Makes, prints, compares and computes with Complex objects, for scripts through kMethods and for
// C callers through the functions at the end. Both routes meet in the same arithmetic: operate()
// and deliver_result() call complex_arithmetic(), while exponentiate() and pow_func() call
// complex_power(), so a change there reaches both. C callers pass a number either as two doubles
// or as an array with the real part at 0 and the imaginary part at 1. The first init function has
// to run before the second, which appends Comparable to the class that the first one defined.
zavkl_obj_t* ZavComplexClass = nullptr;

namespace zav {
namespace {

constexpr char kCannotInitialize[] = "Cannot initialize Complex class.";

// Serves only the form with two arguments. An Integer beyond 2^53 may be rounded here, since a
// double has 53 significant bits: 2^53 + 1 becomes 2^53.
Result<double> part_from(Argument& argument) {
    const auto row = [](auto x) -> Result<double> { return to_double(x); };
    return dispatch(argument.value, Among<Float, Integer>{}, row,
                    Refusal{"Expecting floating point or integer numbers in case of two arguments."});
}

Error initialise(Call& call) {
    // Being static, the name is interned on the first call and reused by later ones.
    static const Name kToComplex = intern("to_c");
    ComplexDouble& value = *ZAV_TRY(attach<Complex>(call.self().object()));
    const Arguments arguments = call.arguments();
    if (arguments.size() > 2) return fail(ZavNumArgIncorrectEC, "Expecting one or two arguments.");
    if (arguments.size() == 2) {
        // Braces evaluate from left to right, so a bad first argument is reported before a bad
        // second one. The assignment happens only when both parts are there, so a failure cannot
        // leave half a number.
        value = {ZAV_TRY(part_from(arguments[0])), ZAV_TRY(part_from(arguments[1]))};
    } else if (arguments.size() == 1) {
        // A single argument is converted by its own "to_c" rather than by a list of classes here.
        // The result is still checked by require(), as the method could return an object of
        // another class. If the conversion yields nothing, the value stays as attach() left it.
        Value converted = ZAV_TRY(convert(arguments[0].value, kToComplex));
        if (!converted.is_nothing()) value = *ZAV_TRY(require<Complex>(converted.object()));
    }
    return {};
}

// There is nothing to release, so the value stays.
Error finalise(Call&) {
    return {};
}

Error to_text(Call& call) {
    constexpr int kDigits = kDoubleDigits + 1;
    const ComplexDouble x = *ZAV_TRY(call.receiver<Complex>());
    // The literal stands for everything but the digits: brackets, signs, points, the longest
    // exponents and the final "i", with the terminating zero counted by sizeof. A longer format
    // needs a longer literal.
    char text[2 * kDigits + sizeof "(-.e+308-.e+308i)"];
    // The + flag prints a sign even for a positive imaginary part, and that sign separates the
    // two: 1 and 2 give "(1+2i)", 1 and -2 give "(1-2i)".
    zavkl_str_snprintf(text, sizeof text, "(%.*g%+.*gi)", kDigits, x.real(), kDigits, x.imag());
    return call.answer_text(text);
}

// The answer is a real number, not a Complex: 3+4i gives 5.
Error absolute(Call& call) {
    return call.answer(make_number(std::abs(*ZAV_TRY(call.receiver<Complex>()))));
}

Error exponentiate(Call& call) {
    const ComplexDouble x = *ZAV_TRY(call.receiver<Complex>());
    return call.answer(complex_power(x, ZAV_TRY(complex_operand(call))));
}

// The variant is the Operator.
Error operate(Call& call) {
    // The receiver's number is copied before the operand is fetched, so x does not change with the
    // object.
    const ComplexDouble x = *ZAV_TRY(call.receiver<Complex>());
    return call.answer(complex_arithmetic(call.variant<Operator>(), x, ZAV_TRY(complex_operand(call))));
}

// The variant is the answer for equal numbers.
Error equality(Call& call) {
    // For "!=" the variant is false, so unequal numbers give false == false, which is true. A NaN
    // in either part makes two numbers unequal, even a number and itself. Only a Complex is taken
    // as operand: a real number meets the Refusal instead of being unequal.
    const auto row = [&](ComplexDouble x, ComplexDouble y) {
        return Value::boolean((x == y) == call.variant<bool>());
    };
    return answer_binary<Complex>(call, Among<Complex>{}, row,
                                  Refusal{"Expecting complex number as the input parameter."});
}

Error eq_eps(Call& call) {
    // The order here is that of the names bound from match(), and the types are those that as<>()
    // reads below without a check of its own. Change them together.
    static constexpr zav_argdef_t kArguments[] = {{nullptr, {ZAV_DTYPE_COMPLEX}, ZAV_ARG_REQUIRED},
                                                  {nullptr, {ZAV_DTYPE_FLOAT}, ZAV_ARG_REQUIRED}};
    const ComplexDouble x = *ZAV_TRY(call.receiver<Complex>());
    const auto [other, tolerance] = ZAV_TRY(call.match(kArguments));
    const ComplexDouble y = *other->as<Complex>();
    const double eps = *tolerance->as<Float>();
    // Each part is held against eps separately, and both have to agree; the distance between the
    // two numbers is not computed.
    return call.answer_boolean(zavml_cmp_double(x.real(), y.real(), eps) == 0 &&
                               zavml_cmp_double(x.imag(), y.imag(), eps) == 0);
}

// The last column is read back by call.variant() as the type that the function names: an Operator
// in operate(), a bool in equality(). A row with the wrong kind would select the wrong behaviour.
constexpr Method kMethods[] = {
    {"init", initialise, kLifecycle},
    {"fini", finalise, kLifecycle},
    {"to_s", to_text},
    {"to_c", checked_itself<Complex>},
    {"abs", absolute},
    {"**", exponentiate},
    {"+", operate, 0, Operator::Add},
    {"-", operate, 0, Operator::Subtract},
    {"*", operate, 0, Operator::Multiply},
    {"/", operate, 0, Operator::Divide},
    {"==", equality, 0, true},
    {"!=", equality, 0, false},
    {"eq_eps", eq_eps},
};

// These callers supply neither flags nor a pool for the object, so it is created with no flags in
// ZavObjectsPool.
Error deliver_result(Operator which, const double a[2], const double b[2], zavkl_obj_t** out,
                     zav_parser_t* parser) {
    return Creation(out, 0, parser, ZavObjectsPool)
        .deliver(complex_arithmetic(which, {a[0], a[1]}, {b[0], b[1]}));
}

}  // namespace
}  // namespace zav

using namespace zav;

zavkl_error_t* zav_complex_engine_init(apr_pool_t*) {
    ZAV_TRY(register_type(Complex::kType, "complex"), kCannotInitialize);
    return define_class(&ZavComplexClass, "Complex", ZavObjectClass, kMethods).wrap(kCannotInitialize);
}

zavkl_error_t* zav_complex_engine_init2(apr_pool_t*) {
    return Error(zav_class_append_package(ZavComplexClass, ZavComparablePackage)).wrap(kCannotInitialize);
}

zavkl_error_t* zav_complex_instance_create(zavkl_obj_t** out, const double value[2], uint32_t flags,
                                           zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary) {
    return zav_complex_instance_create_dbl(out, value[0], value[1], flags, parser, pool, temporary);
}

// The parts are taken as given, without the make_normal_complex() that arithmetic results pass
// through.
zavkl_error_t* zav_complex_instance_create_dbl(zavkl_obj_t** out, double re, double im, uint32_t flags,
                                               zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return Creation(out, flags, parser, pool).deliver(make_number(ComplexDouble(re, im)));
}

zavkl_error_t* zav_complex_set_data(zavkl_obj_t* object, const double value[2]) {
    return zav_complex_set_data_dbl(object, value[0], value[1]);
}

// The object is checked before the assignment, so one that is refused is not written to.
zavkl_error_t* zav_complex_set_data_dbl(zavkl_obj_t* object, double re, double im) {
    *ZAV_TRY(require<Complex>(object), "Cannot set data for complex.") = {re, im};
    return nullptr;
}

// Either pointer may be null when only one part is wanted. The object is checked before anything
// is written, so a failure leaves both targets as they were.
zavkl_error_t* zav_complex_get_data_dbl(zavkl_obj_t* object, double* re, double* im) {
    const ComplexDouble value = *ZAV_TRY(require<Complex>(object), "Cannot get data from complex.");
    if (re) *re = value.real();
    if (im) *im = value.imag();
    return nullptr;
}

zavkl_error_t* plus_func(const double a[2], const double b[2], zavkl_obj_t** out, zav_parser_t* parser,
                         apr_pool_t*) {
    return deliver_result(Operator::Add, a, b, out, parser);
}

zavkl_error_t* minus_func(const double a[2], const double b[2], zavkl_obj_t** out, zav_parser_t* parser,
                          apr_pool_t*) {
    return deliver_result(Operator::Subtract, a, b, out, parser);
}

zavkl_error_t* mult_func(const double a[2], const double b[2], zavkl_obj_t** out, zav_parser_t* parser,
                         apr_pool_t*) {
    return deliver_result(Operator::Multiply, a, b, out, parser);
}

// A zero divisor gets no check of its own here; the error comes from the result, which is not
// finite.
zavkl_error_t* div_func(const double a[2], const double b[2], zavkl_obj_t** out, zav_parser_t* parser,
                        apr_pool_t*) {
    return deliver_result(Operator::Divide, a, b, out, parser);
}

// A power has no row among the Operations, so this cannot go through deliver_result() and repeats
// its creation step with complex_power().
zavkl_error_t* pow_func(const double a[2], const double b[2], zavkl_obj_t** out, zav_parser_t* parser,
                        apr_pool_t*) {
    return Creation(out, 0, parser, ZavObjectsPool).deliver(complex_power({a[0], a[1]}, {b[0], b[1]}));
}
