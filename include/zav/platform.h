/* The package Platform: the description of the machine, and benchmarks. */
#ifndef ZAV_PLATFORM_H
#define ZAV_PLATFORM_H

#include <zav/types.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavPlatformPackage;

/* Takes the constant OS_VERSION from ZavOsStr. */
zavkl_error_t* zav_platformpkg_engine_init(apr_pool_t* temporary);

ZAVKL_END_API

#endif
