/* Wall-clock and CPU time in seconds. Any thread may call these functions. */
#ifndef ZAVKL_TIME_H
#define ZAVKL_TIME_H

#include <stdint.h>
#include <zavkl/error.h>

ZAVKL_BEGIN_API

/* Starts the wall clock; zavkl_initialize does this. Never fails. */
zavkl_error_t* zavkl_time_init(void);

/* Monotonic time since an arbitrary origin; 0 until the clock is started. */
double zavkl_time_real(void);

/* Kernel and user time of all threads since the process started. */
double zavkl_time_cpu(void);

void zavkl_time_sleep(uint64_t microseconds);

ZAVKL_END_API

#endif
