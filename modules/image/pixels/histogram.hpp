// What follows from the histogram of the selected pixels of a gray8ui or gray16ui image.
#pragma once

#include "modules/image/pixels/selection.hpp"

namespace zav::img {

// In bits.
Result<double> entropy(const Image& image, const Selection& selection);

// 0 when nothing is selected.
Result<int64_t> threshold(const Image& image, const Selection& selection);

// Source and target are as in transform.hpp.
Error equalize(const Image& source, Image& target, const Selection& selection);

}  // namespace zav::img
