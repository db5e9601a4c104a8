// The C API of the number classes and of Math. Their methods are tested by the scripts in scripts/numbers.
#include <zav/bigfloat.h>
#include <zav/biginteger.h>
#include <zav/complex.h>
#include <zav/float.h>
#include <zav/integer.h>
#include <zav/math.h>
#include <zav/rational.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "tests/engine/fixture.hpp"

namespace zav::test {
namespace {

// Runs C calls that leave a number in `made`, and compares what a script prints of it, or the
// error's messages, with the expected text.
class Numbers : public EngineTest {
protected:
    // The class and text of what a call made, or the messages of its failure.
    std::string outcome(zavkl_error_t* error) {
        // A null error means success, so outcome(nullptr) simply shows the current `made`.
        return error ? messages(error) : run_with(made, "print(it.class(), it)");
    }

    zavkl_obj_t* made = nullptr;
};

TEST_F(Numbers, AreReadFromText) {
    // The prefix picks the base: "017" is 8 + 7 = 15. A null text gives zero, and a fraction is
    // reduced with its sign on top: 16/-6 becomes -8/3.
    const struct {
        decltype(&zav_bigintc_instance_create_str) create;
        const char* text;
        const char* expected;
    } cases[] = {
        {zav_bigintc_instance_create_str, "-0x1F", "BigInteger -31\n"},
        {zav_bigintc_instance_create_str, "017", "BigInteger 15\n"},
        {zav_bigintc_instance_create_str, nullptr, "BigInteger 0\n"},
        {zav_bigintc_instance_create_str, "12a", "Cannot set data for biginteger.|Invalid string: '12a'"},
        {zav_bigfloatc_instance_create_str, "1e400", "BigFloat 1e+400\n"},
        {zav_bigfloatc_instance_create_str, "1.5x", "Cannot set data for bigfloat.|Invalid string: '1.5x'"},
        {zav_rational_instance_create_str, "0x10/-6", "Rational (-8/3)\n"},
        {zav_rational_instance_create_str, "1/0",
         "Cannot create rational.|Cannot set data for rational.|Zero denominator"},
    };
    for (const auto& [create, text, expected] : cases) {
        EXPECT_EQ(outcome(create(&made, text, 0, nullptr, pool(), pool())), expected);
    }
}

// A Float's text is C's "%.15g", with a point kept on whole numbers and no sign on a negative zero.
TEST_F(Numbers, FloatTextsAreThoseOfPrintf) {
    // Several values lie where "%.15g" changes its form: 1e14 is written out but 1e15 gets an
    // exponent, as does 999999999999999.9, which rounds up to it; 1e-4 stays plain and 1e-5 does
    // not.
    std::vector<double> values = {0.5,   -2.0,   1e14,   1e15,    123456789012345.0, 999999999999999.9,
                                  1e-4,  1e-5,   0.1,    0.3,     1.0 / 3,           -0.0,
                                  1e308, -1e300, 2.5e-5, 12345.0, 0.000123,          1.5e15};
    // The fixed seed makes each run test the same values.
    std::mt19937_64 random(15);
    for (int i = 0; i < 2000; ++i) {
        // Random bits reach every exponent but can also form infinities, NaNs and subnormals,
        // which are skipped below.
        values.push_back(std::bit_cast<double>(random()));
        values.push_back(static_cast<double>(random() % 100000) / 64 * std::pow(10.0, i % 40 - 20));
        values.push_back(static_cast<double>(i) * 0.1);
    }
    std::string script;
    std::string expected;
    for (const double value : values) {
        // Zero is not "normal" to isnormal(), so it has to be let through separately.
        if (!std::isnormal(value) && value != 0) continue;
        char text[40];
        // Eighteen significant digits are enough for the script to read back exactly the same
        // double.
        std::snprintf(text, sizeof text, "%.17e", value);
        script += "print((" + std::string(text) + ").to_s())\n";
        // The comparison holds for -0.0 too, which is thereby replaced by a zero without a sign.
        std::snprintf(text, sizeof text, "%.15g", value == 0 ? 0.0 : value);
        expected += text;
        // Just digits and a minus mean a whole number without an exponent: "12345" becomes
        // "12345.0", while "1e+15" stays as it is.
        if (std::strspn(text, "-0123456789") == std::strlen(text)) expected += ".0";
        expected += "\n";
    }
    EXPECT_EQ(run_script(script), expected);
}

TEST_F(Numbers, CrossToGmpWithin63Bits) {
    mpz_t big;
    mpz_init(big);
    for (const int64_t value : {int64_t{0}, INT64_MAX, -INT64_MAX, INT64_MIN}) {
        // Starts at 1, which is none of the values, so that an untouched result can be recognised.
        int64_t back = 1;
        zav_mpz_import_int64(big, value);
        EXPECT_EQ(mpz_cmp_si(big, value), 0);
        // The magnitude of INT64_MIN is 2^63, which needs a 64th bit, so the export refuses it and
        // leaves `back` alone.
        EXPECT_EQ(zav_mpz_export_int64(big, &back), value != INT64_MIN);
        EXPECT_EQ(back, value != INT64_MIN ? value : 1);
    }
    mpz_clear(big);
}

TEST_F(Numbers, ShowTheirDataToC) {
    // A negative power of an integer is a Rational, here 1/8, and GMP can read its data directly.
    const auto* ratio = static_cast<mpq_srcptr>(zav_obj_get_data(evaluate("2 ** -3"), ZAV_DTYPE_RATIONAL));
    EXPECT_EQ(mpq_cmp_si(ratio, 1, 8), 0);
    const auto* pair =
        static_cast<zav_complex_t*>(zav_obj_get_data(evaluate("Complex.new(1, 2)"), ZAV_DTYPE_COMPLEX));
    EXPECT_EQ(pair->im, 2);
}

TEST_F(Numbers, AreLeftAloneByFailures) {
    made = evaluate("Rational.new(1, 2)");
    EXPECT_EQ(outcome(zav_rational_set_data_int(made, 1, 0)),
              "Cannot set data for rational.|Zero denominator");
    EXPECT_EQ(outcome(nullptr), "Rational (1/2)\n");
    // The quotient is 2^63, one more than an int64_t holds, but a Rational has room for it.
    EXPECT_EQ(outcome(zav_rational_set_data_int(made, INT64_MIN, -1)), "Rational (9223372036854775808)\n");

    int64_t integer = 1;
    double real = 1;
    EXPECT_EQ(code_of(zav_intc_get_data(made, &integer)), ZavWrongObjTypeEC);
    EXPECT_EQ(code_of(zav_floatc_get_data(made, &real)), ZavWrongObjTypeEC);
    EXPECT_EQ(code_of(zav_complex_get_data_dbl(made, &real, nullptr)), ZavWrongObjTypeEC);
    // Both the object and the denominator are wrong here; the type is what gets reported.
    EXPECT_EQ(code_of(zav_rational_set_data_int(ZavIntZeroObject, 1, 0)), ZavWrongObjTypeEC);
    EXPECT_EQ(integer, 1);
    EXPECT_EQ(real, 1);
}

TEST_F(Numbers, AnnounceANewValue) {
    made = watch(evaluate("1.5"), ZavObjChanSignal, "changed");
    EXPECT_EQ(outcome(zav_floatc_set_data(made, 2)), "Float 2.0\n");
    EXPECT_EQ(take_events(), "changed");
}

TEST_F(Numbers, AreCalculatedForC) {
    // The arrays hold the real part and then the imaginary one: a is 1+2i and b is i, so a / b =
    // (1+2i) * -i = 2-1i.
    const double a[] = {1, 2};
    const double b[] = {0, 1};
    const double zero[] = {0, 0};
    EXPECT_EQ(outcome(minus_func(a, b, &made, nullptr, pool())), "Complex (1+1i)\n");
    EXPECT_EQ(outcome(div_func(a, b, &made, nullptr, pool())), "Complex (2-1i)\n");
    EXPECT_EQ(code_of(div_func(a, zero, &made, nullptr, pool())), ZavNumericInvArgEC);
    // Results too large for the usual class move to a bigger one: 10^400 exceeds a double, and the
    // negated INT64_MIN below exceeds an int64_t.
    EXPECT_EQ(outcome(pow_func_dd(10, 400, &made, nullptr, pool())), "BigFloat 1e+400\n");
    EXPECT_EQ(outcome(intc_uminus(INT64_MIN, &made, nullptr, pool())), "BigInteger 9223372036854775808\n");
    EXPECT_EQ(outcome(sqrt_func_d(9, &made, nullptr, pool())), "Float 3.0\n");
}

// Where C puts other operators in front of BigInteger's built-in ones, scripts call them; once they are
// gone, scripts calculate again.
TEST_F(Numbers, BigIntegerOperatorsFromCComeFirst) {
    zavkl_obj_t* package = new_package();
    for (const char* name : {"+", "<"})
        ASSERT_OK(zav_pkg_add_method(package, name, noting(name), nullptr, nullptr));
    // The class is shared by the whole interpreter, so the operators have to be removed again
    // below.
    ASSERT_OK(zav_class_prepend_package(ZavBigIntegerClass, package));
    // 2 ** 70 is too large for an Integer, so both operators get a BigInteger as their receiver.
    EXPECT_EQ(run_script("x = 2 ** 70\nx + 1\nx < 1\n"), "");
    EXPECT_EQ(take_events(), "+<");
    // The package stays listed in the class but is empty, so lookups pass through it to the
    // built-in operators.
    for (const char* name : {"+", "<"}) zav_pkg_del_method(package, name);
    EXPECT_EQ(run_script("print(2 ** 70 + 1, 2 ** 70 < 1)\n"), "1180591620717411303425 false\n");
    EXPECT_EQ(take_events(), "");
}

}  // namespace
}  // namespace zav::test
