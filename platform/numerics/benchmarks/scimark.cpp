// The five kernels of SciMark2, with the operation counts that its scores are customarily based on.
//
// A kernel is a class: `prepare` makes its data, `cycle` is the unit of work that is timed, `flops` what a
// cycle counts for, and `check` does a fixed amount of work on the fresh data, verifies it by some other
// road and returns a checksum.
#include <zavml/random.h>

#include <bit>
#include <complex>
#include <numbers>
#include <numeric>
#include <span>

#include "platform/numerics/benchmarks/measure.hpp"
#include "platform/numerics/block.hpp"

namespace zav::ml {
namespace {

// Seeds a new generator for each kernel, so a checksum depends on the sizes alone, not on which
// kernels ran before or how long the timing took.
constexpr uint64_t kSeed = 101010;
constexpr double kTolerance = 1e-9;

using Generator = Owned<zavml_rng_t, zavml_rng_free>;
using Doubles = Malloced<double[]>;

Result<Generator> fixed_generator() {
    zavml_rng_t* generator = nullptr;
    ZAV_TRY(zavml_rng_init(&generator, 0, kSeed));
    return Generator(generator);
}

// The buffer needs no first fill because each element is drawn here, in index order.
Result<Doubles> random_doubles(size_t count, zavml_rng_t* generator) {
    Doubles values = ZAV_TRY(allocate_array<double>(count, Fill::None));
    std::generate_n(values.get(), count, [=] { return zavml_rng_uniform(generator); });
    return values;
}

double sum_of(const Doubles& values, size_t count) {
    return std::accumulate(values.get(), values.get() + count, 0.0);
}

// `scale` is the size of the terms that went into the two numbers.
bool agree(auto a, auto b, double scale) {
    // For complex numbers this is the modulus of the difference. A NaN compares false and so
    // counts as disagreement, which lets `check` catch it.
    return std::abs(a - b) <= kTolerance * scale;
}

// A complex radix-2 transform and its inverse.
class Fft {
public:
    explicit Fft(size_t size) : n_(size) {}

    // The size must be a power of two and at least 2. Half a turn of roots is enough: `transform`
    // reads index k * stride, which stays below n / 2.
    Error prepare(zavml_rng_t* generator) {
        data_ = ZAV_TRY(allocate_array<Complex>(n_));
        roots_ = ZAV_TRY(allocate_array<Complex>(n_ / 2));
        std::generate_n(data_.get(), n_, [=] {
            // Braces fix the order of the two draws, real part first. As ordinary function
            // arguments they could be drawn in either order, and the checksum would vary with the
            // compiler.
            return Complex{zavml_rng_uniform(generator), zavml_rng_uniform(generator)};
        });
        for (size_t k = 0; k < n_ / 2; ++k) roots_[k] = root(k);
        return {};
    }

    // For a power of two the trailing zeros are its logarithm. With n = 1024: (5120 - 2) * 10 + 2
    // * 1025 = 53230.
    double flops() const { return (5.0 * n_ - 2) * std::countr_zero(n_) + 2.0 * (n_ + 1); }

    // The inverse restores the samples up to rounding, so the values do not grow however many
    // cycles follow.
    void cycle() {
        transform();
        invert();
    }

    // The last frequency is summed directly, and the last sample must come back.
    Result<double> check() {
        const size_t last = n_ - 1;
        const Complex sample = data_[last];
        Complex frequency;
        // Must come before `transform`, which overwrites the samples. The table holds only half
        // the roots, so each is computed afresh, which also keeps this sum independent of the
        // table. A root repeats after n steps, so the index is reduced: with n = 8 and k = 3, 21
        // becomes 5.
        for (size_t k = 0; k < n_; ++k) frequency += data_[k] * root(k * last % n_);

        transform();
        const bool transformed = agree(data_[last], frequency, n_);
        double checksum = 0;
        for (size_t k = 0; k < n_; ++k) checksum += std::abs(data_[k]);
        invert();
        if (!transformed || !agree(data_[last], sample, 1)) return wrong_result("FFT");
        return checksum;
    }

private:
    using Complex = std::complex<double>;

