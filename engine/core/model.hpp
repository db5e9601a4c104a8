// The methods of Object that make and calculate models.
#pragma once

#include "engine/native/call.hpp"

namespace zav {

Error set_model_params(Call& call);
Error set_model_methods(Call& call);
Error del_model(Call& call);
Error calc_model(Call& call);

}  // namespace zav
