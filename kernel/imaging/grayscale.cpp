// Measures and conversions of grayscale images. A conversion is worked out once for each level, and the
// pixels are looked up in that table.

#include <algorithm>
#include <cmath>

#include "kernel/imaging/pixels.hpp"
#include "kernel/system/memory.hpp"

using namespace zav;

namespace {

// Computes histograms, entropy, thresholds and per-pixel conversions for images with one sample of
// 8 or 16 bits per pixel. The functions that take an image check it first, and the later steps
// rely on that check for the size of their tables and for the presence of the pixel matrix. A
// conversion is a function of one level: convert calls it for each possible pixel value and then
// fills the caller's rows from the table. The threshold works on a histogram alone and needs no
// image.
Error check_grayscale(const zavkl_img_t& image) {
    if (image.samples_per_pixel != 1) return fail(0, "The image is not grayscale.");
    if (image.photometric > ZAVKL_IMG_BLACK_IS_ZERO)
        return failf(0, "The photointerpretation is not sutable: %d", image.photometric);
    // This must come before require_pixels, which finds nothing missing for a depth that has no
    // matrix.
    if (pixel_size_of(image) == 0) return fail(0, "The image is neither 16-bit nor 8-bit grayscale.");
    return require_pixels(image);
}

// Gives 256 for 8 bits and 65536 for 16. Call it after check_grayscale, since a shift by 32 or
// more is undefined.
uint32_t level_count_of(const zavkl_img_t& image) {
    return uint32_t{1} << image.bits_per_sample[0];
}

Result<Malloced<uint64_t>> histogram_of(const zavkl_img_t& image) {
    ZAV_TRY(check_grayscale(image));
    Malloced<uint64_t> counts = ZAV_TRY(allocate<uint64_t>(level_count_of(image)));
    // The row's samples are uint8_t or uint16_t, so the greatest index is 255 or 65535, the last
    // bin for that depth. The bins are only incremented, so allocate must deliver them as zeros.
    for_each_row(image, [bins = counts.get()](uint32_t, auto row) {
        for (const auto pixel : row) ++bins[pixel];
    });
    return counts;
}

// A pixel value, and its distances from the two ends of the scale whatever the interpretation.
struct Level {
    double value;
    double greatest;
    double darkness;

    double lightness() const { return greatest - darkness; }
};

// `out` must already have a row of `width` doubles for each image row; nothing is allocated for
// the caller. An image without pixels leaves `out` untouched.
template <typename Conversion>
Error convert(const zavkl_img_t& image, double** out, Conversion conversion) {
    ZAV_TRY(check_grayscale(image));
    const Malloced<double> storage = ZAV_TRY(allocate<double>(level_count_of(image)));
    const std::span table(storage.get(), level_count_of(image));
    const double greatest = table.size() - 1;
    for (size_t index = 0; index < table.size(); ++index) {
        const double value = index;
        // For the 8-bit value 200 the darkness is 200 when white is zero, and 55 otherwise.
        const double darkness = image.photometric == ZAVKL_IMG_WHITE_IS_ZERO ? value : greatest - value;
        table[index] = conversion(Level{value, greatest, darkness});
    }
    for_each_row(image, [&](uint32_t y, auto row) {
        std::ranges::transform(row, out[y], [&](auto pixel) { return table[pixel]; });
    });
    return {};
}

// Exact sums over some bins, so that a bin can move from one side of a threshold to the other.
struct Side {
    __uint128_t weighted = 0;
    __uint128_t count = 0;

    void add(uint64_t level, uint64_t pixels) {
        weighted += level * pixels;
        count += pixels;
    }
    void remove(uint64_t level, uint64_t pixels) {
        weighted -= level * pixels;
        count -= pixels;
    }
    // Needs a count above 0, or it divides 0 by 0. The threshold loop ensures this: `below` starts
    // with the filled level `min`, and the filled level `max` never leaves `above`.
    double mean() const { return static_cast<double>(weighted) / static_cast<double>(count); }
};

}  // namespace

