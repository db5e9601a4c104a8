// The package Comparable. Only -1, 0 and 1 are orders; any other Integer just means "not equal".
#include "classes/comparable.hpp"

#include <zav/comparable.h>

#include "engine/native/call.hpp"

// Derives six comparison operators from the receiver's "<=>". Each sends its arguments on through
// ask, and ordering_in turns the answer into a number, nothing for nil, or an error. What sets "<"
// apart from ">=", or "==" from "!=", is the variant in the method table.
zavkl_obj_t* ZavComparablePackage = nullptr;

namespace zav {
namespace {

// Single bits, so that "<=" can accept kLess | kEqual, which is 3.
enum Accepts { kLess = 1, kEqual = 2, kGreater = 4 };

Error invalid_answer() {
    return wrong_type().wrap("Invalid object has been returned by '<=>' method.");
}

Result<std::optional<int64_t>> ask(Call& call) {
    static const Name kCompare = intern("<=>");
    Value answer = ZAV_TRY(apply(call.self(), kCompare, call.arguments()));
    return ordering_in(answer);
}

Error order(Call& call) {
    const std::optional<int64_t> answer = ZAV_TRY(ask(call));
    if (!answer) return invalid_answer();
    // An answer of -1 becomes 1, which "<=" (3) accepts and ">=" (6) does not. An answer of 5
    // becomes 0, which makes all four operators false.
    const int found = *answer == -1 ? kLess : *answer == 0 ? kEqual : *answer == 1 ? kGreater : 0;
    return call.answer_boolean(found & call.variant());
}

Error equality(Call& call) {
    // An empty optional is unequal to 0, so nil makes "==" false and "!=" true, where order would
    // fail.
    return call.answer_boolean((ZAV_TRY(ask(call)) == 0) == call.variant<bool>());
}

constexpr Method kMethods[] = {
    {"<", order, 0, kLess},           {">", order, 0, kGreater},
    {"<=", order, 0, kLess | kEqual}, {">=", order, 0, kGreater | kEqual},
    {"==", equality, 0, true},        {"!=", equality, 0, false},
};

}  // namespace

Result<std::optional<int64_t>> ordering_in(Value& answer) {
    if (const int64_t* integer = answer.as<Integer>()) return std::optional(*integer);
    if (answer.is_nil()) return std::optional<int64_t>();
    return invalid_answer();
}

}  // namespace zav

zavkl_error_t* zav_comparable_engine_init(apr_pool_t*) {
    constexpr const char* kContext = "Cannot initialize Comparable package.";
    ZAV_TRY(zav::define_package(&ZavComparablePackage, "Comparable"), kContext);
    return zav::add_methods(ZavComparablePackage, zav::kMethods).wrap(kContext);
}
