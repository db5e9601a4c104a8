// BigInteger: exact integers of any size, in which the arithmetic of Integers continues.
#include <zav/comparable.h>
#include <zav/method.h>

#include "classes/numbers/operations.hpp"

// Gives scripts and C callers integers of any length, each an Mpz held as the data of an object.
// Scripts go through kMethods, whose four operators share one template, while C callers create or
// set objects from an mpz_t or from text. Two further functions move values between int64_t and
// mpz_t without an object. ZavBigIntegerClass is filled by the first init function and needed by
// the second, which fixes their order.
zavkl_obj_t* ZavBigIntegerClass = nullptr;

namespace zav {
namespace {

constexpr char kCannotInitialize[] = "Cannot initialize BigInteger class.";
constexpr char kCannotSet[] = "Cannot set data for biginteger.";

// The whole text has to be a number, or mpz_set_str() returns something other than 0 and the text
// is reported as invalid. GMP skips white space, so "1 000" reads as 1000.
Result<Mpz> parse(const char* text) {
    Mpz value;
    if (mpz_set_str(value, text, kBaseByPrefix) != 0) return invalid_string(text).wrap(kCannotSet);
    return value;
}

// The data is attached first, so a refused argument leaves the object with the value that attach()
// gave it, as does a call without arguments.
Error initialise(Call& call) {
    Mpz& value = *ZAV_TRY(attach<BigInteger>(call.self().object()));
    if (call.count() == 0) return {};
    if (call.count() > 1) return fail(ZavNumArgIncorrectEC, "Expecting none or one argument.");
    if (const int64_t* small = call.argument<Integer>(0)) {
        mpz_set_si(value, *small);
    } else if (const Mpz* big = call.argument<BigInteger>(0)) {
        // mpz_set() copies the digits, so the two objects share no memory and later changes to one
        // do not reach the other.
        mpz_set(value, *big);
    } else {
        return fail(ZavArgTypeIncorrectEC, "Expecting integer number as an argument.");
    }
    return {};
}

Error to_text(Call& call) {
    return answer_digits(call, *ZAV_TRY(call.receiver<BigInteger>()));
}

// The Operator in the last column is what arithmetic() reads back with call.variant(), so a row
// for an operator needs both the template and the right variant.
constexpr Method kMethods[] = {
    {"init", initialise, kLifecycle},
    {"fini", fini<BigInteger>, kLifecycle},
    {"to_s", to_text},
    {"to_i", to_integer<BigInteger>},
    {"to_r", to_rational<BigInteger>},
    {"to_c", to_complex<BigInteger>},
    {"to_f", to_float<BigInteger>},
    {"+", arithmetic<BigInteger>, 0, Operator::Add},
    {"-", arithmetic<BigInteger>, 0, Operator::Subtract},
    {"*", arithmetic<BigInteger>, 0, Operator::Multiply},
    {"/", arithmetic<BigInteger>, 0, Operator::Divide},
    {"**", power<BigInteger>},
    {"-@", negate<BigInteger>},
    {"<=>", compare<BigInteger>},
};

}  // namespace
}  // namespace zav

using namespace zav;

zavkl_error_t* zav_bigintc_engine_init(apr_pool_t*) {
    ZAV_TRY(register_type(BigInteger::kType, "biginteger"), kCannotInitialize);
    return define_class(&ZavBigIntegerClass, "BigInteger", ZavObjectClass, kMethods).wrap(kCannotInitialize);
}

zavkl_error_t* zav_bigintc_engine_init2(apr_pool_t*) {
    return Error(zav_class_append_package(ZavBigIntegerClass, ZavComparablePackage)).wrap(kCannotInitialize);
}

// The number is copied with mpz_set(), so the caller keeps its own mpz_t and still has to clear
// it.
zavkl_error_t* zav_bigintc_instance_create_mpz(zavkl_obj_t** out, const mpz_t value, uint32_t flags,
                                               zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return Creation(out, flags, parser, pool).deliver(make_number(mpz_of(mpz_set, value)));
}

zavkl_error_t* zav_bigintc_set_data_mpz(zavkl_obj_t* object, const mpz_t value) {
    mpz_set(*ZAV_TRY(require<BigInteger>(object), kCannotSet), value);
    return nullptr;
}

zavkl_error_t* zav_bigintc_instance_create_str(zavkl_obj_t** out, const char* text, uint32_t flags,
                                               zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    Mpz value = ZAV_TRY(parse(text ? text : "0"));
    return Creation(out, flags, parser, pool).deliver(make_number(std::move(value)));
}

zavkl_error_t* zav_bigintc_set_data_str(zavkl_obj_t* object, const char* text) {
    Mpz* data = ZAV_TRY(require<BigInteger>(object), kCannotSet);
    return parse(text).store(data);
}

// The target has to be initialised already, as mpz_set_si() only assigns. The answer is always 1.
int zav_mpz_import_int64(mpz_t target, int64_t value) {
    mpz_set_si(target, value);
    return 1;
}

// Answers 0 and leaves *out unwritten if the number is too long, so callers must look at the
// answer first. For instance, 2^63 - 1 has 63 bits and is stored, while 2^63 has 64 and is
// refused. Without the check mpz_get_si() would quietly drop the high bits.
int zav_mpz_export_int64(const mpz_t value, int64_t* out) {
    if (bits_in(value) > std::numeric_limits<int64_t>::digits) return 0;
    *out = mpz_get_si(value);
    return 1;
}
