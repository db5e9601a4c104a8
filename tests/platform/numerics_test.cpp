/*
 * Holds the numeric routines to exact results at the limits of their types, and to values known
 * from theory elsewhere. The integer, vector and polygon tests work right beside the point where
 * 64 bits overflow, and also check that a refused operation leaves its operands as they were. For
 * statistics, one helper computes the same sample by several routes, and each route has to meet
 * the same expectation. The random generators are judged by the moments of many draws, computed
 * with those same statistics.
 */
#include <zavml/geometry.h>
#include <zavml/matrix.h>
#include <zavml/random.h>
#include <zavml/scalar.h>
#include <zavml/statistics.h>

#include <cmath>
#include <vector>

#include "tests/support/support.hpp"

namespace zav::test {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::FieldsAre;

constexpr int64_t kMin = INT64_MIN;
constexpr int64_t kMax = INT64_MAX;

TEST(Scalars, FindTheEdgeOf64Bits) {
    const struct {
        int (*test)(int64_t, int64_t);
        // The first operand is tried with two neighbouring values, one on each side of the limit.
        // For instance, 3037000500 * 3037000499 still fits in 63 bits, and 3037000500 squared does
        // not. The smallest integer divided by -1 would be 2^63, which is one too many, and the
        // remainder is refused along with it.
        int64_t a, last_good, first_bad;
    } cases[] = {
        {zavml_test_int64add, kMax - 1, 1, 2},    {zavml_test_int64add, kMin, 0, -1},
        {zavml_test_int64sub, 0, kMin + 1, kMin}, {zavml_test_int64mult, 3037000500, 3037000499, 3037000500},
        {zavml_test_int64mult, kMin, 1, -1},      {zavml_test_int64div, kMin, -2, -1},
        {zavml_test_int64rem, kMin, -2, -1},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.test(c.a, c.last_good)) << c.a;
        EXPECT_FALSE(c.test(c.a, c.first_bad)) << c.a;
    }
    EXPECT_TRUE(zavml_test_int64umin(kMin + 1));
    // The smallest integer has no positive counterpart.
    EXPECT_FALSE(zavml_test_int64umin(kMin));

    // Base, exponent and result, where -1 stands for overflow: 3^39 fits and 3^40 does not. The
    // largest exponent with base 0 or 1 cannot be handled by multiplying once for each step.
    const int64_t powers[][3] = {{0, 0, 1},       {0, kMax, 0},      {1, kMax, 1},
                                 {kMax, 1, kMax}, {2, 62, 1L << 62}, {2, 63, -1},
                                 {2, 64, -1},     {3, 40, -1},       {3, 39, 4052555153018976267}};
    for (const auto& [base, exponent, power] : powers) EXPECT_EQ(zavml_i64pow(base, exponent), power) << base;
}

TEST(Scalars, CompareWithinARelativeTolerance) {
    const struct {
        double a, b, eps;
        int order;
    } cases[] = {{3, 4, 0.25, 0},   {3, 4, 0.24, -1}, {4e100, 3e100, 0.24, 1},    {0, 1e-300, 0.5, -1},
                 {0.0, -0.0, 0, 0}, {NAN, NAN, 1, 1}, {INFINITY, INFINITY, 0, 0}, {1, INFINITY, 1, -1}};
    // The tolerance is relative to the larger number: 3 and 4 differ by 1, which is 0.25 * 4 but
    // more than 0.24 * 4. Nothing but zero equals zero below a tolerance of 1, equal infinities
    // match although their difference is NaN, and a finite number never matches an infinite one
    // here.
    for (const auto& c : cases) EXPECT_EQ(zavml_cmp_double(c.a, c.b, c.eps), c.order) << c.a << " " << c.b;
}

TEST(Scalars, DescribeIeeeDoubles) {
    EXPECT_THAT(std::vector({ZavmlDblIbeta, ZavmlDblIt, ZavmlDblIrnd, ZavmlDblIexp, ZavmlDblMaxexp}),
                ElementsAre(2, 53, 5, 11, 1024));
    EXPECT_EQ(std::ldexp(1, ZavmlDblMachep), ZavmlDblEps);
    EXPECT_EQ(std::ldexp(1, ZavmlDblNegep), ZavmlDblEpsneg);
    EXPECT_EQ(std::ldexp(1, ZavmlDblMinexp), ZavmlDblXmin);
    // The step below 1 is 2^-53, half the step above it.
    EXPECT_EQ(1 - ZavmlDblEpsneg, std::nextafter(1.0, 0.0));
}

