// Plain IEEE arithmetic, with the operation chosen outside the loop.
#include "modules/image/pixels/arithmetic.hpp"

#include <cmath>

#include "modules/image/pixels/statistics.hpp"
#include "modules/image/pixels/transform.hpp"

namespace zav::img {
namespace {

// operand(y, x) gives the right side.
template <typename Operand>
Error apply(const Image& source, Image& target, const Selection& selection, uint32_t operation,
            Operand operand) {
    // Each functor passed in makes its own instance of the pixel loop. The operand stays on the
    // right side, which matters for subtraction: a pixel of 5 with operand 3 becomes 2.
    const auto with = [&](auto operate) {
        return rewrite<double>(source, target, selection, [=](double value, size_t y, size_t x) {
            return operate(value, operand(y, x));
        });
    };
    if (source.model != ZAVM_DT_GRAY64FP) return not_implemented();
    if (operation == ZAVM_ARITH_ADD) return with(std::plus<>());
    if (operation == ZAVM_ARITH_SUB) return with(std::minus<>());
    // Whatever is neither addition nor subtraction multiplies, so callers must pass one of the
    // three operations.
    return with(std::multiplies<>());
}

Error apply_image(const Image& source, Image& target, const Selection& selection, uint32_t operation,
                  const Image& other) {
    // Operand pixels are read at the same row and column as the source's, so an equal number of
    // pixels is not enough: 4 x 3 and 3 x 4 are refused.
    if (source.width != other.width || source.height != other.height) {
        return failf(ZavInternalEC, "Image dimensions are not compatible (%u,%u) vs. (%u,%u)", source.width,
                     source.height, other.width, other.height);
    }
    // apply() checks only the source's model, so that of the right side must be checked before its
    // rows are read as doubles.
    if (other.model != ZAVM_DT_GRAY64FP) return not_implemented();
    double** rows = ZAV_TRY(rows_of<double>(other));
    return apply(source, target, selection, operation, [rows](size_t y, size_t x) { return rows[y][x]; });
}

// The type of the operand, a number or an image, picks the overload of combine().
Error combine_in_place(Image& image, uint32_t operation, const auto& operand) {
    return combine(image, image, Selection(image), operation, operand);
}

}  // namespace

Error combine(const Image& source, Image& target, const Selection& selection, uint32_t operation,
              double value) {
    return apply(source, target, selection, operation, [value](size_t, size_t) { return value; });
}

// Failures such as a mismatch in size get a sentence that names the operation; the overload for
// numbers adds none. The last branch stands for multiplication, as it does in apply().
Error combine(const Image& source, Image& target, const Selection& selection, uint32_t operation,
              const Image& other) {
    return apply_image(source, target, selection, operation, other)
        .wrap(operation == ZAVM_ARITH_ADD   ? "Cannot add image to image."
              : operation == ZAVM_ARITH_SUB ? "Cannot subtract image from image."
                                            : "Cannot multiply image by image.");
}

// Expects doubles; image_abs sees to that through transform_doubles.
Error make_absolute(const Image& source, Image& target, const Selection& selection) {
    return rewrite<double>(source, target, selection,
                           [](double value, size_t, size_t) { return std::fabs(value); });
}

// The extremes come from the selected pixels. For data from 2 to 6 and a goal of 0 to 1 the scale
// is 0.25 and the offset 1 - 6 * 0.25 = -0.5, so 2 becomes 0 and 6 becomes 1. With low and high
// swapped the scale is -0.25 and the offset 1.5, which mirrors the values: 2 becomes 1 and 6
// becomes 0.
Error normalize(const Image& source, Image& target, const Selection& selection, double low, double high) {
    const Statistics range = ZAV_TRY(measure(source, selection, kExtremes));
    // If the least and the greatest value are equal, the quotient below would divide by zero.
    // Scale 0 with offset low turns each finite value into low instead.
    const bool flat = range.min.value == range.max.value;
    const double scale = flat ? 0 : (high - low) / (range.max.value - range.min.value);
    const double offset = flat ? low : high - range.max.value * scale;
    return rewrite<double>(source, target, selection,
                           [=](double value, size_t, size_t) { return value * scale + offset; });
}

}  // namespace zav::img

using zav::img::combine_in_place;

// This and the functions after it are the C interface to combine_in_place. They change `image`
// itself and dereference their pointers at once, so null is not allowed.
zavkl_error_t* zavm_image_add_d(zavm_image_t* image, double value) {
    return combine_in_place(*image, ZAVM_ARITH_ADD, value);
}

zavkl_error_t* zavm_image_subtract_d(zavm_image_t* image, double value) {
    return combine_in_place(*image, ZAVM_ARITH_SUB, value);
}

zavkl_error_t* zavm_image_multiply_d(zavm_image_t* image, double value) {
    return combine_in_place(*image, ZAVM_ARITH_MUL, value);
}

zavkl_error_t* zavm_image_add_img(zavm_image_t* image, const zavm_image_t* other) {
    return combine_in_place(*image, ZAVM_ARITH_ADD, *other);
}

zavkl_error_t* zavm_image_subtract_img(zavm_image_t* image, const zavm_image_t* other) {
    return combine_in_place(*image, ZAVM_ARITH_SUB, *other);
}

zavkl_error_t* zavm_image_multiply_img(zavm_image_t* image, const zavm_image_t* other) {
    return combine_in_place(*image, ZAVM_ARITH_MUL, *other);
}
