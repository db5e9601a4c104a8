// Circles and ellipses by Bresenham's method: a quarter of the curve is walked and mirrored. `err` is the
// value of the curve's equation next to the current pixel, and `dx` and `dy` are what a step changes it by.
// The anti-aliased outlines divide it by the length of the gradient to get a pixel's distance from the curve.

#include <zavkl/raster.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <zavxx/error.hpp>

using namespace zav;

namespace {

// Walks the curve in whole pixels and hands each one, with an opacity from 0 to 1, to the caller's
// plot function; the first error it returns ends the drawing. The box-based outlines share one
// walk, which starts at the left and right ends and works towards the top and bottom tips. The
// error terms are updated step by step, so the order of testing, plotting and stepping matters
// throughout. Coordinates are kept in 64 bits, so that radii and margins can be added to 32-bit
// input without overflow.
struct Point {
    int64_t x;
    int64_t y;
};

struct Plotter {
    zavkl_img_plot_fn plot;
    void* data;

    // The callback can get the same pixel more than once, for instance when y0 and y1 are still
    // the same row. Callers that blend have to allow for that.
    Error operator()(std::initializer_list<Point> points, double alpha = 1) const {
        for (const auto [x, y] : points) {
            ZAV_TRY(
                plot(static_cast<int32_t>(x), static_cast<int32_t>(y), std::clamp(alpha, 0.0, 1.0), data));
        }
        return {};
    }

    // For the second pixel of a step, which the curve may miss.
    Error if_covered(std::initializer_list<Point> points, double alpha) const {
        // Without this test a pixel outside the line would still be reported, with its opacity
        // clamped to 0.
        return alpha > 0 ? (*this)(points, alpha) : Error();
    }
};

struct Box {
    // Opposite corners may come in any order, and a negative radius gives the same box as its
    // absolute value.
    Box(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
        : left(std::min(x0, x1)), top(std::min(y0, y1)), right(std::max(x0, x1)), bottom(std::max(y0, y1)) {}

    static Box around(int64_t xm, int64_t ym, int64_t a, int64_t b) {
        return {xm - a, ym - b, xm + a, ym + b};
    }
    Box widened(int64_t d) const { return {left - d, top - d, right + d, bottom + d}; }
    bool is_line() const { return left == right || top == bottom; }

    int64_t left, top, right, bottom;
};

// Four points that start at the left and right ends of an ellipse: the columns x0 and x1 close in while
// the rows y0 and y1 move apart.
struct Walk {
    // An odd height has two middle rows and an even one has one. For rows 0 to 5, b1 is 1 and the
    // walk starts at y0 = 3 and y1 = 2; for rows 0 to 4 both start at 2.
    explicit Walk(const Box& box)
        : a(box.right - box.left),
          b(box.bottom - box.top),
          b1((box.bottom - box.top) & 1),
          x0(box.left),
          x1(box.right),
          y0(box.top + (box.bottom - box.top + 1) / 2),
          y1(box.top + (box.bottom - box.top) / 2) {}

    // Only the columns move here, unlike in step_y. The outlines give dx different signs and
    // change it before or after err, so each caller updates the two itself.
    void step_x() { ++x0, --x1; }
    void step_y() {
        ++y0, --y1;
        dy += a8;
        err += dy;
    }
    // True only on the first row of an odd height: with an even height the rows are 0, 2, 4 and so
    // on apart.
    bool between_middle_rows() const { return y0 == y1 + 1; }

