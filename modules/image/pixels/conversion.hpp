// Changes of the data model. Source and target are as in transform.hpp.
#pragma once

#include <variant>

#include "modules/image/pixels/selection.hpp"

namespace zav::img {

// Between gray16ui and gray64fp, or from no data to a cleared plane. The selection gives the range of
// values that is stretched over 16 bits.
Error convert(const Image& source, Image& target, const Selection& selection, uint32_t model);

// The laws by which a detector's levels stand for relative intensities.
struct LogLaw {
    double base;
};
struct FujiLaw {
    double pixel_size, sensitivity, decades;
};
struct PowerLaw {
    double range, exponent;
};
using Law = std::variant<LogLaw, FujiLaw, PowerLaw>;

// Of all pixels. An undefined photometric counts as min-is-white.
Error to_intensities(const Image& source, Image& target, const Law& law);

// The inverse, to min-is-white gray8ui or gray16ui. Pixels that are not selected become 0.
Error to_levels(const Image& source, Image& target, const Selection& selection, const Law& law,
                uint32_t model);

}  // namespace zav::img