class Vectors : public testing::Test {
protected:
    // The pointer starts as null and the first resize allocates, so this also has to accept a
    // vector that was never made.
    ~Vectors() override { zavml_vector_free(vector_); }

    Error resize(size_t size) { return zavml_vector_realloc(&vector_, ZAVML_TYPE_INT64, ZAVML_KEEP, size); }
    std::vector<int64_t> integers() const { return {vector_->integers, vector_->integers + vector_->size}; }

    zavml_vector_t* vector_ = nullptr;
};

TEST_F(Vectors, KeepOldElementsAndZeroNewOnes) {
    int growths = 0;
    for (size_t size = 1, capacity = 0; size <= 1000; ++size) {
        ASSERT_OK(resize(size));
        vector_->integers[size - 1] = static_cast<int64_t>(size);
        // Counts the changes of capacity. Doubling from 1 passes through 1, 2, 4 and so on to
        // 1024, which makes 11.
        growths += std::exchange(capacity, vector_->capacity) != vector_->capacity;
    }
    EXPECT_LE(growths, 11);
    ASSERT_OK(resize(3));
    // Drops the third element, which was 3. When the vector grows again, that place must read 0
    // and not the old value.
    ASSERT_OK(resize(2));
    ASSERT_OK(resize(3));
    // 2^61 elements of 8 bytes are 2^64 bytes, which wraps to 0 in a size_t. This must be refused,
    // not answered with a tiny block.
    EXPECT_EQ(code_of(resize(size_t{1} << 61)), ZAVKL_EC_MEM_ALLOC);
    EXPECT_EQ(code_of(zavml_vector_realloc(&vector_, 3, ZAVML_KEEP, 1)), ZAVML_EC_ARGUMENT);
    // Both refusals above have left the vector as it was.
    EXPECT_THAT(integers(), ElementsAre(1, 2, 0));

    ASSERT_OK(zavml_vector_realloc(&vector_, ZAVML_TYPE_DOUBLE, ZAVML_KEEP, 3));
    // Elements are not kept across a change of type. The bits of the integer 1, read as a double,
    // would be a tiny number other than 0.
    EXPECT_EQ(vector_->doubles[0], 0);
    ASSERT_OK(resize(0));
    EXPECT_EQ(vector_->size, 0);
}

TEST_F(Vectors, OfIntegersTruncateStayExactAndRefuseOverflow) {
    ASSERT_OK(resize(2));
    const auto set = [&](int64_t first, int64_t second) {
        vector_->integers[0] = first;
        vector_->integers[1] = second;
    };
    set(10, -5);
    // -5 * 0.7 is -3.5 and becomes -3: the fraction is cut off towards zero, where rounding down
    // would give -4. The result goes into the operand itself.
    ASSERT_OK(zavml_sv_mlt(0.7, vector_, &vector_));
    EXPECT_THAT(integers(), ElementsAre(7, -3));

    set(kMin + 1, kMax);
    // A detour through double would spoil this: it has 53 bits of precision, and the largest
    // integer would turn into 2^63.
    ASSERT_OK(zavml_vs_sub(vector_, 1, &vector_));
    EXPECT_THAT(integers(), ElementsAre(kMin, kMax - 1));
    // Adding 2 overflows only the second element, and -1 only the first.
    for (const double scalar : {2.0, -1.0, double{NAN}}) {
        EXPECT_EQ(code_of(zavml_sv_add(scalar, vector_, &vector_)), ZAVML_EC_OVERFLOW);
    }
    // With 2 the first sum would have fitted, so all elements must be checked before any is
    // written.
    EXPECT_THAT(integers(), ElementsAre(kMin, kMax - 1));
}

