/* BigInteger, the class of exact integers of any size; its data is an mpz_t. A small value stays a
 * BigInteger. integer.h describes what the number classes' functions have in common. */
#ifndef ZAV_BIGINTEGER_H
#define ZAV_BIGINTEGER_H

#include <gmp.h>
#include <zav/types.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavBigIntegerClass;

zavkl_error_t* zav_bigintc_engine_init(apr_pool_t* temporary);
zavkl_error_t* zav_bigintc_engine_init2(apr_pool_t* temporary);

/* The value is copied. */
zavkl_error_t* zav_bigintc_instance_create_mpz(zavkl_obj_t** out, const mpz_t value, uint32_t flags,
                                               zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);
zavkl_error_t* zav_bigintc_set_data_mpz(zavkl_obj_t* object, const mpz_t value);

/* The prefix "0x", "0b" or "0" chooses the base. The constructor takes a NULL text for 0. */
zavkl_error_t* zav_bigintc_instance_create_str(zavkl_obj_t** out, const char* text, uint32_t flags,
                                               zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);
zavkl_error_t* zav_bigintc_set_data_str(zavkl_obj_t* object, const char* text);

/* Sets an initialised GMP integer and returns 1. */
int zav_mpz_import_int64(mpz_t target, int64_t value);

/* Stores the value and returns 1 when its magnitude has at most 63 bits; INT64_MIN has 64. */
int zav_mpz_export_int64(const mpz_t value, int64_t* out);

ZAVKL_END_API

#endif
