/* The callbacks that the kernel's containers share, and what the names of their walks mean.
 *
 *   walk                   calls every element;
 *   walk_int_first         stops at the first result that is not 0, and returns it;
 *   walk_ptr_first         stops at the first result that is not NULL, and returns it;
 *   walk_err_first         stops at the first error and returns it, ZavklDLlistStopWalking included;
 *   walk_err_or_ptr_first  also stops, with success, once *out is set. The caller clears *out first.
 *
 * A walk that runs to its end gives 0 or NULL. A callback may add elements and remove others, but not
 * unlink the one it was called for. No container owns its elements' data, and none has a lock. */
#ifndef ZAVKL_WALK_H
#define ZAVKL_WALK_H

#include <zavkl/error.h>

ZAVKL_BEGIN_API

typedef void (*zavkl_walk_fn)(uint32_t tag, void* data, void* user);
typedef int32_t (*zavkl_walk_int_fn)(uint32_t tag, void* data, void* user);
typedef void* (*zavkl_walk_ptr_fn)(uint32_t tag, void* data, void* user);
typedef zavkl_error_t* (*zavkl_walk_err_fn)(uint32_t tag, void* data, void* user);
typedef zavkl_error_t* (*zavkl_walk_err_or_ptr_fn)(uint32_t tag, void* data, void* user, void** out);

/* Receives one element of each of `count` lists. */
typedef zavkl_error_t* (*zavkl_mwalk_fn)(uint32_t count, uint32_t* tags, void** datas, void* user);

/* Above 0 when a belongs after b. */
typedef int32_t (*zavkl_cmp_fn)(uint32_t tag_a, void* data_a, uint32_t tag_b, void* data_b, void* user);

ZAVKL_END_API

#endif
