/* What one logical processor says about itself through CPUID.
 *
 * A decoder describes the processor that it runs on, so bind the thread first (see zavkl/cpu.h). The caller
 * zeroes the record. A feature flag is 1 when the feature is there, and cache sizes are in KiB. */
#ifndef ZAVKL_CPUID_H
#define ZAVKL_CPUID_H

#include <zavkl/error.h>

ZAVKL_BEGIN_API

enum {
    ZAVKL_CPU_NAME_SIZE = 80,
    ZAVKL_CPU_CACHE_NAME_SIZE = 64,
    ZAVKL_CPU_CACHE_DESCRIPTION_SIZE = 256,
    ZAVKL_CPU_MAX_CACHES = 16
};

enum {
    ZAVKL_CPU_CACHE_OTHER = 0,
    ZAVKL_CPU_CACHE_DATA = 1,
    ZAVKL_CPU_CACHE_INSTRUCTION = 2,
    ZAVKL_CPU_CACHE_UNIFIED = 3
};

typedef struct zavkl_cpu_intel_cache_t {
    char description[ZAVKL_CPU_CACHE_DESCRIPTION_SIZE];
    char name[ZAVKL_CPU_CACHE_NAME_SIZE];
    uint32_t level;
    uint32_t type;
    uint32_t size;
    uint32_t same_type; /* this entry and the later ones of its type */
} zavkl_cpu_intel_cache_t;

typedef struct zavkl_cpu_intel_t {
    char brand[ZAVKL_CPU_NAME_SIZE];
    uint32_t model, family; /* with their extended fields */
    uint32_t stepping, signature, ext_model, ext_family;
    uint32_t initial_apic_id, brand_index, processor_type;
    uint32_t apic_id;          /* the x2APIC id where there is one */
    uint32_t logical_count;    /* addressable logical processors of a package */
    double frequency;          /* MHz; 0 unless the detection measured it */
    uint32_t cpuid_restricted; /* the firmware hides the higher basic leaves */

    /* mmx_ext, sse4a, xop and amd3dnow are AMD's and stay 0. */
    uint32_t fpu, tsc, mmx, mmx_ext, sse, sse2, sse3, ssse3, sse4_1, sse4_2, sse4a, xop, avx, amd3dnow;
    uint32_t htt, intel64, ia64;
    uint32_t vme, de, pse, msr, pae, mce, cx8, apic, sep, mtrr, pge, mca, cmov, pat, pse36;
    uint32_t psn, clfsh, ds, acpi, fxsr, ss, tm, pbe, monitor, ds_cpl, eist, tm2, cnxt_id;
    uint32_t has_leaf_b;

    int32_t last_cache; /* -1 for none */

    /* The fields of the APIC id, and its bits below the package and below the core. */
    uint32_t smt_mask, package_mask, core_mask;
    uint32_t core_smt_width, smt_width;

    /* The bits of the APIC id in which the processors that share a cache differ. */
    uint32_t cache_share_mask[ZAVKL_CPU_MAX_CACHES];
    uint32_t cache_share_width[ZAVKL_CPU_MAX_CACHES];
    zavkl_cpu_intel_cache_t caches[ZAVKL_CPU_MAX_CACHES]; /* further caches are left out */
} zavkl_cpu_intel_t;

typedef struct zavkl_cpu_amd_t {
    char brand[ZAVKL_CPU_NAME_SIZE];
    uint32_t model, family; /* without their extended fields */
    uint32_t stepping, signature, ext_model, ext_family;
    uint32_t brand_id, processor_type;
    uint32_t physical_address_bits, linear_address_bits;
    uint32_t svm_revision, svm_asids;
    uint32_t max_basic_leaf, max_extended_leaf;
    uint32_t logical_count, initial_apic_id;
    uint32_t core_id_size, nc;
    uint32_t max_cores, cores, threads_per_core;
    uint32_t package_id, core_id;
    uint8_t reserved;
    double frequency; /* MHz; 0 unless the detection measured it */

    uint32_t fpu, tsc, mmx, mmx_ext, sse, sse2, sse3, ssse3, sse4_1, sse4_2, sse4a, xop, avx;
    uint32_t amd3dnow, amd3dnow_ext, htt, lm;
    uint32_t vme, de, pse, msr, pae, mce, cx8, apic, sep, mtrr, pge, mca, cmov, pat, pse36;
    uint32_t ext_edx18, mp, nx, ext_edx21, fxsr;
    uint32_t ts, fid, vid, ttp, tm, stc; /* power management */

    uint32_t physical_address_size, linear_address_size; /* the address bits once more */
    uint32_t l1i_size, l1d_size, l2_size, l3_size;
} zavkl_cpu_amd_t;

/* Fails with ZAVKL_EC_CPU_THREAD_LEVEL or ZAVKL_EC_CPUID_RESTRICTED when the APIC id cannot be split, and
 * leaves the record filled as far as it got. */
zavkl_error_t* zavkl_cpu_intel_func(zavkl_cpu_intel_t* record);

/* Always returns NULL. */
zavkl_error_t* zavkl_cpu_amd_func(zavkl_cpu_amd_t* record);

/* The four registers of one CPUID call. */
void zavkl_cpu_cpuid_comm(uint32_t leaf, uint32_t ignored1, uint32_t subleaf, uint32_t ignored2,
                          uint32_t* eax, uint32_t* ebx, uint32_t* ecx, uint32_t* edx);

/* Always 1. */
uint32_t zavkl_cpu_check_cpuid_flag(void);

/* 1 when that bit, taken modulo 32, is set. */
uint32_t zavkl_cpu_check_flag(uint32_t bit, uint32_t value);

/* The bits from..to, where from <= to <= 31, moved down to bit 0. */
uint32_t get_bits_from_uint32(uint32_t value, uint8_t from, uint8_t to);

uint32_t countBits(uint64_t value);

ZAVKL_END_API

#endif
