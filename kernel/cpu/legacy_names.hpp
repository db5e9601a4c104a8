// Names for the processors that are too old to have a brand string.
#pragma once

#include <zavkl/cpuid.h>

namespace zav::cpu {

// Both leave the brand alone when they know no name.
void name_legacy(zavkl_cpu_intel_t& record);
void name_legacy(zavkl_cpu_amd_t& record, uint32_t extended_brand_id);

}  // namespace zav::cpu
