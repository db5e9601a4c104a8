// BigFloat: the precision of a double with MPFR's range of exponents. It is where results go that leave the
// range of Floats; of arithmetic it has only products and negation itself.
#include <zav/comparable.h>
#include <zav/method.h>

#include "classes/numbers/operations.hpp"

// Builds BigFloat objects for scripts and for C callers, with an Mpfr as the data of each. Numbers
// come in through to_mpfr() or, as text, through parse(); C functions that create objects hand
// them to Creation, and those that set data first have require() check the object. The class is
// made in two steps: the first fills ZavBigFloatClass, and the second appends Comparable to it, so
// it has to run later. Comparable builds on the "<=>" in kMethods.
zavkl_obj_t* ZavBigFloatClass = nullptr;

namespace zav {
namespace {

constexpr char kCannotSet[] = "Cannot set data for bigfloat.";

// mpfr_set_str() gives 0 only if the whole text is a number, so "1.5x" fails instead of being read
// as 1.5. It fills a local value, never the object's own number. Digits beyond the precision are
// rounded to nearest.
Result<Mpfr> parse(const char* text) {
    Mpfr value;
    if (mpfr_set_str(value, text, kDecimal, MPFR_RNDN) != 0) return invalid_string(text).wrap(kCannotSet);
    return value;
}

// A failure leaves a NaN.
Error initialise(Call& call) {
    // The data is attached before the arguments are looked at. Without arguments it stays as
    // attach() left it.
    Mpfr& value = *ZAV_TRY(attach<BigFloat>(call.self().object()));
    if (call.count() == 0) return {};
    mpfr_set_nan(value);
    if (call.count() > 1) return fail(ZavNumArgIncorrectEC, "Expecting none or one argument.");
    const auto row = [](const auto& x) -> Result<Mpfr> { return to_mpfr(x); };
    return dispatch(call.arguments().front().value, Among<Integer, Float, BigInteger, BigFloat, Rational>{},
                    row, Refusal{"Expecting integer, floating point or rational number as an argument."})
        .store(&value);
}

Error to_text(Call& call) {
    constexpr int kDigits = kDoubleDigits + 1;
    // The room covers the digits, the sign, the point, the exponent's mark and sign, and the
    // exponent's own digits: digits10 counts the decimal digits that always fit, so the largest
    // exponent can need one more. The sizeof includes the terminating zero.
    char text[kDigits + sizeof "-.e+" + std::numeric_limits<mpfr_exp_t>::digits10 + 1];
    mpfr_snprintf(text, sizeof text, "%.*Rg", kDigits, ZAV_TRY(call.receiver<BigFloat>())->get());
    return answer_with_point(call, text);
}

constexpr Method kMethods[] = {
    {"init", initialise, kLifecycle},
    {"fini", fini<BigFloat>, kLifecycle},
    {"to_s", to_text},
    {"to_i", to_integer<BigFloat>},
    {"to_f", to_float<BigFloat>},
    {"to_r", to_rational<BigFloat>},
    {"to_c", to_complex<BigFloat>},
    {"*", bigfloat_product},
    {"-@", negate<BigFloat>},
    {"<=>", compare<BigFloat>},
};

}  // namespace
}  // namespace zav

using namespace zav;

zavkl_error_t* zav_bigfloatc_engine_init(apr_pool_t*) {
    constexpr const char* kContext = "Cannot initialize BigFloat class engine.";
    ZAV_TRY(register_type(BigFloat::kType, "bigfloat"), kContext);
    return define_class(&ZavBigFloatClass, "BigFloat", ZavObjectClass, kMethods).wrap(kContext);
}

zavkl_error_t* zav_bigfloatc_engine_init2(apr_pool_t*) {
    return Error(zav_class_append_package(ZavBigFloatClass, ZavComparablePackage))
        .wrap("Cannot initialize BigFloat class.");
}

zavkl_error_t* zav_bigfloatc_instance_create_mpfr(zavkl_obj_t** out, const mpfr_t value, uint32_t flags,
                                                  zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return Creation(out, flags, parser, pool).deliver(make_number(to_mpfr(value)));
}

zavkl_error_t* zav_bigfloatc_set_data_mpfr(zavkl_obj_t* object, const mpfr_t value) {
    Mpfr* data = ZAV_TRY(require<BigFloat>(object), kCannotSet);
    *data = to_mpfr(value);
    return nullptr;
}

// A null text counts as "0". Parsing comes before Creation, so a bad text fails before an object
// is asked for.
zavkl_error_t* zav_bigfloatc_instance_create_str(zavkl_obj_t** out, const char* text, uint32_t flags,
                                                 zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    Mpfr value = ZAV_TRY(parse(text ? text : "0"));
    return Creation(out, flags, parser, pool).deliver(make_number(std::move(value)));
}

zavkl_error_t* zav_bigfloatc_set_data_str(zavkl_obj_t* object, const char* text) {
    Mpfr* data = ZAV_TRY(require<BigFloat>(object), kCannotSet);
    return parse(text).store(data);
}
