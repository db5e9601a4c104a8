#include "platform/os/windows_name.hpp"

#include <iterator>

namespace zav::os {
namespace {

using enum WindowsVersion::Architecture;
using enum WindowsVersion::Suite;

constexpr struct {
    uint32_t product;
    const char* text;
} kEditions[] = {
    {1, " Ultimate"},
    {2, " Home Basic"},
    {3, " Home Premium"},
    {4, " Enterprise"},
    {5, " Home Basic N"},
    {6, " Business"},
    {7, " Standard Server"},
    {8, " Datacenter Server"},
    {9, " Small Business Server"},
    {10, " Enterprise Server"},
    {11, " Starter"},
    {12, " Datacenter Server"},
    {13, " Standard Server Core"},
    {14, " Enterprise Server Core"},
    {15, " Enterprise Server IA-64"},
    {16, " Business N"},
    {17, " Web Server"},
    {18, " Cluster Server"},
    {19, " Home Server"},
    {20, " Storage Express Server"},
    {21, " Storage Standard Server"},
    {22, " Storage Workgroup Server"},
    {23, " Storage Enterprise Server"},
    {24, " Server for Small Business"},
    {25, " Small Business Server Premium"},
    {26, " Home Premium N"},
    {27, " Enterprise N"},
    {28, " Ultimate N"},
    {29, " Web Server Core"},
    {30, " Medium Business Server Management"},
    {31, " Medium Business Server Security"},
    {32, " Medium Business Server Messaging"},
    {33, " Server Foundation"},
    {34, " Home Premium Server"},
    {35, " Server for Small Business V"},
    {36, " Standard Server V"},
    {37, " Datacenter Server V"},
    {38, " Enterprise Server V"},
    {39, " Datacenter Server Core V"},
    {40, " Standard Server Core V"},
    {41, " Enterprise Server Core V"},
    {42, " Hyper-V Server"},
    {43, " Storage Express Server Core"},
    {44, " Storage Standard Server Core"},
    {45, " Storage Workgroup Server Core"},
    {46, " Storage Enterprise Server Core"},
    {47, " Starter N"},
    {48, " Professional"},
    {49, " Professional N"},
    {50, " SB Server Essentials"},
    {51, " Server for SB Solutions"},
    {52, " Standard Server Solutions"},
    {53, " Standard Server Solutions Core"},
    {54, " SB Solution Server EM"},
    {55, " Server for SB Solutions EM"},
    {56, " MultiPoint Server"},
    {57, " MultiPoint Server Core"},
    {121, " Education"},
    {122, " Education N"},
};

const char* edition(uint32_t product) {
    for (const auto& known : kEditions)
        if (known.product == product) return known.text;
    return "";
}

const char* name_9x(uint32_t minor) {
    switch (minor) {
        case 0: return "Windows 95.";
        case 10: return "Windows 98.";
        case 90: return "Windows Me.";
        default: return "";
    }
}

const char* edition_2000(const WindowsVersion& version) {
    if (version.workstation) return " Professional";
    if (version.suites & kDatacenter) return " Datacenter Server";
    return version.suites & kEnterprise ? " Advanced Server" : " Server";
}

const char* name_2003(const WindowsVersion& version) {
    if (version.server_r2) return "Windows Server 2003 R2";
    if (version.suites == kStorageServer) return "Windows Storage Server 2003";
    if (version.workstation && version.architecture == kX64) return "Windows XP Professional x64 Edition";
    return "Windows Server 2003";
}

const char* edition_2003(const WindowsVersion& version) {
    if (version.workstation) return "";
    const bool datacenter = version.suites & kDatacenter;
    const bool enterprise = version.suites & kEnterprise;
    if (version.architecture == kItanium) {
        if (datacenter) return " Datacenter Edition for Itanium-based Systems";
        return enterprise ? " Enterprise Edition for Itanium-based Systems" : "";
    }
    if (version.architecture == kX64) {
        if (datacenter) return " Datacenter x64 Edition";
        return enterprise ? " Enterprise x64 Edition" : " Standard x64 Edition";
    }
    if (version.suites & kComputeServer) return " Compute Cluster Edition";
    if (datacenter) return " Datacenter Edition";
    if (enterprise) return " Enterprise Edition";
    return version.suites & kBlade ? " Web Edition" : " Standard Edition";
}

std::string name_nt5(const WindowsVersion& version) {
    switch (version.minor) {
        case 0: return std::string("Windows 2000") + edition_2000(version);
        case 1:
            return std::string("Windows XP") +
                   (version.suites & kPersonal ? " Home Edition" : " Professional");
        case 2: return std::string(name_2003(version)) + edition_2003(version);
        default: return "";
    }
}

const char* name_nt6(const WindowsVersion& version) {
    static constexpr struct {
        const char* workstation;
        const char* server;
    } kByMinor[] = {
        {"Windows Vista", "Windows Server 2008"},
        {"Windows 7", "Windows Server 2008 R2"},
        {"Windows 8", "Windows Server 2012"},
        {"Windows 8.1", "Windows Server 2012 R2"},
    };
    if (version.minor >= std::size(kByMinor)) return "";
    return version.workstation ? kByMinor[version.minor].workstation : kByMinor[version.minor].server;
}

const char* name_nt10(const WindowsVersion& version) {
    constexpr uint32_t kFirstBuildOf11 = 22000;
    constexpr uint32_t kFirstBuildOf2019 = 17623;
    constexpr uint32_t kFirstBuildOf2022 = 19551;
    if (version.workstation) return version.build >= kFirstBuildOf11 ? "Windows 11" : "Windows 10";
    if (version.build >= kFirstBuildOf2022) return "Windows Server 2022";
    return version.build >= kFirstBuildOf2019 ? "Windows Server 2019" : "Windows Server 2016";
}

std::string name_nt(const WindowsVersion& version) {
    if (version.major == 3) return "Windows NT 3.51";
    if (version.major == 4) return "Windows NT 4.0";
    if (version.major == 5) return name_nt5(version);
    if (version.major == 6) return name_nt6(version);
    if (version.major == 10 && version.minor == 0) return name_nt10(version);
    return "Windows " + std::to_string(version.major) + '.' + std::to_string(version.minor);
}

const char* word_size(uint16_t architecture) {
    if (architecture == kX64) return ", 64-bit";
    return architecture == kX86 ? ", 32-bit" : "";
}

}  // namespace

std::string windows_name(const std::optional<WindowsVersion>& version) {
    if (!version) return "Unknown MS Windows-compatible OS";
    switch (version->platform) {
        case WindowsVersion::kWin32s: return "Windows 3.1/3.11.";
        case WindowsVersion::kWindows9x: return name_9x(version->minor);
        case WindowsVersion::kNt:
            return name_nt(*version) + edition(version->product) + word_size(version->architecture) +
                   " (build " + std::to_string(version->build) + ')';
        default: return "";
    }
}

}  // namespace zav::os
