/* The package MPI: a script's place in its job, and the collective operations on its session. */
#ifndef ZAV_MPI_H
#define ZAV_MPI_H

#include <zav/types.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavMPIPackage;

/* Takes the constants Rank and Size from ZavMpiRank and ZavMpiSize. */
zavkl_error_t* zav_mpipkg_engine_init(apr_pool_t* temporary);

ZAVKL_END_API

#endif