    Complex root(size_t k) const { return std::polar(1.0, -2 * std::numbers::pi * k / n_); }

    void reverse_index_bits() {
        // j is i with its bits mirrored, kept up to date by adding one from the top bit down: ones
        // are cleared until a zero is found, and that is set. For n = 8, j runs 4, 2, 6, 1, 5, 3,
        // 7.
        for (size_t i = 1, j = 0; i < n_; ++i) {
            size_t bit = n_ / 2;
            for (; j & bit; bit /= 2) j ^= bit;
            j ^= bit;
            // Swapping only when i < j handles each pair once; a second swap would undo the first.
            if (i < j) std::swap(data_[i], data_[j]);
        }
    }

    void transform() {
        reverse_index_bits();
        // Each pass joins neighbouring transforms of `half` points into ones twice as long. For n
        // = 8, half is 1, 2, 4 and stride 4, 2, 1, so the second pass uses roots 0 and 2 of the
        // table. This needs the input in mirrored order.
        for (size_t half = 1, stride = n_ / 2; half < n_; half *= 2, stride /= 2) {
            for (Complex* low = data_.get(); low != data_.get() + n_; low += 2 * half) {
                for (size_t k = 0; k < half; ++k) {
                    const Complex turned = low[half + k] * roots_[k * stride];
                    // The upper element is written first, while low[k] still has its old value.
                    low[half + k] = low[k] - turned;
                    low[k] += turned;
                }
            }
        }
    }

    // Transforming twice gives the samples back in reverse, times their number.
    void invert() {
        transform();
        // Element 0 is its own mirror image and stays put. For n = 4 the second transform leaves
        // samples 0, 3, 2, 1, each times 4.
        std::reverse(data_.get() + 1, data_.get() + n_);
        for (size_t k = 0; k < n_; ++k) data_[k] *= 1.0 / n_;
    }

    size_t n_;
    Malloced<Complex[]> data_, roots_;
};

// One sweep of successive over-relaxation over a square grid.
class Sor {
public:
    explicit Sor(size_t size) : n_(size) {}

    Error prepare(zavml_rng_t* generator) { return random_doubles(n_ * n_, generator).store(&grid_); }

    // A nominal count over (n - 1)² points, while a cycle updates the (n - 2)² inner ones. For n =
    // 100 it gives 58806. Another formula would shift the scores.
    double flops() const { return 6.0 * (n_ - 1) * (n_ - 1); }

    void cycle() {
        constexpr double kOmega = 1.25;
        for (size_t i = 1; i < n_ - 1; ++i) {
            double* row = &grid_[i * n_];
            const double *above = row - n_, *below = row + n_;
            for (size_t j = 1; j < n_ - 1; ++j) {
                // Works in place: the neighbours above and to the left are already new, those
                // below and to the right still old, so the order of the loops is part of the
                // result. The border never changes. An old value of 0 among four ones becomes
                // 1.25, past their mean.
                row[j] = kOmega / 4 * (above[j] + below[j] + row[j - 1] + row[j + 1]) + (1 - kOmega) * row[j];
            }
        }
    }

    // Every sweep makes the grid smoother.
    Result<double> check() {
        const double before = roughness();
        cycle();
        // A NaN or an unchanged grid fails this comparison too.
        if (roughness() < before) return sum_of(grid_, n_ * n_);
        return wrong_result("SOR");
    }

private:
    // The squared differences of all neighbours.
    double roughness() const {
        const auto square = [](double x) { return x * x; };
        double sum = 0;
        for (size_t k = 0; k < n_ * n_; ++k) {
            // The first column has no left neighbour and the first row none above, so each pair is
            // counted once: 12 pairs for n = 3.
            if (k % n_ > 0) sum += square(grid_[k] - grid_[k - 1]);
            if (k >= n_) sum += square(grid_[k] - grid_[k - n_]);
        }
        return sum;
    }

