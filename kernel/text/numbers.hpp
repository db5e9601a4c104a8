// The strict number parsers without their error chains, for callers to whom failing is ordinary.
#pragma once

#include <cstdint>

namespace zav {

enum class Scan { kNumber, kMalformed, kOutOfRange };

// *value is written for kNumber only.
Scan scan_number(const char* text, int32_t* value);
Scan scan_number(const char* text, int64_t* value);
Scan scan_number(const char* text, double* value);

}  // namespace zav
