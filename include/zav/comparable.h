/* The package Comparable, which derives the six comparison operators from a class's "<=>". */
#ifndef ZAV_COMPARABLE_H
#define ZAV_COMPARABLE_H

#include <zav/types.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavComparablePackage;

zavkl_error_t* zav_comparable_engine_init(apr_pool_t* temporary);

ZAVKL_END_API

#endif
