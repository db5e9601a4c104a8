/* The class Time. Its data is an apr_time_t: microseconds since 1970-01-01 00:00:00 UTC. */
#ifndef ZAV_TIME_H
#define ZAV_TIME_H

#include <zav/types.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavTimeClass;

zavkl_error_t* zav_timec_engine_init(apr_pool_t* temporary);

/* Makes Time comparable, once the package Comparable exists. */
zavkl_error_t* zav_timec_engine_init2(apr_pool_t* temporary);

/* A Time that holds 0. */
zavkl_error_t* zav_time_instance_create(zavkl_obj_t** out, uint32_t flags, zav_parser_t* parser,
                                        apr_pool_t* pool, apr_pool_t* temporary);

ZAVKL_END_API

#endif
