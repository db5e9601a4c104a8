// Where a polygon meets a row. The arithmetic is exact and follows zavml_geom_pnpoly_int64v: an edge has
// its upper end and not its lower one, and a pixel on it belongs to what lies on the right.
#include "modules/image/pixels/selection.hpp"

namespace zav::img {
namespace {

constexpr uint64_t kFewestCoordinates = 6;

struct Point {
    int64_t x, y;
};

// The first column that is not left of the edge in row y. A product of two distances needs all 128 bits.
__int128 first_column_beyond(Point top, Point bottom, int64_t y) {
    using Wide = unsigned __int128;
    const auto distance = [](int64_t from, int64_t to) -> Wide { return static_cast<uint64_t>(to) - from; };
    const Wide height = distance(top.y, bottom.y);
    const Wide descent = distance(top.y, y);
    if (bottom.x < top.x) return top.x - static_cast<__int128>(distance(bottom.x, top.x) * descent / height);
    return top.x + static_cast<__int128>((distance(top.x, bottom.x) * descent + height - 1) / height);
}

}  // namespace

Error check_selection(const Image& image) {
    if (image.mask && image.mask->nbits != pixel_count(image)) {
        return failf(ZavInvalidArgumentEC,
                     "Image width %u and height %u are not compatible with mask size %lu.", image.width,
                     image.height, image.mask->nbits);
    }
    if (image.area_count != 0 && (image.area_count % 2 != 0 || image.area_count < kFewestCoordinates)) {
        return failf(ZavNumericInvArgEC, "Invalid number of coordinates defined for selected area, %lu.",
                     image.area_count);
    }
    return {};
}

Result<Selection> Selection::checked(const Image& image) {
    ZAV_TRY(check_selection(image));
    return Selection(image);
}

uint64_t Selection::count() const {
    if (is_everything()) return uint64_t{width_} * (height_ - top_);
    uint64_t total = 0;
    if (mask_) {
        for_each_word([&](Run, uint64_t active) { total += std::popcount(active); });
    } else {
        for_each_span([&](Run span) { total += span.count; });
    }
    return total;
}

void Selection::find_borders(uint32_t y, std::vector<uint32_t>& borders) const {
    borders.clear();
    const size_t vertices = area_.size() / 2;
    const auto vertex = [this](size_t i) { return Point{area_[2 * i], area_[2 * i + 1]}; };
    for (size_t i = 0, previous = vertices - 1; i < vertices; previous = i++) {
        Point top = vertex(previous), bottom = vertex(i);
        if (top.y > bottom.y) std::swap(top, bottom);
        if (top.y <= y && y < bottom.y)
            borders.push_back(std::clamp<__int128>(first_column_beyond(top, bottom, y), 0, width_));
    }
    std::ranges::sort(borders);
}

}  // namespace zav::img
