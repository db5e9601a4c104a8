/* Float, the class of doubles. integer.h describes what the number classes' functions have in common. */
#ifndef ZAV_FLOAT_H
#define ZAV_FLOAT_H

#include <zav/types.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavFloatClass;

zavkl_error_t* zav_floatc_engine_init(apr_pool_t* temporary);
zavkl_error_t* zav_floatc_engine_init2(apr_pool_t* temporary);

/* Takes any double, infinities and NaN included. */
zavkl_error_t* zav_floatc_instance_create(zavkl_obj_t** out, double value, uint32_t flags,
                                          zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);

/* Emits ZavObjChanSignal. */
zavkl_error_t* zav_floatc_set_data(zavkl_obj_t* object, double value);
zavkl_error_t* zav_floatc_get_data(zavkl_obj_t* object, double* value);

/* Whether a result may stay a double: zero and normal numbers may, subnormal ones only while
 * ZavFPAllowSubnormal is set, infinities and NaN never. */
int zav_fp_normal(double value);

/* Creates the power in ZavObjectsPool: a Float, a BigFloat beyond the range of doubles, or a Complex where
 * there is no real power. Fails with ZavNumericInvArgEC when that is out of range too. */
zavkl_error_t* pow_func_dd(double base, double exponent, zavkl_obj_t** out, zav_parser_t* parser,
                           apr_pool_t* temporary);

ZAVKL_END_API

#endif
