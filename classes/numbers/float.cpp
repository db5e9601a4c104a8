// Float: doubles. Here are its constants, its texts, its tolerant equality and its C API; the arithmetic
// that it shares with the other numbers is declared in operations.hpp.
#include <zav/comparable.h>
#include <zav/float.h>
#include <zav/method.h>
#include <zavml/scalar.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <zavxx/text.hpp>

#include "classes/numbers/operations.hpp"
#include "classes/numbers/text.hpp"

zavkl_obj_t* ZavFloatClass = nullptr;

namespace zav {
namespace {

constexpr char kCannotInitialize[] = "Cannot initialize Float class.";

// In the order they have in memory.
Error bytes(Call& call) {
    const double x = *ZAV_TRY(call.receiver<Float>());
    Text text;
    for (const uint8_t byte : std::bit_cast<std::array<uint8_t, sizeof x>>(x)) {
        if (!text.empty()) text.append(' ');
        text.appendf("%02X", byte);
    }
    return call.answer_text(text.view());
}

// The text of a magnitude that a decimal of at most kDoubleDigits significant digits reads back as, with
// the least digits after the point; null for any other. Rounding the magnitude to that precision, as
// "%.*g" does, gives those very digits. Only from 1e-4 to below 1e15, where "%.*g" writes no exponent.
char* short_decimal(double magnitude, char* text) {
    constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    constexpr double kDigitsBeyond = 1e15;  // a power of ten exact in a double
    if (!(magnitude >= 1e-4 && magnitude < kDigitsBeyond)) return nullptr;
    for (size_t point = 0; point < std::size(kPowers); ++point) {
        const double scaled = magnitude * kPowers[point];
        if (scaled >= kDigitsBeyond) return nullptr;
        // Rounded half away from zero, as std::round() does, without its call: the fraction is exact.
        auto digits = static_cast<uint64_t>(scaled);
        digits += scaled - static_cast<double>(digits) >= 0.5;
        if (static_cast<double>(digits) / kPowers[point] != magnitude) continue;

        char written[std::numeric_limits<uint64_t>::digits10 + 1];
        const auto count = static_cast<size_t>(decimal_digits(digits, written) - written);
        if (count <= point) {
            text = std::fill_n(std::copy_n("0.", 2, text), point - count, '0');
            return std::copy_n(written, count, text);
        }
        text = std::copy_n(written, count - point, text);
        if (point == 0) return text;
        *text++ = '.';
        return std::copy(written + count - point, written + count, text);
    }
    return nullptr;
}

// What "%.*g" with kDoubleDigits gives through the kernel's formatter, which writes a sign only below zero.
char* g_text(double x, char* text) {
    if (x < 0) *text++ = '-';
    const double magnitude = std::abs(x);
    if (char* end = short_decimal(magnitude, text)) return end;
    return std::to_chars(text, text + kDoubleDigits + sizeof ".e+308", magnitude, std::chars_format::general,
                         kDoubleDigits)
        .ptr;
}

Error to_text(Call& call) {
    NumberText room;
    return call.answer_text(float_text(*ZAV_TRY(call.receiver<Float>()), room));
}

// A BigInteger or BigFloat that no normal double stands for is near to no Float.
Error eq_eps(Call& call) {
    const double x = *ZAV_TRY(call.receiver<Float>());
    const double* tolerance = call.argument<Float>(1);
    if (!tolerance)
        return fail(ZavArgTypeIncorrectEC, "Expecting floating point number as the second argument.");
    const auto row = [&]<typename T>(const T& y) {
        const double other = to_double(y);
        if ((std::is_same_v<T, Mpz> || std::is_same_v<T, Mpfr>)&&!is_normal(other))
            return Value::boolean(false);
        return Value::boolean(zavml_cmp_double(x, other, *tolerance) == 0);
    };
    return call.answer(dispatch(call.arguments().front().value, kAnyReal, row, Value::nil));
}

constexpr Method kMethods[] = {
    {"init", init<Float>, kLifecycle},
    {"bytes", bytes},
    {"to_s", to_text},
    {"to_c", to_complex<Float>},
    {"to_i", to_integer<Float>},
    {"to_r", to_rational<Float>},
    {"to_f", itself},
    {"-@", negate<Float>},
    {"+", arithmetic<Float>, 0, Operator::Add},
    {"-", arithmetic<Float>, 0, Operator::Subtract},
    {"*", arithmetic<Float>, 0, Operator::Multiply},
    {"/", arithmetic<Float>, 0, Operator::Divide},
    {"<=>", compare<Float>},
    {"**", power<Float>},
    {"eq_eps", eq_eps},
};

}  // namespace

std::string_view float_text(double x, NumberText& room) {
    char* end = g_text(x, room.data());
    // A whole number keeps a point, so that it reads back as a Float.
    if (std::all_of(room.data() + (x < 0), end, [](char c) { return c >= '0' && c <= '9'; }))
        end = std::copy_n(".0", 2, end);
    return {room.data(), end};
}

namespace {

Error define() {
    ZAV_TRY(register_type(Float::kType, "float"));
    ZAV_TRY(define_class(&ZavFloatClass, "Float", ZavObjectClass, kMethods));
    const std::pair<const char*, double> constants[] = {
        {"Pi", std::numbers::pi}, {"E", std::numbers::e}, {"Epsilon", ZavmlDblEps}, {"Max", ZavmlDblXmax}};
    for (const auto& [name, value] : constants)
        ZAV_TRY(add_constant(ZavFloatClass, name, make_number(value)));
    return {};
}

}  // namespace
}  // namespace zav

using namespace zav;

zavkl_error_t* zav_floatc_engine_init(apr_pool_t*) {
    return define().wrap(kCannotInitialize);
}

zavkl_error_t* zav_floatc_engine_init2(apr_pool_t*) {
    return Error(zav_class_append_package(ZavFloatClass, ZavComparablePackage)).wrap(kCannotInitialize);
}

zavkl_error_t* zav_floatc_instance_create(zavkl_obj_t** out, double value, uint32_t flags,
                                          zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return Creation(out, flags, parser, pool).deliver(make_number(value));
}

zavkl_error_t* zav_floatc_set_data(zavkl_obj_t* object, double value) {
    return Error(zav_obj_copy_todata(object, &value, sizeof value, Float::kType))
        .wrap("Cannot set data for float.");
}

zavkl_error_t* zav_floatc_get_data(zavkl_obj_t* object, double* value) {
    *value = *ZAV_TRY(require<Float>(object), "Cannot get data from float.");
    return nullptr;
}

int zav_fp_normal(double value) {
    return is_normal(value);
}

zavkl_error_t* pow_func_dd(double base, double exponent, zavkl_obj_t** out, zav_parser_t* parser,
                           apr_pool_t*) {
    return Creation(out, 0, parser, ZavObjectsPool).deliver(double_power(base, exponent));
}