    size_t n_;
    Doubles grid_;
};

// One random point of the unit square, tested against the unit circle.
class MonteCarlo {
public:
    // The generator is borrowed and must outlive the last `cycle`, since this kernel draws its
    // numbers inside the timed work.
    Error prepare(zavml_rng_t* generator) {
        generator_ = generator;
        return {};
    }

    double flops() const { return 4; }

    void cycle() {
        const double x = zavml_rng_uniform(generator_);
        const double y = zavml_rng_uniform(generator_);
        hits_ += x * x + y * y <= 1;
    }

    Result<double> check() {
        constexpr int kPoints = 100'000;
        // One hit has probability pi / 4, so the estimate's standard deviation is 4 * sqrt(0.785 *
        // 0.215 / 100000), about 0.0052, and six of them are about 0.031. A change of `kPoints`
        // needs a new bound.
        constexpr double kSixSigma = 0.032;
        for (int point = 0; point < kPoints; ++point) cycle();
        // `hits_` is never reset, so this holds only if no cycle ran before the check.
        const double estimate = 4.0 * hits_ / kPoints;
        if (std::abs(estimate - std::numbers::pi) < kSixSigma) return estimate;
        return wrong_result("Monte Carlo");
    }

private:
    zavml_rng_t* generator_ = nullptr;
    uint64_t hits_ = 0;
};

// A matrix of compressed rows times a vector. Each row has the same number of elements, spread evenly from
// the first column to the diagonal.
class Sparse {
public:
    // The division drops a remainder: 5500 elements in 1000 rows make 5 a row. There must be at
    // least one a row, because `prepare` divides by that number, and at most n, or columns would
    // fall outside the vector.
    Sparse(size_t size, size_t non_zeros) : n_(size), per_row_(non_zeros / size) {}

    Error prepare(zavml_rng_t* generator) {
        values_ = ZAV_TRY(random_doubles(elements(), generator));
        x_ = ZAV_TRY(random_doubles(n_, generator));
        y_ = ZAV_TRY(allocate_array<double>(n_));
        columns_ = ZAV_TRY(allocate_array<uint32_t>(elements()));
        starts_ = ZAV_TRY(allocate_array<uint32_t>(n_ + 1));
        for (size_t row = 0; row < n_; ++row) {
            // With 5 a row, row 23 has step 4 and columns 0, 4, 8, 12, 16. Rows too short for that
            // take step 1, so row 2 gets columns 0 to 4, beyond its diagonal.
            const size_t step = std::max<size_t>(row / per_row_, 1);
            for (size_t k = 0; k < per_row_; ++k) columns_[starts_[row] + k] = k * step;
            // Nothing here sets starts_[0], so the loop counts on the allocation giving it as
            // zero.
            starts_[row + 1] = starts_[row] + per_row_;
        }
        return {};
    }

    double flops() const { return 2.0 * elements(); }

    void cycle() {
        for (size_t row = 0; row < n_; ++row) {
            double sum = 0;
            for (size_t k = starts_[row]; k < starts_[row + 1]; ++k) sum += values_[k] * x_[columns_[k]];
            y_[row] = sum;
        }
    }

    // The product's elements add up to the column sums times the vector.
    Result<double> check() {
        const Doubles column_sums = ZAV_TRY(allocate_array<double>(n_));
        // Counts on sums that start at zero. Adding up by columns takes another path through the
        // elements than `cycle`, which goes by rows.
        for (size_t k = 0; k < elements(); ++k) column_sums[columns_[k]] += values_[k];
        cycle();
        const double sum = sum_of(y_, n_);
        if (agree(sum, std::inner_product(x_.get(), x_.get() + n_, column_sums.get(), 0.0), sum)) return sum;
        return wrong_result("Sparse matmult");
    }

private:
    size_t elements() const { return n_ * per_row_; }

    size_t n_, per_row_;
    Doubles values_, x_, y_;
    Malloced<uint32_t[]> columns_, starts_;
};

// The factorisation of a dense matrix, with partial pivoting.
class Lu {
public:
    explicit Lu(size_t size) : n_(size) {}

