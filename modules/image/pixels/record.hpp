// The image record and its planes, as the module's own code sees them.
#pragma once

#include <zav/errors.h>
#include <zavm/image.h>

#include <limits>
#include <type_traits>
#include <zavxx/owners.hpp>

namespace zav::img {

using Image = zavm_image_t;
using Bits = Owned<zavkl_bitarr_t, zavkl_bitarr_free>;

template <typename T>
constexpr uint32_t kModelOf = std::is_same_v<T, uint8_t>    ? ZAVM_DT_GRAY8UI
                              : std::is_same_v<T, uint16_t> ? ZAVM_DT_GRAY16UI
                              : std::is_same_v<T, float>    ? ZAVM_DT_GRAY32FP
                                                            : ZAVM_DT_GRAY64FP;

// The greatest value of an integer sample, and how many values there are.
template <typename T>
constexpr T kFullScale = std::numeric_limits<T>::max();
template <typename T>
constexpr size_t kLevels = size_t{kFullScale<T>} + 1;

// The record's field for the plane of T.
template <typename T>
auto& plane_of(auto& image) {
    if constexpr (kModelOf<T> == ZAVM_DT_GRAY8UI) return image.gray8ui;
    if constexpr (kModelOf<T> == ZAVM_DT_GRAY16UI) return image.gray16ui;
    if constexpr (kModelOf<T> == ZAVM_DT_GRAY32FP) return image.gray32fp;
    if constexpr (kModelOf<T> == ZAVM_DT_GRAY64FP) return image.gray64fp;
}

inline uint64_t pixel_count(const Image& image) {
    return uint64_t{image.width} * image.height;
}

inline bool bit_at(const zavkl_bitarr_t& bits, uint64_t index) {
    return bits.words[index / ZAVKL_BITARR_WORD_BITS] >> index % ZAVKL_BITARR_WORD_BITS & 1;
}

// ---- Refusals that several operations share ----

Error not_implemented();
Error unsupported_model();
Error unsupported_data_model();
Error missing_plane();

// Whether an image may have this size. It may be empty.
Error check_size(int64_t width, int64_t height);
Error check_not_empty(const Image& image);
Error check_model(const Image& image, uint32_t model);

// Of the plane that the image's model names, if it names one.
Error check_plane(const Image& image);

// Fails as zavm_image_copy with data would.
Error check_copyable(const Image& image);

// ---- Reading ----

template <typename T>
Result<T**> rows_of(const Image& image) {
    if (T** rows = plane_of<T>(image)) return rows;
    return missing_plane();
}

// Calls `visit` with the rows of an image whose samples are of one of the types, or else returns `refuse()`.
template <typename T, typename... Others, typename Visit>
auto visit_rows(const Image& image, Error (*refuse)(), Visit visit) -> std::invoke_result_t<Visit, T**> {
    if (image.model == kModelOf<T>) return visit(ZAV_TRY(rows_of<T>(image)));
    if constexpr (sizeof...(Others) > 0) {
        return visit_rows<Others...>(image, refuse, visit);
    } else {
        return refuse();
    }
}

template <typename Visit>
auto visit_integer_rows(const Image& image, Error (*refuse)(), Visit visit) {
    return visit_rows<uint8_t, uint16_t>(image, refuse, visit);
}

template <typename Visit>
auto visit_numeric_rows(const Image& image, Error (*refuse)(), Visit visit) {
    return visit_rows<uint8_t, uint16_t, float, double>(image, refuse, visit);
}

// ---- Making planes ----

enum class Fill { Zeros, Nothing };

// One block: the row pointers, then all pixels without a gap between the rows.
template <typename T>
using Plane = Malloced<T*>;

template <typename T>
Result<Plane<T>> make_plane(uint32_t width, uint32_t height, Fill fill);

Result<Bits> make_ones(uint64_t count);

// Sets the model with its bits and samples.
void set_model(Image& image, uint32_t model);

// Makes a plane of the image's size its current one, in place of the plane that was.
template <typename T>
void install(Image& image, Plane<T> plane) {
    zavm_image_free_data(&image, image.model | kModelOf<T>);
    plane_of<T>(image) = plane.release();
    set_model(image, kModelOf<T>);
}

// Drops all that the image held for a plane of another size.
template <typename T>
void replace(Image& image, uint32_t width, uint32_t height, Plane<T> plane) {
    image_free_planes(&image);
    image.width = width;
    image.height = height;
    install<T>(image, std::move(plane));
}

}  // namespace zav::img