    const double a, b;  // the diameters
    const double b1;    // 1 when the centre lies between two rows
    // Doubles, because the terms multiply up to four lengths and can go beyond 64 bits.
    const double a8 = 8 * a * a;
    const double b8 = 8 * b * b;
    int64_t x0, x1, y0, y1;
    double dx = 0, dy = 0, err = 0;
};

// The length of (dx, dy), near enough, without a square root.
double gradient(double dx, double dy, double guard = 0) {
    const auto [least, greatest] = std::minmax(dx, dy);
    return greatest + 2 * greatest * least * least / (4 * greatest * greatest + least * least + guard) +
           guard;
}

// In the box from (0, 0) to (2, 2) it plots (0, 1) and (2, 1), then steps in both directions and
// plots (1, 0) and (1, 2).
Error draw_plain(const Box& box, const Plotter& plot) {
    Walk w(box);
    w.dx = 4 * (1 - w.a) * w.b * w.b;
    w.dy = 4 * (w.b1 + 1) * w.a * w.a;
    w.err = w.dx + w.dy + w.b1 * w.a * w.a;
    do {
        ZAV_TRY(plot({{w.x1, w.y0}, {w.x0, w.y0}, {w.x0, w.y1}, {w.x1, w.y1}}));
        const double e2 = 2 * w.err;
        if (e2 <= w.dy) w.step_y();
        // e2 is the error from before step_y, while the second half reads w.err again after it.
        // Using one value for both would change which pixels are diagonal steps.
        if (e2 >= w.dx || 2 * w.err > w.dy) {
            w.step_x();
            w.dx += w.b8;
            w.err += w.dx;
        }
    } while (w.x0 <= w.x1);

    // The columns of a narrow ellipse meet before its tips are reached.
    for (; w.y0 - w.y1 <= w.b; w.step_y()) {
        ZAV_TRY(plot({{w.x0 - 1, w.y0}, {w.x1 + 1, w.y0}, {w.x0 - 1, w.y1}, {w.x1 + 1, w.y1}}));
    }
    return {};
}

Error draw_smooth_tips(Walk& w, const Plotter& plot) {
    // The columns cross only when the centre lies between two of them: with columns 0 to 5 they go
    // from 2 and 3 to 3 and 2. When they meet in a single column, this returns at once.
    if (w.x0 - 1 != w.x1) return {};
    while (w.y0 - w.y1 < w.b) {
        const double alpha = 1 - 4 * std::abs(w.err + w.dx) / w.b8;
        w.step_y();
        ZAV_TRY(plot({{w.x1, w.y0}, {w.x0, w.y0}, {w.x1, w.y1}, {w.x0, w.y1}}, alpha));
    }
    return {};
}

Error draw_smooth(const Box& box, const Plotter& plot) {
    // A box of width 0 makes dy 0 and dx negative, for which gradient returns 0 and its reciprocal
    // is infinite. Lines therefore go to the plain outline.
    if (box.is_line()) return draw_plain(box, plot);
    Walk w(box);
    w.dx = 4 * (w.a - 1) * w.b * w.b;
    w.dy = 4 * (w.b1 + 1) * w.a * w.a;
    // For an even height b1 is 0, so err + dx - dy is 0 at the start and the two end pixels get
    // the full opacity 1.
    w.err = w.b1 * w.a * w.a - w.dx + w.dy;
    for (;;) {
        const bool at_flat_end = w.between_middle_rows() && w.err > w.dy && w.a > w.b;
        // `ed` is already the reciprocal of the gradient, so the opacities below multiply by it.
        const double ed = at_flat_end ? 4 / w.a8 : 1 / gradient(w.dx, w.dy);
        ZAV_TRY(plot({{w.x0, w.y0}, {w.x0, w.y1}, {w.x1, w.y0}, {w.x1, w.y1}},
                     1 - ed * std::abs(w.err + w.dx - w.dy)));
        // Decided before any step, because step_y changes err and dy, and the column step further
        // down must still follow the old values.
        const bool moves_x = 2 * w.err + w.dy >= 0;
        if (moves_x) {
            // The one way out of the loop other than an error from the callback.
            if (w.x0 >= w.x1) return draw_smooth_tips(w, plot);
            ZAV_TRY(plot.if_covered({{w.x0, w.y0 + 1}, {w.x0, w.y1 - 1}, {w.x1, w.y0 + 1}, {w.x1, w.y1 - 1}},
                                    1 - ed * (w.err + w.dx)));
        }
        if (2 * w.err <= w.dx) {
            ZAV_TRY(plot.if_covered({{w.x0 + 1, w.y0}, {w.x1 - 1, w.y0}, {w.x0 + 1, w.y1}, {w.x1 - 1, w.y1}},
                                    1 - ed * (w.dy - w.err)));
            w.step_y();
        }
        if (moves_x) {
            w.step_x();
            w.dx -= w.b8;
            w.err -= w.dx;
        }
    }
}

// A line between two ellipses, drawn row by row: the outer edge, the solid part, the inner edge.
class WideOutline {
public:
    WideOutline(const Box& box, double width, const Plotter& plot) : outer_(box), plot_(plot) {
        outer_.dx = 4 * (outer_.a - 1) * outer_.b * outer_.b;
        // One a8 less than in draw_smooth. The step_y at the end of the first row adds it, just
        // before dy enters err.
        outer_.dy = 4 * (outer_.b1 - 1) * outer_.a * outer_.a;
        outer_.err = outer_.b1 * outer_.a * outer_.a;
        start_inner_edge(width);
    }

