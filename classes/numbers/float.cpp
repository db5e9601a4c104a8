// Float: doubles. Here are its constants, its texts, its tolerant equality and its C API; the arithmetic
// that it shares with the other numbers is declared in operations.hpp.
#include <zav/comparable.h>
#include <zav/float.h>
#include <zav/method.h>
#include <zavml/scalar.h>

#include <algorithm>
#include <charconv>
#include <cmath>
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

// What "%.*g" with kDoubleDigits gives through the kernel's formatter, which writes a sign only below
// zero. Where the shortest digits that read back as the value are no more than that precision, rounding
// to it gives those very digits, which are laid out here at a fraction of the cost of the rounding.
char* g_text(double x, char* text) {
    constexpr int kPrecision = kDoubleDigits;
    constexpr size_t kRoom = kDoubleDigits + sizeof ".e+308";
    if (x < 0) *text++ = '-';
    const double magnitude = std::abs(x);
    char shortest[kRoom + 2];
    char* end = std::to_chars(shortest, std::end(shortest), magnitude, std::chars_format::scientific).ptr;
    char* e = std::find(shortest, end, 'e');
    const int count = static_cast<int>(e - shortest) - (e - shortest > 1);
    if (!std::isnormal(magnitude) || count > kPrecision)
        return std::to_chars(text, text + kRoom, magnitude, std::chars_format::general, kPrecision).ptr;

    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    if (exponent < -4 || exponent >= kPrecision) return std::copy(shortest, end, text);
    char digits[kRoom];
    digits[0] = shortest[0];
    if (count > 1) std::copy(shortest + 2, e, digits + 1);
    if (exponent < 0) {
        text = std::fill_n(std::copy_n("0.", 2, text), -exponent - 1, '0');
        return std::copy_n(digits, count, text);
    }
    const int whole = exponent + 1;
    text = std::copy_n(digits, std::min(count, whole), text);
    if (count <= whole) return std::fill_n(text, whole - count, '0');
    *text++ = '.';
    return std::copy(digits + whole, digits + count, text);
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
