/* The host's description of the machine, which the start banner and the package Platform show.
 *
 * Finding all of it out takes longer than most scripts run. A host may therefore leave the variables
 * alone and set ZavDescribeMachine; whoever reads them calls zav_machine_describe first. */
#ifndef ZAV_MACHINE_H
#define ZAV_MACHINE_H

#include <apr_time.h>
#include <zavkl/api.h>

/* Both expect to be seen with the default visibility. */
#pragma GCC visibility push(default)
#include <hwloc.h>
#include <libcpuid/libcpuid.h>
#pragma GCC visibility pop

ZAVKL_BEGIN_API

enum { ZAV_OS_STR_SIZE = 100 };

/* Set before the libraries start. */
extern int ZavDetectCPU; /* whether the banner describes the processor; 1 unless the host clears it */
extern apr_time_t ZavStartTime;
extern char ZavOsStr[ZAV_OS_STR_SIZE];

/* Good after zav_machine_describe. What the host could not find out stays zero. */
extern struct cpu_id_t ZavCpuData;
extern struct cpu_raw_data_t ZavCpuRaw;
extern int ZavCpuClockSpeed; /* MHz */
extern hwloc_topology_t ZavMachTopology;
extern hwloc_bitmap_t ZavMachCpuset; /* the processing units that the process may use */
extern int ZavMachNcpu;
extern double ZavMachTmem; /* megabytes */

/* The host's function that fills them in, or NULL. */
extern void (*ZavDescribeMachine)(void);

/* Calls ZavDescribeMachine, if it is set, and clears it. */
void zav_machine_describe(void);

ZAVKL_END_API

#endif
