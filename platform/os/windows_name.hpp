// The name of a Windows system, worked out from the record of its version alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zav::os {

struct WindowsVersion {
    enum Platform : uint32_t { kWin32s = 0, kWindows9x = 1, kNt = 2 };
    enum Architecture : uint16_t { kX86 = 0, kItanium = 6, kX64 = 9 };
    enum Suite : uint16_t {
        kEnterprise = 0x0002,
        kDatacenter = 0x0080,
        kPersonal = 0x0200,
        kBlade = 0x0400,
        kStorageServer = 0x2000,
        kComputeServer = 0x4000,
    };

    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    bool workstation = false;
    uint16_t architecture = kX86;
    uint32_t product = 0;  // as GetProductInfo answers; 0 where there is no such function
    uint16_t suites = 0;
    bool server_r2 = false;
    uint32_t platform = kNt;
};

// No record stands for a system that does not tell its version.
std::string windows_name(const std::optional<WindowsVersion>& version);

}  // namespace zav::os