    Error draw() {
        do {
            int64_t solid = ZAV_TRY(draw_outer_edge());
            // Goes no further than the middle column, because plot_column also plots the mirrored
            // half.
            for (; solid < inner_.x && 2 * solid <= outer_.x0 + outer_.x1; ++solid)
                ZAV_TRY(plot_column(solid, 1));
            ZAV_TRY(draw_inner_edge());
            // The inner edge takes the same row step as step_y gives the outer one, so that both
            // describe the same row when the next one is drawn.
            inner_.dy += inner_.a8;
            inner_.err += inner_.dy;
            outer_.step_y();
        } while (outer_.x0 < outer_.x1);
        return draw_tips();
    }

private:
    // An inner ellipse that would be more pointed than the line allows is made smaller.
    void start_inner_edge(double width) {
        const double a = outer_.a, b = outer_.b;
        // The line takes `width` off both ends of each diameter: a diameter of 100 and a width of
        // 2.5 leave 95.
        double a2 = a - 2 * width, b2 = b - 2 * width;
        const double sum = a + b2;
        if ((width - 1) * (2 * b - width) > a * a) b2 = std::sqrt(a * (b - a) * sum * a2) / (a - width);
        if ((width - 1) * (2 * a - width) > b * b) {
            // With diameters 100 and 10 and a width of 4, b2 is 2 and the inner length would be
            // 92. This makes it sqrt(10 * 90 * 102 * 2) / 6, about 71.4, and the width along the
            // row becomes about 14.3.
            a2 = std::sqrt(b * (a - b) * sum * b2) / (b - width);
            width = (a - a2) / 2;
        }
        // The inner edge then starts at x1, beyond the middle column where the solid part stops,
        // so the whole row is filled.
        if (b2 <= 0) width = a;  // no hole is left
        const double fraction = width - std::floor(width);
        // The whole part of the width picks the starting column, and the fraction goes into dx and
        // err: 2.5 starts two columns in, with err at half of dx.
        inner_.x = outer_.x0 + std::floor(width);
        inner_.dx = 4 * (a2 + 2 * fraction - 1) * b2 * b2;
        inner_.dy = 4 * (outer_.b1 - 1) * a2 * a2;
        inner_.err = inner_.dx * fraction;
        inner_.a8 = 8 * a2 * a2;
        inner_.b8 = 8 * b2 * b2;
    }

    Error plot_column(int64_t x, double alpha) const {
        // x0 + x1 stays the same during the walk, since step_x moves them in opposite directions.
        // Between columns 0 and 10, column 3 is mirrored to 7.
        const int64_t mirrored = outer_.x0 + outer_.x1 - x;
        return plot_({{x, outer_.y0}, {mirrored, outer_.y0}, {x, outer_.y1}, {mirrored, outer_.y1}}, alpha);
    }

    // Returns the column at which the solid part begins.
    Result<int64_t> draw_outer_edge() {
        Walk& w = outer_;
        while (w.err >= 0 && w.x0 <= w.x1) {
            const bool at_flat_end = w.between_middle_rows() && 2 * w.err > w.dx && w.a > w.b;
            // The guard of 1 is needed because dx and dy can both be 0, as on the first row of a
            // box one column step wide and of odd height.
            const double ed = at_flat_end ? w.a8 / 4 : gradient(w.dx, w.dy, 1);
            ZAV_TRY(plot_({{w.x0, w.y0}, {w.x0, w.y1}, {w.x1, w.y0}, {w.x1, w.y1}}, 1 - w.err / ed));
            // The curve leaves the row in this column. x0 is not stepped, so the next row starts
            // in the same column, while the solid part begins just after it.
            if (w.err + w.dy + w.a8 < w.dx) return w.x0 + 1;
            w.step_x();
            // err is changed before dx, the reverse of draw_smooth, because err did not include dx
            // at the start.
            w.err -= w.dx;
            w.dx -= w.b8;
        }
        return w.x0;
    }

