// Moments by halving. A block that fits the first-level cache is read twice, for its mean and then for the
// deviations from it; blocks are merged pairwise by the formulas of Chan and Pébay. Memory is read once,
// and no sum of squares is ever subtracted from a like one.
//
// Each sum runs in several lanes. That spells out an order of additions which the compiler may vectorise,
// and which gives the same digits on every machine.
#include <zavml/statistics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

static_assert(sizeof(zavml_rsamp_t) == 96 && offsetof(zavml_rsamp_t, mean) == 16 &&
              offsetof(zavml_rsamp_t, variance) == 64);

namespace {

using Values = std::span<const double>;

constexpr size_t kBlockSize = 2048;
constexpr size_t kLanes = 16;
constexpr size_t kRunSize = 16 * kLanes;  // a sum's rounding error grows with the additions in one lane

// Near the middle, and such that only the very last piece has values that fill no row of lanes.
size_t split_point(Values values) {
    return values.size() / 2 / kLanes * kLanes;
}

template <typename Term>
double sum_in_lanes(Values values, Term term) {
    std::array<double, kLanes> lanes{};
    size_t i = 0;
    for (; i + kLanes <= values.size(); i += kLanes) {
        for (size_t lane = 0; lane < kLanes; ++lane) lanes[lane] += term(values[i + lane]);
    }
    double rest = 0;
    for (; i < values.size(); ++i) rest += term(values[i]);
    for (size_t width = kLanes / 2; width > 0; width /= 2) {
        for (size_t lane = 0; lane < width; ++lane) lanes[lane] += lanes[lane + width];
    }
    return lanes[0] + rest;
}

template <typename Term>
double sum_of(Values values, Term term) {
    if (values.size() <= kRunSize) return sum_in_lanes(values, term);
    const size_t half = split_point(values);
    const double first = sum_of(values.first(half), term);
    return first + sum_of(values.subspan(half), term);
}

double mean_of(Values values) {
    if (values.empty()) return 0;
    const auto n = static_cast<double>(values.size());
    const double sum = sum_of(values, [](double x) { return x; });
    // A sum may overflow where the mean does not.
    return std::isfinite(sum) ? sum / n : sum_of(values, [n](double x) { return x / n; });
}

// The sums are those of the powers of the deviations from the mean.
struct Moments {
    double n = 0, mean = 0, sum2 = 0, sum3 = 0, sum4 = 0;

    double variance() const { return n < 2 ? 0 : sum2 / (n - 1); }
    double skewness() const { return sum2 == 0 ? 0 : sum3 / sum2 / std::sqrt(sum2 / n); }
    double kurtosis() const { return sum2 == 0 ? 0 : sum4 / sum2 / (sum2 / n) - 3; }
};

enum class Depth { Variance, Kurtosis };

// The centre is the mean but for rounding. Correcting for the rest makes the spread of equal values 0.
Moments block_moments(Values values, Depth depth) {
    const auto n = static_cast<double>(values.size());
    const double centre = mean_of(values);
    const auto sum = [=](auto power) {
        return sum_in_lanes(values, [=](double x) { return power(x - centre); });
    };
    const double rest = sum([](double d) { return d; }) / n;
    const double s2 = sum([](double d) { return d * d; });
    Moments moments{n, std::isfinite(rest) ? centre + rest : centre, std::max(s2 - n * rest * rest, 0.0)};
    if (depth == Depth::Kurtosis) {
        const double s3 = sum([](double d) { return d * d * d; });
        const double s4 = sum([](double d) { return (d * d) * (d * d); });
        moments.sum3 = s3 - rest * (3 * s2 - 2 * n * rest * rest);
        moments.sum4 = s4 - rest * (4 * s3 - rest * (6 * s2 - 3 * n * rest * rest));
    }
    return moments;
}

Moments merge(const Moments& a, const Moments& b) {
    if (a.n == 0) return b;
    const double n = a.n + b.n;
    const double gap = b.mean - a.mean;
    const double step = gap / n;
    const double between = gap * step * a.n * b.n;
    return {
        .n = n,
        .mean = std::isfinite(gap) ? a.mean + step * b.n : a.mean * (a.n / n) + b.mean * (b.n / n),
        .sum2 = a.sum2 + b.sum2 + between,
        .sum3 = a.sum3 + b.sum3 + step * (between * (a.n - b.n) + 3 * (a.n * b.sum2 - b.n * a.sum2)),
        .sum4 = a.sum4 + b.sum4 + 4 * step * (a.n * b.sum3 - b.n * a.sum3) +
                step * step *
                    (between * (a.n * a.n - a.n * b.n + b.n * b.n) +
                     6 * (a.n * a.n * b.sum2 + b.n * b.n * a.sum2)),
    };
}

Moments moments_of(Values values, Depth depth) {
    if (values.empty()) return {};
    if (values.size() <= kBlockSize) return block_moments(values, depth);
    const size_t half = split_point(values);
    const Moments first = moments_of(values.first(half), depth);
    return merge(first, moments_of(values.subspan(half), depth));
}

Moments moments_of(const zavml_rsamp_t& sample) {
    return {static_cast<double>(sample.count), sample.mean, sample.sum2, sample.sum3, sample.sum4};
}

void add(zavml_rsamp_t& sample, const Moments& more) {
    const Moments all = merge(moments_of(sample), more);
    sample.count = static_cast<uint64_t>(all.n);
    sample.mean = all.mean;
    sample.sum2 = all.sum2;
    sample.sum3 = all.sum3;
    sample.sum4 = all.sum4;
}

}  // namespace

double zavml_rsamp_mean(const double* values, size_t count) {
    return mean_of({values, count});
}

double zavml_rsamp_mean_variance(const double* values, size_t count, double* mean) {
    double variance = 0;
    zavml_rsamp_statistics4(values, count, mean, &variance, nullptr, nullptr);
    return variance;
}

void zavml_rsamp_statistics4(const double* values, size_t count, double* mean, double* variance,
                             double* skewness, double* kurtosis) {
    const Moments moments =
        moments_of({values, count}, skewness || kurtosis ? Depth::Kurtosis : Depth::Variance);
    if (mean) *mean = moments.mean;
    if (variance) *variance = moments.variance();
    if (skewness) *skewness = moments.skewness();
    if (kurtosis) *kurtosis = moments.kurtosis();
}

void zavml_rsamp_incr_init(zavml_rsamp_t* sample) {
    *sample = {};
}

void zavml_rsamp_incr_add(zavml_rsamp_t* sample, double value) {
    add(*sample, {.n = 1, .mean = value});
}

void zavml_rsamp_incr_add_array(zavml_rsamp_t* sample, const double* values, size_t count) {
    if (count > 0) add(*sample, moments_of({values, count}, Depth::Kurtosis));
}

void zavml_rsamp_incr_calc(zavml_rsamp_t* sample) {
    const Moments moments = moments_of(*sample);
    sample->variance = moments.variance();
    sample->skewness = moments.skewness();
    sample->kurtosis = moments.kurtosis();
}
