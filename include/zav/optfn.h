/* Optional functions: what one loaded component offers to others by name, with no link between them.
 *
 * For one thread at a time. */
#ifndef ZAV_OPTFN_H
#define ZAV_OPTFN_H

#include <zav/types.h>

ZAVKL_BEGIN_API

/* Has one named child per function, whose data is the function's address. */
extern zavkl_obj_t* ZavOptfnObject;

/* After zavkl_obj_engine_init. The registry lasts as long as the pool. */
zavkl_error_t* zav_optfn_engine_init(apr_pool_t* pool);

/* Fails if the name is taken, and keeps the earlier function. */
zavkl_error_t* zav_optfn_register(const char* name, void* function);

/* NULL if nobody offers it. */
void* zav_optfn_retrieve(const char* name);

/* A name that is not registered is ignored. */
void zav_optfn_deregister(const char* name);

ZAVKL_END_API

#endif