    Error draw_inner_edge() {
        // The names refer to the members of inner_, so the next row goes on from the column and
        // the terms reached here.
        auto& [x, dx, dy, err, a8, b8] = inner_;
        while (err > 0 && outer_.x0 + outer_.x1 >= 2 * x) {
            const bool at_flat_end = outer_.between_middle_rows() && 2 * err > dx && a8 > b8;
            ZAV_TRY(plot_column(static_cast<int64_t>(x), err / (at_flat_end ? a8 / 4 : gradient(dx, dy))));
            if (err + dy + a8 < dx) break;
            ++x;
            err -= dx;
            dx -= b8;
        }
        return {};
    }

    Error draw_tips() {
        Walk& w = outer_;
        // The rows have already passed the top and bottom of the box, so no tips are left.
        if (w.y0 - w.y1 > w.b) return {};
        if (w.err > w.dy + w.a8) {
            --w.y0, ++w.y1;
            w.dy -= w.a8;
            w.err -= w.dy;
        }
        for (; w.y0 - w.y1 <= w.b; w.step_y()) ZAV_TRY(plot_column(w.x0, 1 - 4 * w.err / w.b8));
        return {};
    }

    Walk outer_;
    struct {
        double x, dx, dy, err, a8, b8;
    } inner_{};
    // Held by reference, so the Plotter must outlive the outline. In draw_within it is the
    // caller's argument, which does.
    const Plotter& plot_;
};

bool is_wide(double width) {
    constexpr double kLeastWidth = 1.5;
    return width >= kLeastWidth;
}

Error draw_within(const Box& box, double width, const Plotter& plot) {
    // Below a width of 1.5, or for a box without an area, the line is one smoothed pixel wide,
    // whatever width was asked for.
    return is_wide(width) && !box.is_line() ? WideOutline(box, width, plot).draw() : draw_smooth(box, plot);
}

Error draw_centred(const Box& box, double width, const Plotter& plot) {
    // Moves the outer edge out by half the width, so that the line lies on both sides of the given
    // curve: 3 widens the box by 1 and 4 by 2. The limit keeps a huge or infinite width within the
    // range of llround.
    const int64_t margin = is_wide(width) ? std::llround(std::min<double>(width, INT32_MAX)) / 2 : 0;
    return draw_within(box.widened(margin), width, plot);
}

}  // namespace

zavkl_error_t* zavkl_img_circle(int32_t xm, int32_t ym, int32_t r, zavkl_img_plot_fn fn, void* data) {
    const Plotter plot{fn, data};
    int64_t x = -int64_t{r}, y = 0, err = 2 + 2 * x;
    // The four points are quarter turns of each other rather than mirror images, so x = 0 is left
    // to the next quarter, which starts there. Radius 1 plots four pixels and radius 0 plots the
    // centre.
    do {
        ZAV_TRY(plot({{xm - x, ym + y}, {xm - y, ym - x}, {xm + x, ym - y}, {xm + y, ym + x}}));
        const int64_t before = err;
        if (before <= y) err += 2 * ++y + 1;
        if (before > x || err > y) err += 2 * ++x + 1;
    } while (x < 0);
    return nullptr;
}

zavkl_error_t* zavkl_img_ellipse(int32_t xm, int32_t ym, int32_t a, int32_t b, zavkl_img_plot_fn fn,
                                 void* data) {
    const Plotter plot{fn, data};
    // The terms are of the third degree in the radii, so not even 64 bits hold them for every ellipse.
    const __int128_t aa = int64_t{a} * a, bb = int64_t{b} * b;
    int64_t x = -int64_t{a}, y = 0;
    __int128_t dx = (1 + 2 * x) * bb, dy = aa, err = dx + dy;
    // Goes from the left end to the centre column. A narrow ellipse gets there before y has
    // reached b, and the loop after this finishes the tips: with a = 0 and b = 2 this plots only
    // the centre, and rows 1 and 2 on either side follow.
    do {
        ZAV_TRY(plot({{xm - x, ym + y}, {xm + x, ym + y}, {xm + x, ym - y}, {xm - x, ym - y}}));
        const __int128_t e2 = 2 * err;
        if (e2 >= dx) ++x, err += dx += 2 * bb;
        if (e2 <= dy) ++y, err += dy += 2 * aa;
    } while (x <= 0);
    while (++y <= b) ZAV_TRY(plot({{xm, ym + y}, {xm, ym - y}}));
    return nullptr;
}

zavkl_error_t* zavkl_img_ellipser(int32_t x0, int32_t y0, int32_t x1, int32_t y1, zavkl_img_plot_fn fn,
                                  void* data) {
    return draw_plain({x0, y0, x1, y1}, {fn, data});
}

zavkl_error_t* zavkl_img_circle_aa(int32_t xm, int32_t ym, int32_t r, zavkl_img_plot_fn fn, void* data) {
    const Plotter plot{fn, data};
    // The radius is widened before std::abs, so that even the least 32-bit value has a positive
    // counterpart. Here y runs from 0 downwards.
    int64_t x = std::abs(int64_t{r}), y = 0, err = 2 - 2 * x;
    const double diameter = 1 - err;
    for (;;) {
        ZAV_TRY(plot({{xm + x, ym - y}, {xm + y, ym + x}, {xm - x, ym + y}, {xm - y, ym - x}},
                     1 - std::abs(err + 2 * (x + y) - 2) / diameter));
        // The check comes after the plot, so radius 0 still plots the centre, at opacity 1.
        if (x == 0) return nullptr;
        // Both steps use values from before either of them, since the first one changes err and x.
        const int64_t before = err, inner = x - 1, outer = y - 1;
        const bool moves_y = err <= x;
        if (err > y) {
            ZAV_TRY(plot.if_covered(
                {{xm + x, ym - outer}, {xm + outer, ym + x}, {xm - x, ym + outer}, {xm - outer, ym - x}},
                1 - (err + 2 * x - 1) / diameter));
            err -= 2 * --x - 1;
        }
        if (moves_y) {
            ZAV_TRY(plot.if_covered(
                {{xm + inner, ym - y}, {xm + y, ym + inner}, {xm - inner, ym + y}, {xm - y, ym - inner}},
                1 - (1 - 2 * y - before) / diameter));
            err -= 2 * --y - 1;
        }
    }
}

zavkl_error_t* zavkl_img_ellipse_aa(int32_t xm, int32_t ym, int32_t a, int32_t b, zavkl_img_plot_fn fn,
                                    void* data) {
    return draw_smooth(Box::around(xm, ym, a, b), {fn, data});
}

zavkl_error_t* zavkl_img_ellipser_aa(int32_t x0, int32_t y0, int32_t x1, int32_t y1, zavkl_img_plot_fn fn,
                                     void* data) {
    return draw_smooth({x0, y0, x1, y1}, {fn, data});
}

zavkl_error_t* zavkl_img_circle_waa(int32_t xm, int32_t ym, int32_t r, double th, zavkl_img_plot_fn fn,
                                    void* data) {
    return draw_centred(Box::around(xm, ym, r, r), th, {fn, data});
}

zavkl_error_t* zavkl_img_ellipse_waa(int32_t xm, int32_t ym, int32_t a, int32_t b, double th,
                                     zavkl_img_plot_fn fn, void* data) {
    return draw_centred(Box::around(xm, ym, a, b), th, {fn, data});
}

zavkl_error_t* zavkl_img_ellipser_waa(int32_t x0, int32_t y0, int32_t x1, int32_t y1, double th,
                                      zavkl_img_plot_fn fn, void* data) {
    return draw_centred({x0, y0, x1, y1}, th, {fn, data});
}

zavkl_error_t* ellipser_waa_internal(int32_t x0, int32_t y0, int32_t x1, int32_t y1, double th,
                                     zavkl_img_plot_fn fn, void* data) {
    // The line stays inside the given box, with its outer edge on the box. zavkl_img_ellipser_waa
    // widens the box first and so centres the line on it.
    return draw_within({x0, y0, x1, y1}, th, {fn, data});
}