    Error prepare(zavml_rng_t* generator) {
        matrix_ = ZAV_TRY(random_doubles(n_ * n_, generator));
        factors_ = ZAV_TRY(allocate_array<double>(n_ * n_));
        return allocate_array<size_t>(n_).store(&origins_);
    }

    double flops() const { return 2.0 * n_ * n_ * n_ / 3; }

    void cycle() {
        // Elimination overwrites its input, so each cycle starts from a new copy. This keeps the
        // work equal from cycle to cycle and leaves the matrix intact for `check`.
        std::copy_n(matrix_.get(), n_ * n_, factors_.get());
        std::iota(origins_.get(), origins_.get() + n_, 0);
        for (size_t j = 0; j < n_; ++j) {
            raise_pivot(j);
            const double* pivot = row(j);
            for (size_t i = j + 1; i < n_; ++i) {
                double* below = row(i);
                // The multiplier takes the place of the element it eliminates. L thus ends up
                // below the diagonal, its own diagonal of ones not stored, and U on and above it.
                // Rows (1, 2) and (4, 3) become (4, 3) and (0.25, 1.25).
                const double factor = below[j] /= pivot[j];
                for (size_t k = j + 1; k < n_; ++k) below[k] -= factor * pivot[k];
            }
        }
    }

    // L times the row sums of U gives the row sums of the matrix.
    Result<double> check() {
        const Doubles upper_sums = ZAV_TRY(allocate_array<double>(n_));
        cycle();
        for (size_t i = 0; i < n_; ++i) {
            upper_sums[i] = std::accumulate(row(i) + i, row(i) + n_, 0.0);
            // The starting value stands for L's unstored diagonal one; the rest needs only upper
            // sums of earlier rows. In the 2 x 2 example, row 1 gives 1.25 + 0.25 * 7 = 3, the sum
            // of the original row (1, 2).
            const double product = std::inner_product(row(i), row(i) + i, upper_sums.get(), upper_sums[i]);
            // The factors belong to the matrix with its rows exchanged, so the original row is
            // looked up.
            const double* original = &matrix_[origins_[i] * n_];
            if (!agree(product, std::accumulate(original, original + n_, 0.0), n_)) return wrong_result("LU");
        }
        return sum_of(factors_, n_ * n_);
    }

private:
    double* row(size_t i) { return &factors_[i * n_]; }

    // Brings up the largest element on or below the diagonal, which keeps multipliers at magnitude
    // 1 or less. On a tie the upper row stays.
    void raise_pivot(size_t j) {
        size_t best = j;
        for (size_t i = j + 1; i < n_; ++i) {
            if (std::abs(row(i)[j]) > std::abs(row(best)[j])) best = i;
        }
        if (best == j) return;
        // Whole rows move, including the multipliers left of column j; otherwise L would no longer
        // match `origins_`.
        std::swap_ranges(row(j), row(j) + n_, row(best));
        std::swap(origins_[j], origins_[best]);
    }