TEST(Matrices, KeepElementsInTheirPlaces) {
    zavml_matrix_t* m = nullptr;
    ASSERT_OK(zavml_matrix_alloc(&m, ZAVML_TYPE_DOUBLE, ZAVML_DISCARD, 3, 3));
    const Owned<zavml_matrix_t, zavml_matrix_free> owner(m);
    // Something off the diagonal for the identity to clear.
    m->doubles[0][1] = 9;
    ASSERT_OK(zavml_matrix_ident(m));
    // Elements keep their row and column, not their position in memory. The upper left corner of
    // the identity survives, and the two new rows are zero.
    ASSERT_OK(zavml_matrix_realloc(&m, ZAVML_TYPE_DOUBLE, ZAVML_KEEP, 4, 2));
    // The product of the dimensions is 2^64, which wraps to 0.
    EXPECT_EQ(code_of(zavml_matrix_realloc(&m, ZAVML_TYPE_DOUBLE, ZAVML_KEEP, 1L << 32, 1L << 32)),
              ZAVKL_EC_MEM_ALLOC);
    EXPECT_EQ(code_of(zavml_matrix_ident(m)), ZAVML_EC_ARGUMENT);
    // Reads from the first row to the end of the fourth in one go, so the rows have to lie next to
    // each other.
    EXPECT_THAT(std::vector(m->doubles[0], m->doubles[3] + 2), ElementsAre(1, 0, 0, 1, 0, 0, 0, 0));
}

struct Statistics {
    double mean, variance, skewness, kurtosis;
};

// All at once, one by one, and as a running sample in two unequal parts.
std::vector<Statistics> in_every_way(const std::vector<double>& x) {
    std::vector<Statistics> results(1);
    // This reference is valid only until the first push_back below, which may move the results.
    Statistics& s = results[0];
    zavml_rsamp_statistics4(x.data(), x.size(), &s.mean, &s.variance, &s.skewness, &s.kurtosis);
    EXPECT_DOUBLE_EQ(zavml_rsamp_mean(x.data(), x.size()), s.mean);
    EXPECT_EQ(zavml_rsamp_mean_variance(x.data(), x.size(), nullptr), s.variance);
    // First adds all values singly, followed by an empty array, and then a third of them singly
    // and the rest as an array. Of five values that is one and then four.
    for (const size_t singly : {x.size(), x.size() / 3}) {
        zavml_rsamp_t sample;
        zavml_rsamp_incr_init(&sample);
        for (size_t i = 0; i < singly; ++i) zavml_rsamp_incr_add(&sample, x[i]);
        zavml_rsamp_incr_add_array(&sample, x.data() + singly, x.size() - singly);
        zavml_rsamp_incr_calc(&sample);
        results.push_back({sample.mean, sample.variance, sample.skewness, sample.kurtosis});
    }
    return results;
}

