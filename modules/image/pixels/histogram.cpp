// One pass counts the values; the rest costs per level and not per pixel.
#include "modules/image/pixels/histogram.hpp"

#include <zavkl/image.h>

#include <cmath>
#include <numbers>

#include "modules/image/pixels/transform.hpp"

namespace zav::img {
namespace {

struct Histogram {
    // An image has fewer than 2^32 pixels, and narrow counters stay in the cache.
    std::vector<uint32_t> counts;
    uint64_t total = 0;
};

template <typename T>
Histogram count_values(T* const* rows, const Selection& selection) {
    Histogram histogram{std::vector<uint32_t>(kLevels<T>)};
    selection.for_each_block(rows, [&](uint32_t, std::span<const T> values) {
        for (const T value : values) ++histogram.counts[value];
        histogram.total += values.size();
    });
    return histogram;
}

Result<Histogram> histogram_of(const Image& image, const Selection& selection, Error (*refuse)()) {
    return visit_integer_rows(image, refuse,
                              [&](auto rows) -> Result<Histogram> { return count_values(rows, selection); });
}

// Each value's share of the pixels above the least value, as a level.
template <typename T>
std::vector<T> equalized_levels(const Histogram& histogram) {
    std::vector<T> levels(kLevels<T>);
    uint64_t lowest = 0, cumulated = 0;
    for (size_t value = 0; value < levels.size(); ++value) {
        cumulated += histogram.counts[value];
        if (lowest == 0) lowest = cumulated;
        if (cumulated == lowest) continue;
        const double share = static_cast<double>(cumulated - lowest) / (histogram.total - lowest);
        levels[value] = static_cast<T>(share * kFullScale<T>);
    }
    return levels;
}

}  // namespace

Result<double> entropy(const Image& image, const Selection& selection) {
    const Histogram histogram = ZAV_TRY(histogram_of(image, selection, unsupported_model));
    double bits = 0;
    for (const uint32_t count : histogram.counts) {
        if (count == 0) continue;
        const double share = static_cast<double>(count) / histogram.total;
        bits -= share * (std::log(share) / std::numbers::ln2);
    }
    return bits;
}

Result<int64_t> threshold(const Image& image, const Selection& selection) {
    const Histogram histogram = ZAV_TRY(histogram_of(image, selection, unsupported_data_model));
    if (histogram.total == 0) return int64_t{0};
    const std::vector<uint64_t> counts(histogram.counts.begin(), histogram.counts.end());
    return static_cast<int64_t>(zavkl_img_thres_IJ(counts.size(), counts.data()));
}

Error equalize(const Image& source, Image& target, const Selection& selection) {
    return visit_integer_rows(source, not_implemented, [&]<typename T>(T** rows) {
        const std::vector<T> levels = equalized_levels<T>(count_values(rows, selection));
        return rewrite<T>(source, target, selection,
                          [table = levels.data()](T value, size_t, size_t) { return table[value]; });
    });
}

}  // namespace zav::img