    size_t n_;
    Doubles matrix_, factors_;
    Malloced<size_t[]> origins_;  // of each row of the factors, in the matrix
};

// The zeros are also what gets reported for a kernel that is not run.
struct Outcome {
    double score = 0;
    double checksum = 0;
    uint32_t cycles = 0;
};

// The check comes before the timing because it expects fresh data, and it stays out of the
// measured time.
template <typename Kernel>
Result<Outcome> measure(Kernel kernel, double min_time) {
    // Doubling once more would wrap the 32-bit count to 0, and the loop would never end.
    constexpr uint32_t kMostCycles = uint32_t{1} << 31;
    constexpr double kMega = 1e6;
    const Generator generator = ZAV_TRY(fixed_generator());
    ZAV_TRY(kernel.prepare(generator.get()));
    const double checksum = ZAV_TRY(kernel.check());
    // Each attempt is timed on its own. If a cycle takes 10 ms and `min_time` is 1 s, 64 cycles
    // are too few and 128 give the score. A minimum of 0 accepts the first cycle.
    for (uint32_t cycles = 1;; cycles *= 2) {
        const double seconds = seconds_of([&] {
            for (uint32_t i = 0; i < cycles; ++i) {
                kernel.cycle();
                // Without this the compiler could drop or merge cycles whose results nobody reads.
                observe(kernel);
            }
        });
        if (seconds >= min_time || cycles == kMostCycles) {
            return Outcome{kernel.flops() * cycles / seconds / kMega, checksum, cycles};
        }
    }
}

Error check_arguments(double min_time, int fft, int sor, int sparse_m, int sparse_nz, int lu) {
    constexpr int kLeastGrid = 3;  // one inner point
    if (!std::isfinite(min_time) || min_time < 0)
        return failf(ZAVML_EC_ARGUMENT, "Invalid minimal time %f.", min_time);
    // The test for less than 2 also keeps negative numbers from the cast, and rules out 1, a power
    // of two with no roots to store.
    if (fft < 2 || !std::has_single_bit(static_cast<unsigned>(fft))) {
        return failf(ZAVML_EC_ARGUMENT, "Invalid FFT size %d, expecting a power of two.", fft);
    }
    if (sor < kLeastGrid) return failf(ZAVML_EC_ARGUMENT, "Invalid SOR size %d.", sor);
    // The product is taken in 64 bits, since 50000 * 50000 does not fit an int.
    if (sparse_m < 1 || sparse_nz < sparse_m || sparse_nz > int64_t{sparse_m} * sparse_m) {
        return failf(ZAVML_EC_ARGUMENT, "Invalid sparse matrix size (M=%d, nz=%d).", sparse_m, sparse_nz);
    }
    if (lu < 1) return failf(ZAVML_EC_ARGUMENT, "Invalid LU size %d.", lu);
    return {};
}

}  // namespace
}  // namespace zav::ml

using namespace zav::ml;

zavkl_error_t* zavml_scimark_all(double min_time, int fft_size, int sor_size, int sparse_size_m,
                                 int sparse_size_nz, int lu_size, int run_monte_carlo,
                                 double scores[ZAVML_SCIMARK_COUNT], double checksums[ZAVML_SCIMARK_COUNT],
                                 uint32_t cycles[ZAVML_SCIMARK_COUNT]) {
    ZAV_TRY(check_arguments(min_time, fft_size, sor_size, sparse_size_m, sparse_size_nz, lu_size));

    // Results gather here first, so if a kernel fails, the caller's arrays are left untouched.
    Outcome outcomes[ZAVML_SCIMARK_COUNT];
    outcomes[ZAVML_SCIMARK_FFT] = ZAV_TRY(measure(Fft(fft_size), min_time));
    outcomes[ZAVML_SCIMARK_SOR] = ZAV_TRY(measure(Sor(sor_size), min_time));
    if (run_monte_carlo) outcomes[ZAVML_SCIMARK_MONTE_CARLO] = ZAV_TRY(measure(MonteCarlo(), min_time));
    outcomes[ZAVML_SCIMARK_SPARSE] = ZAV_TRY(measure(Sparse(sparse_size_m, sparse_size_nz), min_time));
    outcomes[ZAVML_SCIMARK_LU] = ZAV_TRY(measure(Lu(lu_size), min_time));

    // Takes the entries from the FFT to the end, so the composite's index must lie before them.
    const auto kernels = std::span(outcomes).subspan(ZAVML_SCIMARK_FFT);
    const size_t kernels_run = kernels.size() - (run_monte_carlo ? 0 : 1);
    for (const Outcome& kernel : kernels) {
        // The score is a mean over the kernels that ran, the checksum a plain sum. Without Monte
        // Carlo, scores of 400, 500, 300 and 800 give 2000 / 4 = 500. The composite's cycle count
        // stays 0.
        outcomes[ZAVML_SCIMARK_COMPOSITE].score += kernel.score / kernels_run;
        outcomes[ZAVML_SCIMARK_COMPOSITE].checksum += kernel.checksum;
    }
    for (size_t i = 0; i < std::size(outcomes); ++i) {
        scores[i] = outcomes[i].score;
        checksums[i] = outcomes[i].checksum;
        cycles[i] = outcomes[i].cycles;
    }
    return nullptr;
}
