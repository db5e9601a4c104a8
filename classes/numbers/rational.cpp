// Rational: exact fractions, always in canonical form. Of arithmetic it has only sums itself; the integer
// classes give Rationals as well.
#include <zav/comparable.h>
#include <zav/method.h>

#include "classes/numbers/operations.hpp"

// Holds fractions as GMP rationals for scripts and C callers. Parts and texts are read into an Mpq
// and reduced by canonical(); the creators then pass it to make_number(), the setters to set(),
// which stores it in an existing object. Scripts come in through initialise(), which first asks
// the arguments for their own conversions. The class has to be set up by zav_rational_engine_init
// before any object is made.
zavkl_obj_t* ZavRationalClass = nullptr;

namespace zav {
namespace {

constexpr char kCannotInitialize[] = "Cannot initialize Rational class.";
constexpr char kCannotSet[] = "Cannot set data for rational.";

// Reduces to lowest terms with a positive denominator, so 6/-4 becomes -3/2. Zero is ruled out
// first because GMP would divide by it and raise a fatal signal.
Result<Mpq> canonical(Mpq value) {
    if (mpz_sgn(mpq_denref(value.get())) == 0) return fail(0, "Zero denominator").wrap(kCannotSet);
    mpq_canonicalize(value);
    return value;
}

Result<Mpq> parse(const char* text) {
    Mpq value;
    // GMP reads the digits without reducing them, and the prefix of each part picks its base:
    // "0x10/6" is read as 16/6, and canonical() makes it 8/3. A text such as "1/0" is readable and
    // fails only there.
    if (mpq_set_str(value, text, kBaseByPrefix) != 0) return invalid_string(text).wrap(kCannotSet);
    return canonical(std::move(value));
}

// An object of another class is reported rather than a bad value.
Error set(zavkl_obj_t* object, Result<Mpq> value) {
    Result<Mpq*> data = require<Rational>(object).wrap(kCannotSet);
    if (!data.error()) return std::move(value).store(data.value());
    // Both the object and the value may have failed. The value's error is dropped explicitly, and
    // the object's is the one returned.
    value.error().clear();
    return data.error();
}

// False for a value that is no integer.
bool read_integer(Value& value, mpz_ptr target) {
    if (const int64_t* small = value.as<Integer>()) return zav_mpz_import_int64(target, *small);
    const Mpz* big = value.as<BigInteger>();
    if (big) mpz_set(target, *big);
    return big;
}

// Two arguments go through "to_i", not "to_r", so the quotient is that of the integers they
// convert to. A conversion that yields no integer is refused by read_integer().
Result<Mpq> quotient_of(Value& dividend, Value& divisor) {
    static const Name kToInteger = intern("to_i");
    Value numerator = ZAV_TRY(convert(dividend, kToInteger));
    Value denominator = ZAV_TRY(convert(divisor, kToInteger));
    Mpq value;
    // The parts are written straight into the record, which may hold 6/4 or 5/0 until canonical()
    // has seen it.
    if (!read_integer(numerator, mpq_numref(value.get())) ||
        !read_integer(denominator, mpq_denref(value.get()))) {
        return fail(ZavArgTypeIncorrectEC, "Argument(s) cannot be converted to (big)integer(s).");
    }
    return canonical(std::move(value));
}

Error initialise(Call& call) {
    static const Name kToRational = intern("to_r");
    // Attached before the arguments are looked at, and an Mpq starts as zero, so no arguments, or
    // a "to_r" that yields nothing, leave the object at 0.
    Mpq& value = *ZAV_TRY(attach<Rational>(call.self().object()));
    const Arguments arguments = call.arguments();
    if (arguments.empty()) return {};
    if (arguments.size() > 2) return fail(ZavNumArgIncorrectEC, "Expecting one or two arguments.");
    if (arguments.size() == 2) return quotient_of(arguments[0].value, arguments[1].value).store(&value);
    Value converted = ZAV_TRY(convert(arguments[0].value, kToRational));
    // Copied, not moved: "to_r" of a Rational answers the receiver itself, and taking its digits
    // would change the argument.
    if (!converted.is_nothing()) mpq_set(value, *ZAV_TRY(require<Rational>(converted.object())));
    return {};
}

Error to_text(Call& call) {
    return answer_digits(call, *ZAV_TRY(call.receiver<Rational>()));
}

constexpr Method kMethods[] = {
    {"init", initialise, kLifecycle},
    {"fini", fini<Rational>, kLifecycle},
    {"to_s", to_text},
    {"to_r", checked_itself<Rational>},
    {"to_i", to_integer<Rational>},
    {"to_f", to_float<Rational>},
    {"to_c", to_complex<Rational>},
    {"+", rational_sum},
    {"<=>", compare<Rational>},
};

}  // namespace

// Both parts are copied, so read-only views will do as operands. For a negative power such as (-2)
// to the -3, the parts 1 and -8 come out as -1/8.
Result<Mpq> fraction(mpz_srcptr numerator, mpz_srcptr denominator) {
    Mpq value;
    mpq_set_num(value, numerator);
    mpq_set_den(value, denominator);
    return canonical(std::move(value));
}

}  // namespace zav

