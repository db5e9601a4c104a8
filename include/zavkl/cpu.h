/* The machine's processors: packages, cores, threads, caches and clock frequency.
 *
 * The logical processors that the process may use are numbered from 0, whatever the operating system calls
 * them, and only they are counted. Under taskset or in a container that is a part of the machine. In a
 * sandbox that only pretends to bind threads, the grouping into packages and cores means nothing. */
#ifndef ZAVKL_CPU_H
#define ZAVKL_CPU_H

#include <zavkl/cpuid.h>

ZAVKL_BEGIN_API

enum {
    ZAVKL_CPU_VENDOR_UNKNOWN = 0,
    ZAVKL_CPU_VENDOR_INTEL = 1,
    ZAVKL_CPU_VENDOR_AMD = 2,
    ZAVKL_CPU_VENDOR_TRANSMETA = 3,
    ZAVKL_CPU_VENDOR_SIS = 4,
    ZAVKL_CPU_VENDOR_RISE = 5,
    ZAVKL_CPU_VENDOR_CENTAUR = 6,
    ZAVKL_CPU_VENDOR_NEXGEN = 7,
    ZAVKL_CPU_VENDOR_UMC = 8,
    ZAVKL_CPU_VENDOR_CYRIX = 9,
    ZAVKL_CPU_VENDOR_NSC = 10
};

#define ZAVKL_CPU_EVERY UINT32_MAX

typedef struct zavkl_cpu_cache_t {
    uint32_t type;
    uint32_t level;
    uint32_t size;                                      /* KiB */
    char description[ZAVKL_CPU_CACHE_DESCRIPTION_SIZE]; /* empty for AMD */
    char name[ZAVKL_CPU_CACHE_NAME_SIZE];
    uint32_t sharing; /* Intel: logical processors that share the first such cache; AMD: cores */
    uint32_t same_type;
} zavkl_cpu_cache_t;

typedef struct zavkl_cpu_core_t {
    int32_t nthreads;
    double* frequencies; /* MHz of each thread; 0 where not measured */
} zavkl_cpu_core_t;

typedef struct zavkl_cpu_package_t {
    uint32_t signature, model, family, stepping; /* as the vendor's decoder gives them */
    char brand[ZAVKL_CPU_NAME_SIZE];
    int32_t ncores;
    int32_t nthreads;
    zavkl_cpu_core_t* cores;
    int32_t ncaches;
    zavkl_cpu_cache_t* caches;

    uint32_t fpu, tsc, mmx, mmx_ext, sse, sse2, sse3, ssse3, sse4_1, sse4_2, sse4a, xop, avx;
    uint32_t amd3dnow, amd3dnow_ext, htt;
    uint32_t lm;            /* AMD only */
    uint32_t intel64, ia64; /* Intel only */
} zavkl_cpu_package_t;

/* The caller zeroes it and sets the two requests. */
typedef struct zavkl_cpu_t {
    uint32_t vendor;
    char vendor_name[ZAVKL_CPU_NAME_SIZE];
    char vendor_id[ZAVKL_CPU_NAME_SIZE];
    char name[ZAVKL_CPU_NAME_SIZE]; /* empty for Intel and AMD, the only vendors that get packages */
    int32_t npackages;
    uint32_t ncores;
    uint32_t nlogical;
    zavkl_cpu_package_t* packages;
    uint32_t measure_frequency; /* request: not 0 to measure, which takes 20 ms or more for a processor */
    uint32_t frequency_cpu;     /* request: the logical processor to measure, or ZAVKL_CPU_EVERY */
    double frequency;           /* MHz; the last one in the packages that is not 0 */
    uint32_t sse;
} zavkl_cpu_t;

/* Moves the calling thread over every processor and then restores its affinity, also after a failure. The
 * packages live in the pool. A failure leaves the record filled as far as it got. */
zavkl_error_t* zavkl_cpu_detect(zavkl_cpu_t* record, apr_pool_t* pool);

/* The same for the counts and packages alone, when the vendor is known. Nothing is left in `scratch`. */
zavkl_error_t* zavkl_cpu_intel_topology(zavkl_cpu_t* record, apr_pool_t* pool, apr_pool_t* scratch);
zavkl_error_t* zavkl_cpu_amd_topology(zavkl_cpu_t* record, apr_pool_t* pool, apr_pool_t* scratch);

/* The rate of the time-stamp counter in MHz. */
double zavkl_cpu_freq(void);

/* Sets `sse`: every supported system saves the SSE registers. */
void zavkl_cpu_check_os_sse(zavkl_cpu_t* record);

/* Binds the calling thread, which does not change how the processors are numbered. Fails with
 * ZAVKL_EC_CPU_BIND. */
zavkl_error_t* zavkl_cpu_bind_context_to_logcpu(uint32_t processor);

/* ---- Sets of processors. Every failure is ZAVKL_EC_CPU_AFFINITY. ---- */

typedef struct zavkl_cpu_affinity_t {
    uint32_t nbytes;
    uint8_t* bytes; /* the caller's; processor i is bit i % 8 of byte i / 8 */
} zavkl_cpu_affinity_t;

/* Checks that the process may use exactly `count` processors, and adds them to the mask. */
zavkl_error_t* zavkl_cpu_set_chk_process_affinity_consistency(zavkl_cpu_affinity_t* mask, uint32_t count);

void intel_cpuid_clear_genaffinity_mask(zavkl_cpu_affinity_t* mask);

/* These fail for a processor that the mask has no bit for. */
zavkl_error_t* intel_cpuid_set_genaffinity_bit(zavkl_cpu_affinity_t* mask, int32_t processor);
zavkl_error_t* intel_cpuid_clear_genaffinity_bit(zavkl_cpu_affinity_t* mask, int32_t processor);
zavkl_error_t* cpuid_test_genaffinity_bit(const zavkl_cpu_affinity_t* mask, int32_t processor, uint32_t* bit);

/* 0 when both hold the same processors, else 1. A mask of no bytes equals none. */
int intel_cpuid_cmp_equal_genaffinity(const zavkl_cpu_affinity_t* a, const zavkl_cpu_affinity_t* b);

ZAVKL_END_API

#endif
