/* Start-up, shut-down and version of the kernel library. */
#ifndef ZAVKL_LIBRARY_H
#define ZAVKL_LIBRARY_H

#include <apr_pools.h>
#include <stdint.h>
#include <zavkl/api.h>

ZAVKL_BEGIN_API

/* The number of starts that no stop has matched yet. */
extern int32_t ZavklInitialized;

/* The root pool, from the first start to the last stop. */
extern apr_pool_t* zavkl_pool;

/* Starts APR, the root pool, the error system and the clock. Starts are counted, and are made while no
 * other thread uses the library. Returns 0, or 1 (APR), 2 (the root pool) or 3 (the error system) for
 * the step that failed; a failed start does not count. */
int zavkl_initialize(void);

/* Matches one start. The last stop frees everything, error chains that were never cleared included. */
void zavkl_terminate(void);

int zavkl_version_major(void);
int zavkl_version_minor(void);
int zavkl_version_patch(void);
const char* zavkl_version_string(void);

ZAVKL_END_API

#endif
