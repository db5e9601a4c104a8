// Statistics in one pass over memory: each block of active values is measured in every way that was asked
// for while it is in the cache. Only the row of an extreme is noted, and its column looked up at the end.
#include "modules/image/pixels/statistics.hpp"

#include <zavml/scalar.h>
#include <zavml/statistics.h>

#include <cfloat>
#include <cmath>
#include <numeric>

namespace zav::img {
namespace {

// The three measures that come from the zavml sample. When none of them is asked for, the blocks
// are not fed to it.
constexpr uint32_t kHigherMoments = ZAVM_STAT_STDEV | ZAVM_STAT_SKEWNESS | ZAVM_STAT_KURTOSIS;

// Calls `use` with a block's values as doubles.
template <typename T, typename Use>
auto with_doubles(std::span<const T> values, Use use) {
    // Doubles are handed on where they lie. Other types go through a stack buffer of kBlockSize
    // values, so a span may not be longer than that, and `use` must not keep the pointer it gets.
    if constexpr (std::is_same_v<T, double>) {
        return use(values.data(), values.size());
    } else {
        std::array<double, Selection::kBlockSize> widened;
        std::ranges::copy(values, widened.begin());
        return use(widened.data(), values.size());
    }
}

// Exact for integers, and free of overflow for doubles.
template <typename T>
long double sum_of(std::span<const T> values) {
    if constexpr (std::is_integral_v<T>) {
        // A block's total is kept in 32 bits, so its length times the largest sample must stay
        // below 2^32. For samples up to 65535 that allows 65537 values.
        return std::accumulate(values.begin(), values.end(), uint32_t{0});
    } else {
        // The sum is recovered as mean times length, with the mean widened before the
        // multiplication: a mean of 2.5 over 4 values gives 10.
        return static_cast<long double>(with_doubles(values, zavml_rsamp_mean)) * values.size();
    }
}

// The value that is `Before` all others, or `start` if none is before that.
template <typename Before, typename T>
T first_of(std::span<const T> values, T start) {
    // A comparison with NaN is false, so a NaN `value` loses and `best` stays. With the operands
    // swapped a NaN would be picked. Given vectors, the same expression chooses lane by lane.
    const auto pick = [](auto best, auto value) { return Before()(value, best) ? value : best; };
    if constexpr (std::is_floating_point_v<T>) {
        // NaN makes the order of comparisons matter, so the compiler needs the lanes spelled out.
        using Lanes [[gnu::vector_size(16)]] = T;
        constexpr size_t kLanes = sizeof(Lanes) / sizeof(T);
        Lanes best[4];
        for (Lanes& lanes : best) lanes = Lanes{} + start;
        // A round takes four vectors, which is 16 floats or 8 doubles. Of 35 floats, two rounds
        // take 32 and the accumulate at the end takes the last 3.
        while (values.size() >= std::size(best) * kLanes) {
            for (Lanes& lanes : best) {
                Lanes next;
                // Copied and not dereferenced, since a span can begin at an address that is not
                // aligned for a vector.
                __builtin_memcpy(&next, values.data(), sizeof next);
                lanes = pick(lanes, next);
                values = values.subspan(kLanes);
            }
        }
        for (const Lanes& lanes : best) {
            for (size_t lane = 0; lane < kLanes; ++lane) start = pick(start, lanes[lane]);
        }
    }
    return std::accumulate(values.begin(), values.end(), start, pick);
}

// Keeps the best value so far and the row it came from. locate() comes after the last add() and
// needs the same rows and selection, because it searches that row for the exact value again.
template <typename T, typename Before>
class ExtremeSearch {
public:
    void add(uint32_t y, std::span<const T> values) {
        const double first = first_of<Before>(values, kLastSample);
        // The comparison is strict, so among equal values the row that came first stays. A block
        // of nothing but NaN yields kLastSample, an infinity that does not beat kNone, and leaves
        // no trace.
        if (!Before()(first, best_)) return;
        best_ = first;
        row_ = y;
    }

    Extreme locate(T* const* rows, const Selection& selection) const {
        Extreme extreme;
        // Without a single add() that took hold, be it that the extreme was not asked for or that
        // no value qualified, the answer is all zeros.
        bool searching = best_ != kNone;
        if (!searching) return extreme;
        selection.only_row(row_).for_each_run([&](Run run) {
            for (uint32_t x = run.x; searching && x < run.x + run.count; ++x) {
                // The flag ends this loop and skips the runs that follow, so `extreme` keeps the
                // matching pixel. In a run 7, 3, 9, 3 with 3 as the least, the search stops at the
                // second pixel.
                searching = rows[row_][x] != best_;
                extreme = {static_cast<double>(rows[row_][x]), x, row_};
            }
        });
        return extreme;
    }

private:
    using Limits = std::numeric_limits<T>;
    static constexpr bool kSeeksLeast = Before()(0, 1);
    static constexpr T kTop = Limits::has_infinity ? Limits::infinity() : Limits::max();
    // A start that no sample can lose to. For 8-bit samples it is 255 when seeking the least and 0
    // when seeking the greatest; the 0 relies on integer samples being unsigned.
    static constexpr T kLastSample = kSeeksLeast ? kTop : Limits::has_infinity ? -kTop : 0;
    // Lies beyond kLastSample for integers, so that a block full of 255 still registers 255 as its
    // least.
    static constexpr double kNone = kSeeksLeast ? DBL_MAX : -DBL_MAX;

