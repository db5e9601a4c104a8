/* Benchmarks of the memory and of the floating-point units, on the calling thread. Each checks its own work
 * and fails with ZAVML_EC_WRONG_RESULT when that is wrong; what it cannot run with is ZAVML_EC_ARGUMENT.
 *
 * The two memory benchmarks repeat their measurement `maxiter` times (at least once). They report the best
 * repetition, which is the least disturbed one, and the standard deviation of all. */
#ifndef ZAVML_BENCHMARK_H
#define ZAVML_BENCHMARK_H

#include <stdint.h>
#include <zavkl/error.h>
#include <zavml/error_codes.h>

ZAVKL_BEGIN_API

typedef struct zavml_membench_latency_t {
    uint32_t maxiter; /* in */
    uint32_t reserved1[3];
    double single_ns; /* the time of a read whose address the read before it gave */
    double single_deviation_ns;
    double reserved2;
    double dual_ns; /* the time of two such reads that do not depend on each other */
    double dual_deviation_ns;
    double reserved3;
} zavml_membench_latency_t;

/* Chases pointers in random order through a buffer of that many bytes (two cache lines, if it is less). */
zavkl_error_t* zavml_membench_latency(int64_t size, zavml_membench_latency_t* record);

enum { ZAVML_MEMBENCH_MAXTEST = 15 };

typedef struct zavml_membench_bandwidth_t {
    const char* name; /* of the test; static */
    uint32_t reserved1[5];
    uint32_t maxiter; /* in */
    double reserved2;
    double speed; /* millions of bytes a second, those read and those written together */
    double deviation;
    double reserved3;
} zavml_membench_bandwidth_t;

/* Runs one of the tests 1 to ZAVML_MEMBENCH_MAXTEST over arrays of 64 MiB each. 1 to 4 read, 5 to 7 write,
 * 8 to 11 copy, and 12 to 15 compute on the way: in place, out = s a, out = a + b and out = a + s b. */
zavkl_error_t* zavml_membench_bandwidth(uint32_t test, zavml_membench_bandwidth_t* record);

/* The places in the arrays of zavml_scimark_all. */
enum {
    ZAVML_SCIMARK_COMPOSITE,
    ZAVML_SCIMARK_FFT,
    ZAVML_SCIMARK_SOR,
    ZAVML_SCIMARK_MONTE_CARLO,
    ZAVML_SCIMARK_SPARSE,
    ZAVML_SCIMARK_LU,
    ZAVML_SCIMARK_COUNT
};

/* Runs the five SciMark2 kernels, doubling the cycles of each until they take `min_time` seconds (finite and
 * not negative). The FFT size is a power of two from 2, the SOR size at least 3, the sparse matrix of M rows
 * has M to M x M non-zero elements, and the LU size is positive.
 *
 * A score is in millions of floating-point operations a second. A checksum sums up the outcome of a fixed
 * amount of work on fixed data, so it can be compared between runs and machines. The composite holds the
 * mean score, the sum of the checksums and 0 cycles; a Monte Carlo kernel that is not run has zeros and
 * does not count. */
zavkl_error_t* zavml_scimark_all(double min_time, int fft_size, int sor_size, int sparse_size_m,
                                 int sparse_size_nz, int lu_size, int run_monte_carlo,
                                 double scores[ZAVML_SCIMARK_COUNT], double checksums[ZAVML_SCIMARK_COUNT],
                                 uint32_t cycles[ZAVML_SCIMARK_COUNT]);

ZAVKL_END_API

#endif
