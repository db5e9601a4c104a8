/* Pseudo-random numbers from the 64-bit Mersenne Twister. A generator serves one thread at a time. */
#ifndef ZAVML_RANDOM_H
#define ZAVML_RANDOM_H

#include <stdint.h>
#include <zavkl/error.h>
#include <zavml/error_codes.h>

ZAVKL_BEGIN_API

typedef struct zavml_rng_t zavml_rng_t;

/* A new generator, which the caller frees. The only algorithm is 0. The seed 0 draws on the entropy of the
 * system, so that no two generators agree, on one process or on several. */
zavkl_error_t* zavml_rng_init(zavml_rng_t** generator, uint32_t algorithm, uint64_t seed);

/* Prepares the generator for normal numbers. The only algorithm is 0. */
zavkl_error_t* zavml_rng_gauss_init(zavml_rng_t* generator, uint32_t algorithm);

/* NULL is allowed. */
void zavml_rng_free(zavml_rng_t* generator);

/* From 0 up to, but without, 1. */
double zavml_rng_uniform(zavml_rng_t* generator);

/* Between the bounds, which may come in either order. */
double zavml_rng_uniform_scale(zavml_rng_t* generator, double min, double max);

/* Normal, with the mean 0. */
double zavml_rng_gauss(zavml_rng_t* generator, double sigma);

ZAVKL_END_API

#endif