TEST(Statistics, MatchTheClosedFormsOfATwoPointDistribution) {
    for (const size_t n : {5, 10'005}) {
        std::vector<double> x(n, 0);
        std::fill_n(x.begin(), n / 5, 1);  // p = 0.2, pq = 0.16
        // The sample variance is pq * n / (n - 1), so 0.2 for n = 5. The skewness is (1 - 2p) /
        // sqrt(pq) = 0.6 / 0.4, and the excess kurtosis (1 - 6pq) / pq = 0.04 / 0.16.
        EXPECT_THAT(in_every_way(x),
                    testing::Each(FieldsAre(DoubleNear(0.2, 1e-12), DoubleNear(0.16 * n / (n - 1), 1e-12),
                                            DoubleNear(1.5, 1e-11), DoubleNear(0.25, 1e-11))));
    }
}

TEST(Statistics, SeeNoSpreadWhereThereIsNone) {
    for (const size_t n : {0, 1, 3, 5001}) {
        for (const double value : {0.1, 1e7 / 3}) {
            // Exact zeros are expected, although sums of 0.1 are rounded. Samples of no or one
            // value must not divide by zero either.
            EXPECT_THAT(in_every_way(std::vector(n, value)),
                        testing::Each(FieldsAre(n ? value : 0, 0, 0, 0)));
        }
    }
    // The sum of the two would be infinite, but their mean is not.
    EXPECT_THAT(in_every_way({1e308, 1e308}), testing::Each(FieldsAre(1e308, 0, 0, 0)));
}

TEST(Statistics, SeeASmallSpreadBesideALargeMean) {
    // One value in the middle and 500 pairs at a distance of 0.1 give 1000 * 0.01 / 1000 = 0.01
    // for the variance. The squares are near 1e14, where doubles lie about 0.016 apart, so
    // subtracting a squared mean from a mean of squares would lose it.
    std::vector<double> x = {10000000.2};
    for (int pair = 0; pair < 500; ++pair) x.insert(x.end(), {10000000.1, 10000000.3});
    for (const Statistics& s : in_every_way(x)) EXPECT_NEAR(std::sqrt(s.variance), 0.1, 1e-8);
}

Owned<zavml_rng_t, zavml_rng_free> new_generator(uint64_t seed) {
    zavml_rng_t* generator = nullptr;
    EXPECT_OK(zavml_rng_init(&generator, 0, seed));
    EXPECT_OK(zavml_rng_gauss_init(generator, 0));
    return Owned<zavml_rng_t, zavml_rng_free>(generator);
}

TEST(Generators, DifferAndFollowTheirDistributions) {
    // Seed 0 does not stand for a fixed sequence: two generators made with it must differ. The
    // seed 1 below keeps the remaining checks repeatable.
    EXPECT_NE(zavml_rng_uniform(new_generator(0).get()), zavml_rng_uniform(new_generator(0).get()));

    const auto generator = new_generator(1);
    const auto shape_of = [&](auto draw) {
        std::vector<double> x(200'000);
        for (double& value : x) value = draw(generator.get());
        Statistics s{};
        zavml_rsamp_statistics4(x.data(), x.size(), &s.mean, &s.variance, &s.skewness, &s.kurtosis);
        return s;
    };
    const auto near = [](double value) { return DoubleNear(value, 0.05); };
    // The bounds may come in either order. Between 2 and 8 the mean is 5, the variance 6 * 6 / 12
    // = 3, and the excess kurtosis of a uniform distribution -1.2.
    EXPECT_THAT(shape_of([](auto* g) { return zavml_rng_uniform_scale(g, 8, 2); }),
                FieldsAre(near(5), near(3), near(0), near(-1.2)));
    EXPECT_THAT(shape_of([](auto* g) { return zavml_rng_gauss(g, 2); }),
                FieldsAre(near(0), near(4), near(0), near(0)));
}

// The polygon is a flat list of x and y in turn, and its size counts coordinates, not corners.
bool inside(const std::vector<int64_t>& polygon, int64_t x, int64_t y) {
    return zavml_geom_pnpoly_int64v(polygon.size(), polygon.data(), x, y);
}

TEST(Polygons, GiveEdgePointsToTheRightAndBelow) {
    const std::pair<std::vector<int64_t>, const char*> cases[] = {
        {{0, 0, 4, 0, 4, 3, 0, 3}, "####. ####. ####. ..... ..... "},
        {{0, 0, 4, 0, 0, 4}, "####. ###.. ##... #.... ..... "},
        {{4, 0, 0, 4, 4, 4}, "..... ...#. ..##. .###. ..... "},
        {{0, 0, 4, 4, 4, 0, 0, 4}, "..... #..#. ####. #..#. ..... "},
        {{}, "..... ..... ..... ..... ..... "},
    };
    for (const auto& [polygon, expected] : cases) {
        // One character for each point, row by row with y growing downwards. The first rectangle
        // has its left and upper edges filled but not the right and lower ones, so neighbours that
        // share an edge never both claim a point.
        std::string picture;
        for (int y = 0; y < 5; ++y, picture += ' ') {
            for (int x = 0; x < 5; ++x) picture += inside(polygon, x, y) ? '#' : '.';
        }
        EXPECT_EQ(picture, expected);
    }
}

TEST(Polygons, AreExactAcrossThe64BitPlane) {
    const std::vector<int64_t> above_diagonal = {kMin, kMin, kMax, kMin, kMax, kMax};
    // Points on the diagonal belong to the triangle, and those one step to the left do not. Near
    // the limits a double cannot tell the two apart, and the sides are longer than a 64-bit
    // integer can express. The values stop short of the minimum so that k - 1 does not overflow.
    for (const int64_t k : {kMin + 1, int64_t{0}, kMax - 1}) {
        EXPECT_TRUE(inside(above_diagonal, k, k));
        EXPECT_FALSE(inside(above_diagonal, k - 1, k));
    }
}

}  // namespace
}  // namespace zav::test
