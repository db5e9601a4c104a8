// What those who rely on "<=>" share.
#pragma once

#include <optional>

#include "engine/objects/value.hpp"

namespace zav {

// The Integer that "<=>" answers, or nothing for nil. Any other answer is an error.
Result<std::optional<int64_t>> ordering_in(Value& answer);

}  // namespace zav
