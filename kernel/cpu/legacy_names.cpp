#include "kernel/cpu/legacy_names.hpp"

#include "kernel/cpu/leaves.hpp"

namespace zav::cpu {
namespace {

const char* intel_name_by_index(uint32_t index, uint32_t signature) {
    // A few indices were given a new meaning at these signatures.
    constexpr uint32_t kTualatin = 0x6B1;
    constexpr uint32_t kLateWillamette = 0xF13;
    const bool early = signature < kLateWillamette;
    switch (index) {
        case 1:
        case 10:
        case 20: return "Intel(R) Celeron(R) processor";
        case 2:
        case 4: return "Intel(R) Pentium(R) III processor";
        case 3:
            return signature == kTualatin ? "Intel(R) Celeron(R) processor"
                                          : "Intel(R) Pentium(R) III Xeon(TM) processor";
        case 6: return "Mobile Intel(R) Pentium(R) III Processor-M";
        case 7:
        case 15:
        case 19:
        case 23: return "Mobile Intel(R) Celeron(R) processor";
        case 8: return early ? "Intel(R) Pentium(R) 4 processor" : "Intel(R) Genuine processor";
        case 9: return "Intel(R) Pentium(R) 4 processor";
        case 11: return early ? "Intel(R) Xeon(TM) processor MP" : "Intel(R) Xeon(TM) processor";
        case 12: return "Intel(R) Xeon(TM) Processor MP";
        case 14: return early ? "Intel(R) Xeon(TM) processor" : "Mobile Intel(R) Pentium(R) 4 Processor-M";
        case 17:
        case 21: return "Mobile Genuine Intel(R) processor";
        case 18: return "Intel(R) Celeron(R) M processor";
        case 22: return "Intel(R) Pentium(R) M processor";
        default: return nullptr;
    }
}

constexpr uint32_t kAnyModel = UINT32_MAX;

// The first row that matches holds.
constexpr struct {
    uint32_t family;
    uint32_t model;
    const char* name;
} kIntelModels[] = {
    {4, 0, "Intel486(TM) DX processor"},
    {4, 1, "Intel486(TM) DX processor"},
    {4, 2, "Intel486(TM) SX processor"},
    {4, 3, "IntelDX2(TM) processor"},
    {4, 5, "IntelSX2(TM) processor"},
    {4, 7, "IntelDX2WB processor"},
    {4, 8, "IntelDX4(TM) processor"},
    {4, kAnyModel, "Intel486(TM) processor"},
    {5, 3, "Intel Pentium(R) OverDrive processor"},
    {5, 4, "Intel Pentium(R) processor with MMX(TM) technology"},
    {5, kAnyModel, "Intel Pentium(R) processor"},
    {6, 1, "Intel Pentium(R) Pro processor"},
    {6, 3, "Intel Pentium(R) II processor"},
    {6, 6, "Intel Celeron processor"},
    {6, 9, "Intel Pentium(R) M processor"},
    {6, 10, "Intel Pentium(R) III Xeon processor"},
    {6, 11, "Intel Pentium(R) III processor"},
    {6, 13, "Intel Pentium(R) M processor"},
};

// The number in a name is factor * (the brand id's own number) + offset.
constexpr struct {
    uint32_t first_index;
    uint32_t last_index;
    const char* format;
    uint32_t factor;
    uint32_t offset;
} kAmdModels[] = {
    {4, 4, "AMD Athlon(tm) 64 Processor %d00+", 1, 22},
    {5, 5, "AMD Athlon(tm) 64 X2 Dual Core Processor %d00+", 1, 22},
    {8, 9, "Mobile AMD Athlon(tm) 64 Processor %d00+", 1, 22},
    {10, 10, "AMD Turion(tm) 64 Mobile Technology ML-%d", 1, 22},
    {11, 11, "AMD Turion(tm) 64 Mobile Technology MT-%d", 1, 22},
    {12, 13, "AMD Opteron(tm) Processor 1%d", 2, 38},
    {14, 15, "AMD Opteron(tm) Processor 1%d HE", 2, 38},
    {16, 17, "AMD Opteron(tm) Processor 2%d", 2, 38},
    {18, 19, "AMD Opteron(tm) Processor 2%d HE", 2, 38},
    {20, 21, "AMD Opteron(tm) Processor 8%d", 2, 38},
    {22, 23, "AMD Opteron(tm) Processor 8%d HE", 2, 38},
    {24, 24, "AMD Athlon(tm) 64 Processor %d00+", 1, 9},
    {29, 30, "Mobile AMD Athlon(tm) XP-M Processor %d00+", 1, 22},
    {32, 32, "AMD Athlon(tm) XP Processor %d00+", 1, 22},
    {33, 33, "Mobile AMD Sempron(tm) Processor %d00+", 1, 24},
    {34, 34, "AMD Sempron(tm) Processor %d00+", 1, 24},
    {35, 35, "Mobile AMD Sempron(tm) Processor %d00+", 1, 24},
    {36, 36, "AMD Athlon(tm) 64 FX-%d Processor", 1, 24},
    {38, 38, "AMD Sempron(tm) Processor %d00+", 1, 24},
    {41, 41, "Dual Core AMD Opteron(tm) Processor 1%d SE", 5, 45},
    {42, 42, "Dual Core AMD Opteron(tm) Processor 2%d SE", 5, 45},
    {43, 43, "Dual Core AMD Opteron(tm) Processor 8%d SE", 5, 45},
    {44, 45, "Dual Core AMD Opteron(tm) Processor 1%d", 5, 45},
    {46, 46, "Dual Core AMD Opteron(tm) Processor 1%d HE", 5, 45},
    {47, 47, "Dual Core AMD Opteron(tm) Processor 1%d", 5, 45},
    {48, 49, "Dual Core AMD Opteron(tm) Processor 2%d", 5, 45},
    {50, 50, "Dual Core AMD Opteron(tm) Processor 2%d HE", 5, 45},
    {51, 51, "Dual Core AMD Opteron(tm) Processor 2%d", 5, 45},
    {52, 53, "Dual Core AMD Opteron(tm) Processor 8%d", 5, 45},
    {54, 54, "Dual Core AMD Opteron(tm) Processor 8%d HE", 5, 45},
    {55, 55, "Dual Core AMD Opteron(tm) Processor 8%d", 5, 45},
    {56, 56, "Dual Core AMD Opteron(tm) Processor 1%d", 5, 45},
    {57, 57, "Dual Core AMD Opteron(tm) Processor 2%d", 5, 45},
    {58, 58, "Dual Core AMD Opteron(tm) Processor 8%d", 5, 45},
};

}  // namespace

void name_legacy(zavkl_cpu_intel_t& record) {
    const uint32_t family = bits(record.signature, 8, 11);
    const uint32_t model = bits(record.signature, 4, 7);
    for (const auto& row : kIntelModels)
        if (row.family == family && (row.model == model || row.model == kAnyModel))
            return set_text(record.brand, row.name);
    if (const char* name = intel_name_by_index(record.brand_index, record.signature))
        set_text(record.brand, name);
}

// The 8-bit id wins over the 12-bit one. Its three index bits stand for every fourth row.
void name_legacy(zavkl_cpu_amd_t& record, uint32_t extended_brand_id) {
    const uint32_t index =
        record.brand_id ? bits(record.brand_id, 5, 7) << 2 : bits(extended_brand_id, 6, 11);
    const uint32_t number = record.brand_id ? bits(record.brand_id, 0, 4) : bits(extended_brand_id, 0, 5);
    for (const auto& row : kAmdModels)
        if (row.first_index <= index && index <= row.last_index)
            zavkl_str_snprintf(record.brand, sizeof record.brand, row.format,
                               row.factor * number + row.offset);
}

}  // namespace zav::cpu
