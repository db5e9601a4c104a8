// Size, resolution, and the methods that set pixels outright.
#include <zav/random.h>

#include "modules/image/methods/methods.hpp"
#include "modules/image/pixels/filling.hpp"

namespace zav::img {

Error image_size(const Call& call) {
    const Image* image = ZAV_TRY(call.receiver());
    const Number size[] = {int64_t{image->width}, int64_t{image->height}};
    return call.answer_list(size);
}

Error image_set_size(const Call& call) {
    Image* image = ZAV_TRY(call.receiver());
    const auto given = ZAV_TRY(call.match({required(ZAV_DTYPE_INTEGER), required(ZAV_DTYPE_INTEGER)}));
    const int64_t width = ZAV_TRY(integer_of(given[0]));
    const int64_t height = ZAV_TRY(integer_of(given[1]));
    // An unchanged size is no error even for an image with a mask, and it keeps the pixels.
    if (width == image->width && height == image->height) return call.answer_nil();
    if (image->mask) return fail(ZavInvalidArgumentEC, "Cannot set size for an image with mask.");
    // The size is checked before the planes are freed, so a refusal leaves the image as it was.
    // The planes fit the old size and must go before width and height change.
    ZAV_TRY(check_size(width, height));
    image_free_planes(image);
    image->width = width;
    image->height = height;
    return call.answer_nil();
}

Error image_width(const Call& call) {
    return call.answer(int64_t{ZAV_TRY(call.receiver())->width});
}

Error image_height(const Call& call) {
    return call.answer(int64_t{ZAV_TRY(call.receiver())->height});
}

Error image_resolution(const Call& call) {
    const Image* image = ZAV_TRY(call.receiver());
    const Number resolution[] = {image->xres, image->yres};
    return call.answer_list(resolution);
}

Error image_set_resolution(const Call& call) {
    Image* image = ZAV_TRY(call.receiver());
    const auto given = ZAV_TRY(call.match({required(ZAV_DTYPE_FLOAT), required(ZAV_DTYPE_FLOAT)}));
    image->xres = ZAV_TRY(float_of(given[0]));
    image->yres = ZAV_TRY(float_of(given[1]));
    return call.answer_nil();
}

Error image_set_data(const Call& call) {
    Image& image = *ZAV_TRY(call.receiver());
    // One argument of either type. types[0] then tells which one was matched, so an integer
    // reaches fill as int64_t and isn't rounded through a double on the way: 2^53 + 1 stays exact.
    const auto [value] =
        ZAV_TRY(call.match({{nullptr, {ZAV_DTYPE_FLOAT, ZAV_DTYPE_INTEGER}, ZAV_ARG_REQUIRED}}));
    const Selection selection = ZAV_TRY(Selection::checked(image));
    ZAV_TRY(check_not_empty(image));
    if (value.types[0] == ZAV_DTYPE_FLOAT) {
        ZAV_TRY(fill(image, selection, ZAV_TRY(float_of(value))));
    } else {
        ZAV_TRY(fill(image, selection, ZAV_TRY(integer_of(value))));
    }
    return call.answer(call.self);
}

Error image_set_random_gauss(const Call& call) {
    const Image& image = *ZAV_TRY(call.receiver());
    const auto given = ZAV_TRY(call.match(
        {required(ZAV_DTYPE_RANDOM), optional(ZAV_DTYPE_FLOAT, "mu"), optional(ZAV_DTYPE_FLOAT, "sigma")}));
    // A bad selection is refused before target() makes an object. The selection is checked again
    // below, since making one runs script code that may change the receiver's mask.
    ZAV_TRY(check_selection(image));
    // When they are not given, mu is 0 and sigma 1. A sigma of 0 or less is refused.
    const double mu = ZAV_TRY(float_of(given[1]));
    const double sigma = ZAV_TRY(positive_float_of(given[2], "sigma", 1));

    const ImageObject target = ZAV_TRY(call.target());
    const Selection selection = ZAV_TRY(Selection::checked(image));
    // In place, this replaces the old pixels, so they don't survive outside the selection either.
    // The random numbers go to the selection, and the zeros are what the other pixels keep.
    install<double>(*target.image, ZAV_TRY(make_plane<double>(image.width, image.height, Fill::Zeros)));
    ZAV_TRY(check_model(image, ZAVM_DT_GRAY64FP));
    ZAV_TRY(fill_rows(*target.image, selection, [&](std::span<double> row) {
        return zav_rnd_gauss(given[0].object, mu, sigma, row.data(), row.size());
    }));
    return call.answer(target.object);
}

Error image_invert_pixels(const Call& call) {
    ZAV_TRY(invert(*ZAV_TRY(call.receiver())), "Cannot invert pixel values.");
    return call.answer_nil();
}

}  // namespace zav::img
