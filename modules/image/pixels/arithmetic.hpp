// Arithmetic on the selected pixels of gray64fp images. Source and target are as in transform.hpp.
#pragma once

#include "modules/image/pixels/selection.hpp"

namespace zav::img {

// `operation` is a ZAVM_ARITH_ value.
Error combine(const Image& source, Image& target, const Selection& selection, uint32_t operation,
              double value);
Error combine(const Image& source, Image& target, const Selection& selection, uint32_t operation,
              const Image& other);

Error make_absolute(const Image& source, Image& target, const Selection& selection);

// Maps the least value to `low` and the greatest to `high`.
Error normalize(const Image& source, Image& target, const Selection& selection, double low, double high);

}  // namespace zav::img
