// Operations that set pixels outright.
#pragma once

#include <functional>

#include "modules/image/pixels/selection.hpp"

namespace zav::img {

// Both set the selected pixels. An image without data takes the smallest model that holds the value, and a
// missing plane is made.
Error fill(Image& image, const Selection& selection, double value);
Error fill(Image& image, const Selection& selection, int64_t value);

// Draws every row of a gray64fp image whole and in order, and keeps the values of the selected pixels.
Error fill_rows(Image& image, const Selection& selection,
                const std::function<Error(std::span<double>)>& draw);

// Complements every pixel of gray1, gray8ui or gray16ui.
Error invert(Image& image);

}  // namespace zav::img