double zavkl_img_thres_IJ(uint64_t nbins, const uint64_t* counts) {
    uint64_t min = 0;
    uint64_t end = nbins;
    while (min < end && counts[min] == 0) ++min;
    while (end > min && counts[end - 1] == 0) --end;
    // Fewer than two levels lie between the ends, so there is nothing to separate, and the middle
    // of the scale is returned: 128 for 256 bins.
    if (end - min < 2) return nbins * 0.5;
    const uint64_t max = end - 1;

    Side below;
    Side above;
    for (uint64_t level = min; level <= max; ++level) above.add(level, counts[level]);
    uint64_t next = min;
    double threshold = 0;
    // Moves one level at a time below the threshold until the threshold, halfway between the two
    // means, no longer reaches the next level. With one pixel each at levels 0, 1 and 8, the first
    // round gives (0 + 4.5) / 2 = 2.25 and the second (0.5 + 8) / 2 = 4.25, which stays until
    // level 4 is next.
    do {
        below.add(next, counts[next]);
        above.remove(next, counts[next]);
        threshold = (below.mean() + above.mean()) * 0.5;
        ++next;
    } while (next + 1 <= threshold && next < max - 1);
    return threshold;
}

// On success the caller owns the array, which has *nbins counters.
zavkl_error_t* zavkl_img_histogram(const zavkl_img_t* img, uint64_t* nbins, uint64_t** counts) {
    *counts = ZAV_TRY(histogram_of(*img), "Cannot create histogram of an image.").release();
    *nbins = level_count_of(*img);
    return nullptr;
}

zavkl_error_t* zavkl_img_entropy(const zavkl_img_t* img, double* entropy) {
    const Malloced<uint64_t> counts = ZAV_TRY(histogram_of(*img), "Can't calculate entropy for an image.");
    const double total = pixel_count_of(*img);
    double nats = 0;
    for (const uint64_t count : std::span(counts.get(), level_count_of(*img))) {
        // Empty bins are skipped because log(0) is infinite and 0 times that is not a number. An
        // image without pixels has just such bins, so its entropy is 0 in spite of the zero total.
        if (count > 0) nats -= count / total * std::log(count / total);
    }
    *entropy = nats / std::log(2.0);
    return nullptr;
}

zavkl_error_t* zavkl_img_data_dmask(const zavkl_img_t* img, double** mask) {
    const auto unsaturated = [](Level level) { return level.darkness == 0 ? 0.0 : 1.0; };
    return convert(*img, mask, unsaturated).wrap("Cannot provide image data mask.");
}

// With pixel_size 100 and sensitivity 4000 the factor is 1. A latitude of 5 then spans 10^-2.5 at
// darkness 0 to 10^2.5, about 316, at full darkness.
zavkl_error_t* zavkl_img_calc_fujiri(const zavkl_img_t* img, double** out, double pixel_size,
                                     double sensitivity, double latitude) {
    // The middle level stands for the intensity 1 at this pixel area and sensitivity.
    constexpr double kReferenceArea = 10000;
    constexpr double kReferenceSensitivity = 4000;
    const double factor = (pixel_size * pixel_size / kReferenceArea) * (kReferenceSensitivity / sensitivity);
    const auto intensity = [&](Level level) {
        return factor * std::pow(10.0, (level.darkness / level.greatest - 0.5) * latitude);
    };
    return convert(*img, out, intensity).wrap("Can't calculate Fuji relative intensity.");
}

zavkl_error_t* zavkl_img_calc_density(const zavkl_img_t* img, double** out, double saturated) {
    const auto density = [&](Level level) {
        return level.value == level.greatest ? saturated : std::log10(level.greatest / level.lightness());
    };
    return convert(*img, out, density).wrap("Can't calculate optical intensity.");
}
