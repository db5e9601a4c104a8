/* Complex, the class of pairs of doubles. An array of two doubles holds the real part, then the imaginary.
 * integer.h describes what the number classes' functions have in common. */
#ifndef ZAV_COMPLEX_H
#define ZAV_COMPLEX_H

#include <zav/types.h>

ZAVKL_BEGIN_API

/* The data of a Complex. */
typedef struct zav_complex_t {
    double re;
    double im;
} zav_complex_t;

extern zavkl_obj_t* ZavComplexClass;

zavkl_error_t* zav_complex_engine_init(apr_pool_t* temporary);
zavkl_error_t* zav_complex_engine_init2(apr_pool_t* temporary);

/* These take any doubles, infinities and NaN included. */
zavkl_error_t* zav_complex_instance_create(zavkl_obj_t** out, const double value[2], uint32_t flags,
                                           zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);
zavkl_error_t* zav_complex_instance_create_dbl(zavkl_obj_t** out, double re, double im, uint32_t flags,
                                               zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);
zavkl_error_t* zav_complex_set_data(zavkl_obj_t* object, const double value[2]);
zavkl_error_t* zav_complex_set_data_dbl(zavkl_obj_t* object, double re, double im);

/* Either output may be NULL. */
zavkl_error_t* zav_complex_get_data_dbl(zavkl_obj_t* object, double* re, double* im);

/* These create their result in ZavObjectsPool, or fail with ZavNumericInvArgEC when zav_fp_normal refuses
 * one of its parts, as after a division by zero. The power is exp(b log a), with the principal logarithm. */
zavkl_error_t* plus_func(const double a[2], const double b[2], zavkl_obj_t** out, zav_parser_t* parser,
                         apr_pool_t* temporary);
zavkl_error_t* minus_func(const double a[2], const double b[2], zavkl_obj_t** out, zav_parser_t* parser,
                          apr_pool_t* temporary);
zavkl_error_t* mult_func(const double a[2], const double b[2], zavkl_obj_t** out, zav_parser_t* parser,
                         apr_pool_t* temporary);
zavkl_error_t* div_func(const double a[2], const double b[2], zavkl_obj_t** out, zav_parser_t* parser,
                        apr_pool_t* temporary);
zavkl_error_t* pow_func(const double a[2], const double b[2], zavkl_obj_t** out, zav_parser_t* parser,
                        apr_pool_t* temporary);

ZAVKL_END_API

#endif
