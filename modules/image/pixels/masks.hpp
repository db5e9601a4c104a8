// New masks, in which a 0 marks each selected pixel that is rejected, and all other bits are 1.
#pragma once

#include "modules/image/pixels/selection.hpp"

namespace zav::img {

// Rejects the values from `low` to `high`.
Result<Bits> mask_values(const Image& image, const Selection& selection, int64_t low, int64_t high);

// Rejects the values more than `limit` standard deviations from the average.
Result<Bits> mask_outliers(const Image& image, const Selection& selection, double limit);

}  // namespace zav::img