    double best_ = kNone;
    uint32_t row_ = 0;
};

template <typename T>
Statistics measure_rows(T* const* rows, const Selection& selection, uint32_t selector) {
    Statistics result;
    zavml_rsamp_t sample;
    zavml_rsamp_incr_init(&sample);
    long double sum = 0;
    ExtremeSearch<T, std::less<>> least;
    ExtremeSearch<T, std::greater<>> greatest;

    selection.for_each_block(rows, [&](uint32_t y, std::span<const T> values) {
        // Counted whatever the selector says, as the average divides by it and get_stats() hands
        // it out.
        result.count += values.size();
        if (selector & ZAVM_STAT_AVERAGE) sum += sum_of(values);
        if (selector & ZAVM_STAT_MIN) least.add(y, values);
        if (selector & ZAVM_STAT_MAX) greatest.add(y, values);
        if (selector & kHigherMoments) {
            with_doubles(values, [&](const double* doubles, size_t count) {
                zavml_rsamp_incr_add_array(&sample, doubles, count);
            });
        }
    });

    zavml_rsamp_incr_calc(&sample);
    // An empty selection would divide by zero. If the average was not asked for, `sum` is still 0
    // and so is the quotient.
    if (result.count > 0) result.average = static_cast<double>(sum / result.count);
    if (selector & ZAVM_STAT_STDEV) result.stdev = std::sqrt(sample.variance);
    if (selector & ZAVM_STAT_SKEWNESS) result.skewness = sample.skewness;
    if (selector & ZAVM_STAT_KURTOSIS) result.kurtosis = sample.kurtosis;
    result.min = least.locate(rows, selection);
    result.max = greatest.locate(rows, selection);
    return result;
}

bool has_numeric_model(const Image& image) {
    return image.model != 0 && image.model != ZAVM_DT_GRAY1;
}

bool have_same_description(const Image& a, const Image& b) {
    return a.width == b.width && a.height == b.height && a.xres == b.xres && a.yres == b.yres &&
           a.model == b.model && a.bits == b.bits && a.samples == b.samples;
}

template <typename T>
bool are_close(T a, T b) {
    if constexpr (std::is_integral_v<T>) {
        return a == b;
    } else {
        // The tolerance is the epsilon of T, although the comparison is made in doubles. With that
        // of double, floats that differ only in their last bit would count as different.
        return a == b || zavml_cmp_double(a, b, std::numeric_limits<T>::epsilon()) == 0;
    }
}

}  // namespace

Result<Statistics> measure(const Image& image, const Selection& selection, uint32_t selector) {
    // With nothing selected, an image of model 0 or ZAVM_DT_GRAY1 gets zeros here and does not
    // reach the visit with its error for unsupported models.
    if (pixel_count(image) == 0 || (!has_numeric_model(image) && selection.count() == 0)) return Statistics();
    return visit_numeric_rows(image, unsupported_model, [&](auto rows) -> Result<Statistics> {
        return measure_rows(rows, selection, selector);
    });
}

Result<double> sum_of_squares(const Image& image, const Selection& selection) {
    return visit_rows<float, double>(image, unsupported_model, [&]<typename T>(T** rows) -> Result<double> {
        double sum = 0;
        selection.for_each_block(rows, [&](uint32_t, std::span<const T> values) {
            // Each block starts from the sum of the blocks before it: 3 and then 4 give 9 and then
            // 25.
            sum = std::accumulate(values.begin(), values.end(), sum, [](double s, T v) { return s + v * v; });
        });
        return sum;
    });
}

Result<bool> are_equal(const Image& image, const Selection& selection, const Image& other) {
    // The order of these tests matters: an image equals itself even where it holds NaN, a
    // differing description is an answer and not an error, and an empty selection is equal before
    // the model is looked at.
    if (&image == &other) return true;
    if (!have_same_description(image, other)) return false;
    if (selection.count() == 0) return true;
    return visit_numeric_rows(image, not_implemented, [&]<typename T>(T** rows) -> Result<bool> {
        T** other_rows = ZAV_TRY(rows_of<T>(other));
        bool equal = true;
        selection.for_each_run([&](Run run) {
            const T* start = rows[run.y] + run.x;
            // Once a difference is found, the remaining runs are still visited but no longer
            // compared.
            equal = equal && std::equal(start, start + run.count, other_rows[run.y] + run.x, are_close<T>);
        });
        return equal;
    });
}

}  // namespace zav::img

zavkl_error_t* get_stats(const zavm_image_t* image, uint32_t selector, uint32_t area_count,
                         const int64_t* area, const zavkl_bitarr_t* mask, double out[ZAVM_STAT_SLOTS]) {
    using namespace zav::img;
    // Cleared first, so that the caller finds zeros and not leftovers when measuring fails.
    std::fill_n(out, ZAVM_STAT_SLOTS, 0.0);
    const Statistics found = ZAV_TRY(measure(*image, Selection(*image, {area, area_count}, mask), selector));
    // The order of the slots is part of the interface: 0 to 3 hold the moments, 4 to 6 the minimum
    // with its x and y, 7 to 9 the maximum likewise, and 10 the count.
    for (const double moment : {found.average, found.stdev, found.skewness, found.kurtosis}) *out++ = moment;
    for (const Extreme& extreme : {found.min, found.max}) {
        *out++ = extreme.value;
        *out++ = extreme.x;
        *out++ = extreme.y;
    }
    *out = static_cast<double>(found.count);
    return nullptr;
}
