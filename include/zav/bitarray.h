/* The class BitArray: a fixed number of bits. Its data is a pointer to a kernel bit array, NULL when empty.
 */
#ifndef ZAV_BITARRAY_H
#define ZAV_BITARRAY_H

#include <zav/types.h>
#include <zavkl/bitarr.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavBitArrayClass;

zavkl_error_t* zav_bitarr_engine_init(apr_pool_t* temporary);

/* The new object owns `bits`, which may be NULL. After a failure they are still the caller's. */
zavkl_error_t* zav_bitarr_instance_create_zavkl(zavkl_obj_t** out, zavkl_bitarr_t* bits, uint32_t flags,
                                                zav_parser_t* parser, apr_pool_t* pool,
                                                apr_pool_t* temporary);

/* The object's own bits, good until script code next runs; NULL for an empty array. */
zavkl_error_t* zav_bitarr_get_zavkldata(zavkl_obj_t* object, zavkl_bitarr_t** out);

ZAVKL_END_API

#endif
