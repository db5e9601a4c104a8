// Integer: exact signed 64-bit integers. Here are its text, its bit operators and its C API; the arithmetic
// that it shares with the other numbers is declared in operations.hpp.
#include <zav/comparable.h>
#include <zav/integer.h>
#include <zav/method.h>
#include <zavkl/str.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>

#include "classes/numbers/operations.hpp"
#include "classes/numbers/text.hpp"

// Null until zav_intc_engine_init() has run. define() fills the three in this order, each from the
// one before: the class, its zero instance, and the node that wraps that instance.
zavkl_obj_t* ZavIntegerClass = nullptr;
zavkl_obj_t* ZavIntZeroObject = nullptr;
zav_ast_t* ZavIntZeroOast = nullptr;

namespace zav {
namespace {

constexpr char kCannotInitialize[] = "Cannot initialize Integer class.";
// 63, since digits leaves out the sign bit.
constexpr int64_t kValueBits = std::numeric_limits<int64_t>::digits;

Result<Value> text_in_base(int64_t x, int64_t base) {
    if (base == kDecimal) {
        NumberText room;
        return make_string(integer_text(x, room));
    }
    constexpr int64_t kMinBase = 2;
    constexpr int64_t kMaxBase = 62;
    // Tested while the base still has 64 bits: the cast to int below would turn 2^32 + 10 into 10.
    if (base < kMinBase || base > kMaxBase) return fail(ZavOutOfRangeEC, "Base must be between 2 and 62.");
    // Just long enough for INT64_MIN in base 2: a sign, 64 digits and the NUL make 66, which is 63
    // + 3.
    char text[kValueBits + sizeof "-1"];
    return make_string({text, zavkl_str_int64_to_base62(x, static_cast<int>(base), text, sizeof text)});
}

Error to_text(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {{"base", {ZAV_DTYPE_INTEGER}}};
    const int64_t x = *ZAV_TRY(call.receiver<Integer>());
    const auto [base] = ZAV_TRY(call.match(kArguments));
    // The match admits only an Integer as base, so as<Integer>() is read without a test for null.
    const int64_t radix = base ? *base->as<Integer>() : kDecimal;
    return call.answer(text_in_base(x, radix).wrap("Cannot convert int to string."));
}

// Changes the receiver itself, for all who hold it.
Error import_value(Call& call) {
    // The value is not needed, only the check that the receiver is an Integer, before its data are
    // overwritten.
    ZAV_TRY(call.receiver<Integer>());
    const int64_t* value = ZAV_TRY(call.operand())->as<Integer>();
    if (!value) return fail(ZavArgTypeIncorrectEC, "Expecting integer number as the input parameter.");
    ZAV_TRY(zav_intc_set_data(call.self().object(), *value));
    return call.answer_self();
}

// ---- Bits, in two's complement

template <auto kOperation>
Error bit_operator(Call& call) {
    // Integer is the sole class admitted, so a BigInteger operand gets the refusal and is not
    // narrowed.
    return answer_binary<Integer>(call, Among<Integer>{}, kOperation,
                                  Refusal{"Expecting integer as the input parameter."});
}

// The result of two 64-bit operands always fits 64 bits, so nothing is checked here: -1 & 255 is
// 255.
template <typename Function>
Result<Value> bitwise(int64_t x, int64_t y) {
    return make_number(Function{}(x, y));
}

Result<Value> shift_right(int64_t x, int64_t count) {
    if (count < 0) return fail(ZavNumericInvArgEC, "Cannot right-shift by negative number of bits.");
    // C++ leaves a shift by 64 or more undefined. By 63 only the sign is left, 0 or -1, so a
    // larger count would change nothing. Negative numbers round down: -5 >> 1 is -3.
    return make_number(x >> std::min(count, kValueBits));
}

Result<Value> shift_left(int64_t x, int64_t count) {
    if (count < 0) return fail(ZavNumericInvArgEC, "Cannot left-shift by negative number of bits.");
    // The count is tested first, because the bound itself is shifted by it. For a count of 62 the
    // bound is 1: 1 << 62 stays an Integer, 2 << 62 goes on to GMP. So does -1 << 63, although
    // INT64_MIN would hold it.
    if (count <= kValueBits && magnitude(x) <= uint64_t{INT64_MAX} >> count) return make_number(x << count);
    const MpzView big(x);
    // The length of the result is known beforehand, as the bits of x plus the count. It has to be
    // refused here, since GMP ends the process when it cannot get the memory.
    ZAV_TRY(check_size(bits_in(big) + count));
    return make_number(mpz_of(mpz_mul_2exp, big, count));
}

// ~x is -x - 1, which fits for every x: ~0 is -1, and ~INT64_MIN is INT64_MAX.
Error complement(Call& call) {
    return call.answer(make_number(~*ZAV_TRY(call.receiver<Integer>())));
}

}  // namespace

// The digits are counted first, from the number's bits, and then written two at a time from the last.
char* decimal_digits(uint64_t x, char* first) {
    // From 1e0 to 1e19, the largest power of ten below 2^64, so no product wraps.
    static constexpr auto kPowers = [] {
        std::array<uint64_t, std::numeric_limits<uint64_t>::digits10 + 1> powers{1};
        for (size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
        return powers;
    }();
    // The two digits of n, from 0 to 99, start at 2 * n.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // x | 1 has as many digits as x, since no power of ten above 1 is odd, and one where x is 0.
    const uint64_t odd = x | 1;
    // One digit too few or just right, which the comparison with the power settles. For 1000, odd
    // is 1001 with 10 bits, and 12330 >> 12 is 3; 1001 >= 1000 adds one, giving 4 digits. 999 has
    // 10 bits too, but stays at 3.
    const int below = std::bit_width(odd) * 1233 >> 12;  // 1233 / 4096 is just above log10(2)
    char* const end = first + below + (odd >= kPowers[below]);
    char* digit = end;
    // 12345 writes 45, then 23, and leaves 1 for the branches below.
    for (; x >= 100; x /= 100) {
        digit -= 2;
        std::memcpy(digit, kPairs + x % 100 * 2, 2);
    }
    if (x >= 10) {
        std::memcpy(digit - 2, kPairs + x * 2, 2);
    } else {
        // Zero comes here as well, and is written as "0".
        digit[-1] = static_cast<char>('0' + x);
    }
    // No NUL is written; the caller knows the length from this pointer alone.
    return end;
}

// The view points into room, and is good only as long as room lives and is not written again.
std::string_view integer_text(int64_t x, NumberText& room) {
    char* first = room.data();
    if (x < 0) *first++ = '-';
    // Negated as unsigned, because -INT64_MIN overflows an int64_t; here it gives
    // 9223372036854775808.
    const uint64_t magnitude = x < 0 ? 0 - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
    return {room.data(), decimal_digits(magnitude, first)};
}

namespace {

// The four arithmetic entries share one function, and the Operator beside each tells it which to
// work out.
constexpr Method kMethods[] = {
    {"init", init<Integer>, kLifecycle},
    {"to_s", to_text},
    {"to_i", itself},
    {"to_r", to_rational<Integer>},
    {"to_c", to_complex<Integer>},
    {"to_f", to_float<Integer>},
    {"+", arithmetic<Integer>, 0, Operator::Add},
    {"-", arithmetic<Integer>, 0, Operator::Subtract},
    {"*", arithmetic<Integer>, 0, Operator::Multiply},
    {"/", arithmetic<Integer>, 0, Operator::Divide},
    {"%", integer_remainder},
    {"**", power<Integer>},
    {"<=>", compare<Integer>},
    {"-@", negate<Integer>},
    {"import", import_value},
    {"|", bit_operator<bitwise<std::bit_or<>>>},
    {"&", bit_operator<bitwise<std::bit_and<>>>},
    {"^", bit_operator<bitwise<std::bit_xor<>>>},
    {"~@", complement},
    {">>", bit_operator<shift_right>},
    {"<<", bit_operator<shift_left>},
};

Error define() {
    ZAV_TRY(register_type(Integer::kType, "integer"));
    ZAV_TRY(define_class(&ZavIntegerClass, "Integer", ZavObjectClass, kMethods));
    // Only possible once the class above exists.
    ZAV_TRY(zav_intc_instance_create(&ZavIntZeroObject, 0, ZAV_OBJ_KEEP, nullptr, ZavObjectsPool, nullptr));
    ZavIntZeroOast = zav_ast_newast(AST_TYPE_OBJECT, ZavIntZeroObject, nullptr, nullptr, ZavObjectsPool);
    return {};
}

}  // namespace
}  // namespace zav

using namespace zav;

zavkl_error_t* zav_intc_engine_init(zav_hostctx_t*, apr_pool_t*) {
    return define().wrap(kCannotInitialize);
}

// Needs ZavIntegerClass from zav_intc_engine_init(), and ZavComparablePackage, whose comparisons
// build on the "<=>" of the table.
zavkl_error_t* zav_intc_engine_init2(apr_pool_t*) {
    return Error(zav_class_append_package(ZavIntegerClass, ZavComparablePackage)).wrap(kCannotInitialize);
}

zavkl_error_t* zav_intc_instance_create(zavkl_obj_t** out, int64_t value, uint32_t flags,
                                        zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return Creation(out, flags, parser, pool).deliver(make_number(value));
}

zavkl_error_t* zav_intc_set_data(zavkl_obj_t* object, int64_t value) {
    return Error(zav_obj_copy_todata(object, &value, sizeof value, Integer::kType))
        .wrap("Cannot set data for an object of class Integer.");
}

// Where the object is no Integer, the error returns before *value is written.
zavkl_error_t* zav_intc_get_data(zavkl_obj_t* object, int64_t* value) {
    *value = *ZAV_TRY(require<Integer>(object), "Cannot get data from an object of class Integer.");
    return nullptr;
}

// negation() gives a Value and not an int64_t, since 2^63, the negative of INT64_MIN, needs a
// bigger class.
zavkl_error_t* intc_uminus(int64_t value, zavkl_obj_t** out, zav_parser_t* parser, apr_pool_t*) {
    return Creation(out, 0, parser, ZavObjectsPool).deliver(negation(value));
}
