// Measures of the selected pixels.
#pragma once

#include "modules/image/pixels/selection.hpp"

namespace zav::img {

struct Extreme {
    double value = 0;
    uint32_t x = 0, y = 0;
};

// What was not asked for, or does not exist, is 0.
struct Statistics {
    double average = 0, stdev = 0, skewness = 0, kurtosis = 0;
    Extreme min, max;
    uint64_t count = 0;
};

constexpr uint32_t kExtremes = ZAVM_STAT_MIN | ZAVM_STAT_MAX;

// `selector` is made of ZAVM_STAT_ bits.
Result<Statistics> measure(const Image& image, const Selection& selection, uint32_t selector);

Result<double> sum_of_squares(const Image& image, const Selection& selection);

// Floats are equal within their precision.
Result<bool> are_equal(const Image& image, const Selection& selection, const Image& other);

}  // namespace zav::img
