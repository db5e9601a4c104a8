/* Math, the package of the elementary functions. Those on doubles create their result in ZavObjectsPool. */
#ifndef ZAV_MATH_H
#define ZAV_MATH_H

#include <zav/types.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavMathPackage;

zavkl_error_t* zav_mathpkg_engine_init(apr_pool_t* temporary);

/* A Float, or a Complex outside [-1, 1]. An underflow fails with ZavNumericInvArgEC. */
zavkl_error_t* asin_func_d(double x, zavkl_obj_t** out, zav_parser_t* parser, apr_pool_t* temporary);
zavkl_error_t* acos_func_d(double x, zavkl_obj_t** out, zav_parser_t* parser, apr_pool_t* temporary);

/* A Float, or a BigFloat beyond the range of doubles; beyond that too, ZavNumericTooLongExpEC. */
zavkl_error_t* exp_func_d(double x, zavkl_obj_t** out, zav_parser_t* parser, apr_pool_t* temporary);

/* A Float. A negative number and NaN fail with ZavToDoEC. */
zavkl_error_t* sqrt_func_d(double x, zavkl_obj_t** out, zav_parser_t* parser, apr_pool_t* temporary);

ZAVKL_END_API

#endif
