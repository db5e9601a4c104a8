/* The class Group: a numbered set of Floats, each with its relation to the first at the time it was added. */
#ifndef ZAV_GROUP_H
#define ZAV_GROUP_H

#include <zav/types.h>

ZAVKL_BEGIN_API

/* A member's constraint is its difference to the first member, or its quotient by it. */
enum { ZAV_GROUP_DIFF = 1, ZAV_GROUP_RATIO = 2 };

/* The data of a Group. Its members follow, and are private. */
typedef struct zav_group_t {
    uint32_t number;
    uint32_t kind;
} zav_group_t;

extern zavkl_obj_t* ZavGroupClass;

zavkl_error_t* zav_group_engine_init(apr_pool_t* temporary);

zavkl_error_t* zav_group_instance_create(zavkl_obj_t** out, uint32_t number, uint32_t flags,
                                         zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);

/* The group holds a use count on the member, which must be a Float, and forgets it if it is destroyed. */
zavkl_error_t* zav_group_add_object(zavkl_obj_t* group, zavkl_obj_t* member);

ZAVKL_END_API

#endif
