/* BigFloat, the class of numbers as precise as doubles but of a far wider range; its data is an mpfr_t.
 * integer.h describes what the number classes' functions have in common. */
#ifndef ZAV_BIGFLOAT_H
#define ZAV_BIGFLOAT_H

#include <mpfr.h>
#include <zav/types.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavBigFloatClass;

zavkl_error_t* zav_bigfloatc_engine_init(apr_pool_t* temporary);
zavkl_error_t* zav_bigfloatc_engine_init2(apr_pool_t* temporary);

/* The value is copied, rounded to the nearest at MPFR's default precision. */
zavkl_error_t* zav_bigfloatc_instance_create_mpfr(zavkl_obj_t** out, const mpfr_t value, uint32_t flags,
                                                  zav_parser_t* parser, apr_pool_t* pool,
                                                  apr_pool_t* temporary);
zavkl_error_t* zav_bigfloatc_set_data_mpfr(zavkl_obj_t* object, const mpfr_t value);

/* The whole text must be a decimal number. The constructor takes a NULL text for 0. */
zavkl_error_t* zav_bigfloatc_instance_create_str(zavkl_obj_t** out, const char* text, uint32_t flags,
                                                 zav_parser_t* parser, apr_pool_t* pool,
                                                 apr_pool_t* temporary);
zavkl_error_t* zav_bigfloatc_set_data_str(zavkl_obj_t* object, const char* text);

ZAVKL_END_API

#endif
