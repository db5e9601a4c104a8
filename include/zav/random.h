/* The class Math::Random. Each object has a generator of its own, seeded from the entropy of the system. */
#ifndef ZAV_RANDOM_H
#define ZAV_RANDOM_H

#include <zav/types.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavRandomClass;

/* After the package Math has been defined. */
zavkl_error_t* zav_rnd_engine_init(apr_pool_t* temporary);

zavkl_error_t* zav_rnd_instance_create(zavkl_obj_t** out, uint32_t flags, zav_parser_t* parser,
                                       apr_pool_t* pool, apr_pool_t* temporary);

/* Both draw n numbers, and fail with ZavWrongObjTypeEC for an object without a generator. */
zavkl_error_t* zav_rnd_uniform(zavkl_obj_t* random, double min, double max, double* out, uint64_t n);
zavkl_error_t* zav_rnd_gauss(zavkl_obj_t* random, double mu, double sigma, double* out, uint64_t n);

ZAVKL_END_API

#endif
