/* Rational, the class of exact fractions; its data is an mpq_t in canonical form. Values are copied, a zero
 * denominator is refused, and a setter that fails leaves the value as it was. integer.h describes what the
 * number classes' functions have in common. */
#ifndef ZAV_RATIONAL_H
#define ZAV_RATIONAL_H

#include <gmp.h>
#include <zav/types.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavRationalClass;

zavkl_error_t* zav_rational_engine_init(apr_pool_t* temporary);
zavkl_error_t* zav_rational_engine_init2(apr_pool_t* temporary);

/* The value must be canonical already. */
zavkl_error_t* zav_rational_instance_create_mpq(zavkl_obj_t** out, const mpq_t value, uint32_t flags,
                                                zav_parser_t* parser, apr_pool_t* pool,
                                                apr_pool_t* temporary);
zavkl_error_t* zav_rational_set_data_mpq(zavkl_obj_t* object, const mpq_t value);

zavkl_error_t* zav_rational_instance_create_int(zavkl_obj_t** out, int64_t numerator, int64_t denominator,
                                                uint32_t flags, zav_parser_t* parser, apr_pool_t* pool,
                                                apr_pool_t* temporary);
zavkl_error_t* zav_rational_set_data_int(zavkl_obj_t* object, int64_t numerator, int64_t denominator);

zavkl_error_t* zav_rational_instance_create_mpz_split(zavkl_obj_t** out, const mpz_t numerator,
                                                      const mpz_t denominator, uint32_t flags,
                                                      zav_parser_t* parser, apr_pool_t* pool,
                                                      apr_pool_t* temporary);
zavkl_error_t* zav_rational_set_data_mpz_split(zavkl_obj_t* object, const mpz_t numerator,
                                               const mpz_t denominator);

zavkl_error_t* zav_rational_instance_create_mpz(zavkl_obj_t** out, const mpz_t value, uint32_t flags,
                                                zav_parser_t* parser, apr_pool_t* pool,
                                                apr_pool_t* temporary);
zavkl_error_t* zav_rational_set_data_mpz(zavkl_obj_t* object, const mpz_t value);

/* A text like "41" or "41/152"; the prefix "0x", "0b" or "0" chooses the base of each part. The
 * constructor takes a NULL text for 0. */
zavkl_error_t* zav_rational_instance_create_str(zavkl_obj_t** out, const char* text, uint32_t flags,
                                                zav_parser_t* parser, apr_pool_t* pool,
                                                apr_pool_t* temporary);
zavkl_error_t* zav_rational_set_data_str(zavkl_obj_t* object, const char* text);

ZAVKL_END_API

#endif
