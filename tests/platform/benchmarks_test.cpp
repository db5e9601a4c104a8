// The benchmarks check their own work, so success means that they computed correctly. No test here depends
// on how fast the machine is.
#include <zavml/benchmark.h>

#include <cmath>
#include <set>

#include "tests/support/support.hpp"

namespace zav::test {
namespace {

TEST(MemoryBenchmarks, MeasureLatencyAtAnySize) {
    // Includes a single unit and a size that is no power of two.
    for (const int64_t size : {1, 1000, 1 << 20}) {
        zavml_membench_latency_t record{.maxiter = 2};
        ASSERT_OK(zavml_membench_latency(size, &record));
        EXPECT_GT(record.single_ns, 0.1) << "faster than any clock: the reads were optimised away";
        EXPECT_GT(record.dual_ns, 0.1);
    }
    zavml_membench_latency_t record{};
    EXPECT_EQ(code_of(zavml_membench_latency(0, &record)), ZAVML_EC_ARGUMENT);
}

TEST(MemoryBenchmarks, RunEveryBandwidthTest) {
    std::set<std::string> names;
    // One record serves all the tests, and each run fills in the name and speed anew.
    zavml_membench_bandwidth_t record{.maxiter = 1};
    for (uint32_t test = 1; test <= 15; ++test) {
        ASSERT_OK(zavml_membench_bandwidth(test, &record));
        EXPECT_THAT(record.speed, testing::AllOf(testing::Gt(0), testing::Lt(1e7))) << record.name;
        names.insert(record.name);
    }
    // Fifteen different names mean that no two numbers run the same test.
    EXPECT_EQ(names.size(), 15);
    // The numbers just outside the range on either side.
    for (const uint32_t test : {0, 16}) {
        EXPECT_EQ(code_of(zavml_membench_bandwidth(test, &record)), ZAVML_EC_ARGUMENT);
    }
}

// The defaults are sizes that the kernels accept, so a test names only what it changes, in the
// order of declaration. The result arrays hold nothing until run() has filled them.
struct Scimark {
    Error run() {
        return zavml_scimark_all(min_time, fft, sor, sparse_m, sparse_nz, lu, monte_carlo, scores, checksums,
                                 cycles);
    }

    // With no minimum time, each kernel runs for a single cycle.
    double min_time = 0;
    int fft = 1024, sor = 100, sparse_m = 1000, sparse_nz = 5000, lu = 100, monte_carlo = 1;
    double scores[6], checksums[6];
    uint32_t cycles[6];
};

TEST(Scimark, AveragesTheKernelsThatRan) {
    Scimark once, longer{.min_time = 0.01, .monte_carlo = 0};
    ASSERT_OK(once.run());
    ASSERT_OK(longer.run());
    EXPECT_THAT(once.cycles, testing::ElementsAre(0, 1, 1, 1, 1, 1));
    // The Monte Carlo kernel's checksum is its estimate of pi.
    EXPECT_NEAR(once.checksums[3], M_PI, 0.05);

    const double* s = longer.scores;
    EXPECT_EQ(s[3], 0);
    // A kernel that did not run is left out of the average, not counted as 0: the sum is divided
    // by 4, not 5.
    EXPECT_DOUBLE_EQ(s[0], (s[1] + s[2] + s[4] + s[5]) / 4);
    // More cycles must repeat the same work and not change its result.
    for (const int kernel : {1, 2, 4, 5}) EXPECT_EQ(longer.checksums[kernel], once.checksums[kernel]);
}

TEST(Scimark, TakesOnlySizesThatSuitTheKernels) {
    EXPECT_OK((Scimark{.fft = 2, .sor = 3, .sparse_m = 1, .sparse_nz = 1, .lu = 1}.run()));
    // A full matrix is the limit: 10 * 10 places for 100 elements.
    EXPECT_OK((Scimark{.sparse_m = 10, .sparse_nz = 100}.run()));
    // 24 is no power of two, 999 elements are too few for 1000 rows, and the default 5000 do not
    // fit into 70 * 70 = 4900 places.
    Scimark refused[] = {{.min_time = NAN},  {.fft = 1},       {.fft = 24},
                         {.fft = INT32_MIN}, {.sor = 2},       {.sparse_m = 0},
                         {.sparse_nz = 999}, {.sparse_m = 70}, {.lu = 0}};
    for (Scimark& scimark : refused) EXPECT_EQ(code_of(scimark.run()), ZAVML_EC_ARGUMENT);
    // This size passes the check of the arguments and fails only when memory is requested.
    EXPECT_EQ(code_of(Scimark{.sor = INT32_MAX}.run()), ZAVKL_EC_MEM_ALLOC);
}

}  // namespace
}  // namespace zav::test
