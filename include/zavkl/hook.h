/* The entries of the interpreter's hook lists, and their order. */
#ifndef ZAVKL_HOOK_H
#define ZAVKL_HOOK_H

#include <stdint.h>
#include <zavkl/api.h>

ZAVKL_BEGIN_API

enum { ZAV_HOOK_NAME_SIZE = 100 };

typedef struct zav_hook_t {
    void (*fn)(void);              /* really of its family's signature */
    char name[ZAV_HOOK_NAME_SIZE]; /* of the family */
    int32_t order;                 /* lower values run first */
} zav_hook_t;

/* The zavkl_cmp_fn for lists of zav_hook_t: -1, 0 or 1 by their order fields. */
int32_t zavkl_hook_bubsort_callback(uint32_t tag_a, void* hook_a, uint32_t tag_b, void* hook_b, void* user);

ZAVKL_END_API

#endif
