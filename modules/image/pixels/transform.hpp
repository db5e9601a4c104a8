// The two ways in which one image is computed from another, pixel by pixel.
//
// Throughout the module, the target of an operation is either its source or a record with the source's
// description and no plane. So a new image is written once, and not first copied and then changed.
#pragma once

#include "modules/image/pixels/selection.hpp"

namespace zav::img {

// Sets the selected pixels to compute(value, y, x). The others keep their values.
template <typename T, typename Compute>
Error rewrite(const Image& source, Image& target, const Selection& selection, Compute compute) {
    T** from = ZAV_TRY(rows_of<T>(source));
    if (&target != &source) {
        if (selection.is_everything()) {
            install<T>(target, ZAV_TRY(make_plane<T>(source.width, source.height, Fill::Nothing)));
        } else {
            ZAV_TRY(zavm_image_copy(&source, &target, true));
        }
    }
    T** to = plane_of<T>(target);
    selection.for_each_run([=](Run run) {
        const T* in = from[run.y];
        T* out = to[run.y];
        for (size_t x = run.x, end = x + run.count; x < end; ++x) out[x] = compute(in[x], run.y, x);
    });
    return {};
}

// Gives the target a plane of another type, with compute(value) in the selected pixels and 0 elsewhere.
template <typename To, typename From, typename Compute>
Error translate(From* const* from, Image& target, const Selection& selection, Compute compute) {
    const Fill fill = selection.is_everything() ? Fill::Nothing : Fill::Zeros;
    Plane<To> plane = ZAV_TRY(make_plane<To>(target.width, target.height, fill));
    selection.for_each_run([=, to = plane.get()](Run run) {
        std::transform(from[run.y] + run.x, from[run.y] + run.x + run.count, to[run.y] + run.x, compute);
    });
    zavm_image_free_data(&target, kModelOf<From>);
    install<To>(target, std::move(plane));
    return {};
}

inline Selection all_pixels(const Image& image) {
    return Selection(image, {}, nullptr);
}

// Truncates toward zero and stays within the range of T. NaN gives 0.
template <typename T, typename Real>
T saturate(Real value) {
    const Real positive = value > 0 ? value : 0;
    return static_cast<T>(static_cast<int32_t>(positive < kFullScale<T> ? positive : kFullScale<T>));
}

}  // namespace zav::img
