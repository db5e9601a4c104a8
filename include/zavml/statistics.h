/* The first four moments of a sample, computed so that a large mean does not swamp a small spread.
 *
 * The variance divides by n - 1 and is 0 below two values. With the central moments m2, m3 and m4, the
 * skewness is m3 / m2^1.5 and the kurtosis m4 / m2^2 - 3; both are 0 when m2 is. The mean of nothing is 0. */
#ifndef ZAVML_STATISTICS_H
#define ZAVML_STATISTICS_H

#include <stddef.h>
#include <stdint.h>
#include <zavkl/api.h>

ZAVKL_BEGIN_API

double zavml_rsamp_mean(const double* values, size_t count);

/* Returns the variance. The mean may be NULL. */
double zavml_rsamp_mean_variance(const double* values, size_t count, double* mean);

/* Any of the outputs may be NULL. */
void zavml_rsamp_statistics4(const double* values, size_t count, double* mean, double* variance,
                             double* skewness, double* kurtosis);

/* A running sample. The caller holds the record; it owns nothing. */
typedef struct zavml_rsamp_t {
    uint64_t count;
    double reserved1;
    double mean;
    double sum2, sum3, sum4; /* of the powers of the deviations from the mean */
    double reserved2[2];
    double variance, skewness, kurtosis; /* as of the last zavml_rsamp_incr_calc */
    double reserved3;
} zavml_rsamp_t;

void zavml_rsamp_incr_init(zavml_rsamp_t* sample);
void zavml_rsamp_incr_add(zavml_rsamp_t* sample, double value);

/* Many times faster than adding the values one by one. */
void zavml_rsamp_incr_add_array(zavml_rsamp_t* sample, const double* values, size_t count);

/* More values may be added afterwards. */
void zavml_rsamp_incr_calc(zavml_rsamp_t* sample);

ZAVKL_END_API

#endif
