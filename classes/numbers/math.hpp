// What the evaluator's shortcuts know of the Math package.
#pragma once

#include "engine/dispatch/function.hpp"

namespace zav {

using RealFunction = double (*)(double);

// For one of the package's built-ins, the function of doubles whose value it answers for a lone Float
// whenever that value is normal; with `of_integer`, the one whose value it answers for a lone Integer,
// which it makes a double first. Null for any other built-in, and for abs of an Integer, which is one.
RealFunction real_function_behind(Builtin builtin, bool of_integer = false);

// Whether the built-in is abs, which answers an Integer's magnitude as an Integer.
bool is_absolute(Builtin builtin);

}  // namespace zav