using namespace zav;

zavkl_error_t* zav_rational_engine_init(apr_pool_t*) {
    ZAV_TRY(register_type(Rational::kType, "rational"), kCannotInitialize);
    return define_class(&ZavRationalClass, "Rational", ZavObjectClass, kMethods).wrap(kCannotInitialize);
}

// Must run after zav_rational_engine_init, which fills in the class that the package is appended
// to.
zavkl_error_t* zav_rational_engine_init2(apr_pool_t*) {
    return Error(zav_class_append_package(ZavRationalClass, ZavComparablePackage)).wrap(kCannotInitialize);
}

zavkl_error_t* zav_rational_instance_create_mpq(zavkl_obj_t** out, const mpq_t value, uint32_t flags,
                                                zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    // Copied as it stands, without canonical(), so the caller must pass a fraction in canonical
    // form.
    return Creation(out, flags, parser, pool).deliver(make_number(mpq_of(mpq_set, value)));
}

zavkl_error_t* zav_rational_set_data_mpq(zavkl_obj_t* object, const mpq_t value) {
    return set(object, mpq_of(mpq_set, value));
}

zavkl_error_t* zav_rational_instance_create_int(zavkl_obj_t** out, int64_t numerator, int64_t denominator,
                                                uint32_t flags, zav_parser_t* parser, apr_pool_t* pool,
                                                apr_pool_t*) {
    // The views last until the end of the whole expression, and by then fraction() has copied
    // them.
    return Creation(out, flags, parser, pool)
        .deliver(make_number(fraction(MpzView(numerator), MpzView(denominator))));
}

zavkl_error_t* zav_rational_set_data_int(zavkl_obj_t* object, int64_t numerator, int64_t denominator) {
    return set(object, fraction(MpzView(numerator), MpzView(denominator)));
}

zavkl_error_t* zav_rational_instance_create_mpz_split(zavkl_obj_t** out, const mpz_t numerator,
                                                      const mpz_t denominator, uint32_t flags,
                                                      zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return Creation(out, flags, parser, pool).deliver(make_number(fraction(numerator, denominator)));
}

zavkl_error_t* zav_rational_set_data_mpz_split(zavkl_obj_t* object, const mpz_t numerator,
                                               const mpz_t denominator) {
    return set(object, fraction(numerator, denominator));
}

zavkl_error_t* zav_rational_instance_create_mpz(zavkl_obj_t** out, const mpz_t value, uint32_t flags,
                                                zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    // An integer gets the denominator 1, which is canonical already, so nothing has to be reduced
    // or refused.
    return Creation(out, flags, parser, pool).deliver(make_number(mpq_of(mpq_set_z, value)));
}

zavkl_error_t* zav_rational_set_data_mpz(zavkl_obj_t* object, const mpz_t value) {
    return set(object, mpq_of(mpq_set_z, value));
}

zavkl_error_t* zav_rational_instance_create_str(zavkl_obj_t** out, const char* text, uint32_t flags,
                                                zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    // A null text makes a zero.
    return Creation(out, flags, parser, pool).deliver(make_number(parse(text ? text : "0")));
}

zavkl_error_t* zav_rational_set_data_str(zavkl_obj_t* object, const char* text) {
    return set(object, parse(text));
}
