// The grayscale routines, and the rasterisers against the geometry of their curves.

#include <zavkl/image.h>
#include <zavkl/raster.h>

#include <cmath>
#include <map>
#include <numbers>

#include "tests/support/support.hpp"

namespace zav::test {
namespace {

using testing::DoubleEq;
using testing::ElementsAre;
using testing::HasSubstr;

// The threshold lies midway between the means of the two groups: for 10, 20, 190 and 200 they are
// 15 and 195, which gives 105. With no level or just one there are no two groups, and the result
// is 128.
TEST(Grayscale, FindsTheThresholdBetweenTheMeans) {
    const std::pair<std::vector<int>, double> cases[] = {
        {{}, 128}, {{7}, 128}, {{10, 200}, 105}, {{0, 255}, 127.5}, {{10, 20, 190, 200}, 105}};
    for (const auto& [levels, threshold] : cases) {
        uint64_t counts[256] = {};
        for (const int level : levels) counts[level] = 10;
        EXPECT_EQ(zavkl_img_thres_IJ(256, counts), threshold);
    }
}

TEST(Grayscale, MeasuresAndConvertsUnderBothInterpretations) {
    uint16_t pixels[] = {0, 65535};
    uint16_t* rows[] = {pixels};
    // The photometric field is left at zero, which acts as the opposite of ZAVKL_IMG_BLACK_IS_ZERO
    // set further down.
    zavkl_img_t image = {
        .data16 = rows, .height = 1, .width = 2, .samples_per_pixel = 1, .bits_per_sample = {16}};
    double values[2];
    double* out[] = {values};

    uint64_t bins = 0;
    uint64_t* counts = nullptr;
    ASSERT_OK(zavkl_img_histogram(&image, &bins, &counts));
    const Malloced<uint64_t> owner(counts);
    EXPECT_THAT((std::array{bins, counts[0], counts[1], counts[65535]}), ElementsAre(65536, 1, 0, 1));
    EXPECT_OK(zavkl_img_entropy(&image, values));
    // Two levels, each with probability one half, carry exactly one bit.
    EXPECT_EQ(values[0], 1);

    EXPECT_OK(zavkl_img_data_dmask(&image, out));
    EXPECT_THAT(values, ElementsAre(0, 1));
    EXPECT_OK(zavkl_img_calc_fujiri(&image, out, 100, 4000, 4));
    // The two ends of the range lie four decades apart, from 10^-2 to 10^2, matching the last
    // argument of 4.
    EXPECT_THAT(values, ElementsAre(DoubleEq(0.01), DoubleEq(100)));
    EXPECT_OK(zavkl_img_calc_density(&image, out, -1));
    // Pixel 65535 yields the last argument, -1, under both interpretations; only pixel 0 changes,
    // from 0 here to infinity below.
    EXPECT_THAT(values, ElementsAre(0, -1));

    image.photometric = ZAVKL_IMG_BLACK_IS_ZERO;
    EXPECT_OK(zavkl_img_data_dmask(&image, out));
    EXPECT_THAT(values, ElementsAre(1, 0));
    EXPECT_OK(zavkl_img_calc_density(&image, out, -1));
    EXPECT_THAT(values, ElementsAre(INFINITY, -1));

    image.bits_per_sample[0] = 12;
    EXPECT_THAT(printed(zavkl_img_entropy(&image, values)), HasSubstr("neither 16-bit nor 8-bit"));
    image.photometric = ZAVKL_IMG_ABSENT;
    // The depth is still 12 here, yet the interpretation is what gets reported.
    EXPECT_THAT(printed(zavkl_img_entropy(&image, values)), HasSubstr("not sutable: -1"));
}

// The greatest coverage reported for each pixel.
using Canvas = std::map<std::pair<int, int>, double>;

zavkl_error_t* paint(int32_t x, int32_t y, double alpha, void* canvas) {
    EXPECT_TRUE(alpha >= 0 && alpha <= 1);
    double& coverage = (*static_cast<Canvas*>(canvas))[{x, y}];
    // A pixel may be reported more than once; keeping the maximum stops repeats from adding up in
    // the area check. A new entry starts at 0.
    coverage = std::max(coverage, alpha);
    return nullptr;
}

template <typename Rasteriser, typename... Shape>
Canvas draw(Rasteriser rasteriser, Shape... shape) {
    Canvas canvas;
    // Relies on every rasteriser taking the callback and its context as the last two arguments.
    EXPECT_OK(rasteriser(shape..., paint, &canvas));
    return canvas;
}

TEST(Raster, OutlinesFollowTheirCurvesAndCoverTheirArea) {
    // A smooth outline of width 1 covers one pixel's worth for each step along the nearer axis.
    const double steps = 4 * std::hypot(30, 20);
    // The length of an ellipse with half-axes 30 and 20. A smooth outline covers this length times
    // its width.
    const double perimeter = 158.65;
    // Here b is the vertical half-axis, reach the greatest allowed distance from the curve and
    // area the expected sum of coverage. The corner forms describe the same ellipse: 35 and -25
    // give centre 5 and half-axis 30, 13 and -27 give centre -7 and half-axis 20.
    const struct {
        Canvas canvas;
        double b, reach, area;
    } cases[] = {
        {draw(zavkl_img_circle, 5, -7, 30), 30, 0.6, 120 * std::numbers::sqrt2},
        {draw(zavkl_img_circle_aa, 5, -7, 30), 30, 1.1, 60 * std::numbers::pi},
        {draw(zavkl_img_circle_waa, 5, -7, 30, 6.0), 30, 4.6, 360 * std::numbers::pi},
        {draw(zavkl_img_ellipse, 5, -7, 30, 20), 20, 0.6, steps},
        {draw(zavkl_img_ellipser, 35, 13, -25, -27), 20, 0.6, steps},
        {draw(zavkl_img_ellipse_aa, 5, -7, 30, 20), 20, 1.2, perimeter},
        {draw(zavkl_img_ellipser_waa, 35, 13, -25, -27, 6.0), 20, 4.6, 6 * perimeter},
    };
    for (const auto& [canvas, b, reach, area] : cases) {
        double covered = 0;
        for (const auto& [pixel, alpha] : canvas) {
            // This is 1 on the curve. Multiplying the deviation by b turns it back into pixels,
            // exactly at the top and bottom; at the sides of the ellipse one pixel counts as
            // 20/30.
            const double radius = std::hypot((pixel.first - 5) / 30.0, (pixel.second + 7) / b);
            EXPECT_LE(std::abs(radius - 1) * b, reach);
            covered += alpha;
        }
        EXPECT_NEAR(covered, area, area / 10);
    }
}

TEST(Raster, DrawsTheSmallestAndLargestShapes) {
    EXPECT_EQ(draw(zavkl_img_circle, 0, 0, 1),
              (Canvas{{{1, 0}, 1}, {{0, 1}, 1}, {{-1, 0}, 1}, {{0, -1}, 1}}));
    // A box of no height collapses to a row of fully covered pixels.
    EXPECT_EQ(draw(zavkl_img_ellipser_aa, 0, 0, 2, 0), (Canvas{{{0, 0}, 1}, {{1, 0}, 1}, {{2, 0}, 1}}));
    // A width of 1.4 draws the same as the form without a width.
    EXPECT_EQ(draw(zavkl_img_circle_waa, 0, 0, 9, 1.4), draw(zavkl_img_ellipser_aa, -9, -9, 9, 9));
    for (const auto& [pixel, alpha] : draw(zavkl_img_ellipse, 0, 0, 3000, 3000)) {
        // The tolerance is the same as for radius 30, so a stepping error that grew along the
        // curve would show.
        ASSERT_NEAR(std::hypot(pixel.first, pixel.second), 3000, 0.6);
    }
}

TEST(Raster, StopsAtTheFirstError) {
    const auto refuse = [](int32_t, int32_t, double, void* calls) -> zavkl_error_t* {
        // The running count becomes the error code, so the code tells which call stopped the
        // drawing. The second rasteriser starts from 1 and must stop at 2.
        return fail(++*static_cast<int*>(calls));
    };
    int calls = 0;
    EXPECT_EQ(code_of(zavkl_img_circle(0, 0, 9, refuse, &calls)), 1);
    EXPECT_EQ(code_of(zavkl_img_circle_waa(0, 0, 9, 3, refuse, &calls)), 2);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace zav::test
