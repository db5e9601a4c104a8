// Everything that can be refused is checked before the first pixel is written.
#include "modules/image/pixels/filling.hpp"

#include "modules/image/pixels/transform.hpp"

namespace zav::img {
namespace {

template <typename T>
Error fill_with(Image& image, const Selection& selection, T value) {
    if (!plane_of<T>(image))
        install<T>(image, ZAV_TRY(make_plane<T>(image.width, image.height, Fill::Zeros)));
    set_model(image, kModelOf<T>);
    return rewrite<T>(image, image, selection, [value](T, size_t, size_t) { return value; });
}

template <typename T>
Error fill_with_level(Image& image, const Selection& selection, int64_t value) {
    if (!std::in_range<T>(value))
        return failf(ZavInvalidArgumentEC, "Integer value %ld is out of range.", value);
    return fill_with(image, selection, static_cast<T>(value));
}

}  // namespace

Error fill(Image& image, const Selection& selection, double value) {
    if (image.model == 0 || image.model == ZAVM_DT_GRAY64FP) return fill_with(image, selection, value);
    if (image.model == ZAVM_DT_GRAY8UI || image.model == ZAVM_DT_GRAY16UI)
        return fail(ZavInvalidArgumentEC, "Expecting integer argument.");
    return not_implemented();
}

Error fill(Image& image, const Selection& selection, int64_t value) {
    const uint32_t smallest = std::in_range<uint8_t>(value) ? ZAVM_DT_GRAY8UI : ZAVM_DT_GRAY16UI;
    switch (image.model ? image.model : smallest) {
        case ZAVM_DT_GRAY8UI: return fill_with_level<uint8_t>(image, selection, value);
        case ZAVM_DT_GRAY16UI: return fill_with_level<uint16_t>(image, selection, value);
        case ZAVM_DT_GRAY64FP: return fail(ZavInvalidArgumentEC, "Expecting floating point argument.");
        default: return not_implemented();
    }
}

Error fill_rows(Image& image, const Selection& selection,
                const std::function<Error(std::span<double>)>& draw) {
    double** rows = ZAV_TRY(rows_of<double>(image));
    std::vector<double> drawn(image.width);
    for (uint32_t y = 0; y < image.height; ++y) {
        ZAV_TRY(draw(drawn));
        selection.only_row(y).for_each_run(
            [&](Run run) { std::copy_n(&drawn[run.x], run.count, rows[y] + run.x); });
    }
    return {};
}

Error invert(Image& image) {
    if (image.model == ZAVM_DT_GRAY1) {
        ZAV_TRY(check_plane(image));
        zavkl_bitarr_toggle_all(image.gray1);
        return {};
    }
    return visit_integer_rows(image, unsupported_data_model, [&]<typename T>(T**) {
        return rewrite<T>(image, image, all_pixels(image),
                          [](T value, size_t, size_t) -> T { return kFullScale<T> - value; });
    });
}

}  // namespace zav::img
