// What the evaluator's shortcuts know of the Math package.
#pragma once

#include "engine/dispatch/function.hpp"

namespace zav {

using RealFunction = double (*)(double);

// For one of the package's built-ins, the function of doubles whose value it answers for a lone Float
// whenever that value is normal. Null for any other built-in.
RealFunction real_function_behind(Builtin builtin);

}  // namespace zav
