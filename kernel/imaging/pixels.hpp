// The pixel matrix of an image record, whichever of the two depths it has.
#pragma once

#include <zavkl/image.h>

#include <span>
#include <zavxx/owners.hpp>

namespace zav {

// Frees what a record points to, and not the record.
using ImageContents = Owned<zavkl_img_t, zavkl_img_free>;

// The bytes of a pixel; 0 for a depth that has no matrix.
inline size_t pixel_size_of(const zavkl_img_t& image) {
    const uint32_t bits = image.bits_per_sample[0];
    return bits == 8 || bits == 16 ? bits / 8 : 0;
}

// 0 unless both sides, read as signed numbers, are positive.
inline uint64_t pixel_count_of(const zavkl_img_t& image) {
    const bool empty = image.width < 1 || static_cast<int32_t>(image.height) < 1;
    return empty ? 0 : static_cast<uint64_t>(image.width) * image.height;
}

// A zeroed matrix for the record's depth, which is 8 or 16, and its sides, which are not negative.
Error allocate_pixels(zavkl_img_t& image);

// Fails for a record that describes pixels but does not hold them.
Error require_pixels(const zavkl_img_t& image);

// Calls `visit(y, row)` with each row as a span of its samples.
template <typename Visit>
void for_each_row(const zavkl_img_t& image, Visit visit) {
    if (pixel_count_of(image) == 0) return;
    const auto visit_all = [&](auto* rows) {
        for (uint32_t y = 0; y < image.height; ++y) visit(y, std::span(rows[y], image.width));
    };
    if (pixel_size_of(image) == sizeof(uint8_t)) visit_all(image.data8);
    if (pixel_size_of(image) == sizeof(uint16_t)) visit_all(image.data16);
}

}  // namespace zav
