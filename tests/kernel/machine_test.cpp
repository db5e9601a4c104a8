/*
 * Checks what the library says about the host and how it words the names of operating systems. The
 * first test compares live answers with /proc and uname, so it needs a Linux host. The other two
 * feed fixed os-release texts and version records to the naming functions and do not depend on the
 * machine.
 */
#include <sys/utsname.h>
#include <zavkl/machine.h>

#include <fstream>

#include "platform/os/system.hpp"
#include "platform/os/windows_name.hpp"
#include "tests/support/support.hpp"

namespace zav::test {
namespace {

using namespace testing;

TEST(Machine, DescribesThisSystem) {
    EXPECT_EQ(zavkl_mach_os(), 4 | 8);
    EXPECT_EQ(std::to_string(zavkl_getpid()), std::filesystem::read_symlink("/proc/self"));

    // A container's /proc/meminfo may show less than is installed.
    std::string label;
    // Reading by words skips the label and leaves the total in KiB. The answer is expected in MiB:
    // at least kib / 1024, and below kib, which a result in KiB or bytes would break.
    double kib = 0;
    std::ifstream("/proc/meminfo") >> label >> kib;
    EXPECT_THAT(zavkl_mach_physmem(), AllOf(Ge(kib / 1024), Lt(kib)));

    utsname kernel{};
    uname(&kernel);
    char name[256], cut[16];
    EXPECT_THAT(zavkl_mach_os_name(name, sizeof name),
                EndsWith(std::string("-bit (Linux ") + kernel.release + ")"));
    // Fifteen characters and the terminator fill cut, so a short buffer gets a shortened name, not
    // a failure.
    EXPECT_EQ(zavkl_mach_os_name(cut, sizeof cut), std::string(name, 15));
    EXPECT_EQ(zavkl_mach_os_name(nullptr, 0), nullptr);
}

TEST(Machine, ReadsOsRelease) {
    // PRETTY_NAME wins over NAME although it comes later, and its escaped quotes lose their
    // backslashes.
    EXPECT_EQ(os::distribution_name("NAME=A\nPRETTY_NAME=\"B \\\"1\\\"\"\n"), "B \"1\"");
    // Neither CODENAME nor the commented line counts as NAME, and single quotes keep the
    // backslash.
    EXPECT_EQ(os::distribution_name("CODENAME=x\n#NAME=y\nNAME='A\\B'"), "A\\B");
    EXPECT_EQ(os::distribution_name(""), "");
}

TEST(Machine, NamesWindowsVersions) {
    // The neighbouring builds 19550 and 19551 pin the border between Server 2019 and 2022. Fields
    // left out of a row take their defaults.
    const std::pair<os::WindowsVersion, const char*> cases[] = {
        {{10, 0, 19045, true, 9, 48}, "Windows 10 Professional, 64-bit (build 19045)"},
        {{10, 0, 22000, true, 12, 122}, "Windows 11 Education N (build 22000)"},
        {{10, 0, 17622, false, 9, 58}, "Windows Server 2016, 64-bit (build 17622)"},
        {{10, 0, 19550, false, 9, 7}, "Windows Server 2019 Standard Server, 64-bit (build 19550)"},
        {{10, 0, 19551, false, 9}, "Windows Server 2022, 64-bit (build 19551)"},
        {{10, 1, 1, true, 0}, "Windows 10.1, 32-bit (build 1)"},
        {{6, 1, 7601, false, 9}, "Windows Server 2008 R2, 64-bit (build 7601)"},
        {{6, 4, 9841, true, 9, 1}, " Ultimate, 64-bit (build 9841)"},
        {{5, 0, 2195, false, 0, 0, 0x2}, "Windows 2000 Advanced Server, 32-bit (build 2195)"},
        {{5, 1, 2600, true, 0, 0, 0x200}, "Windows XP Home Edition, 32-bit (build 2600)"},
        {{5, 2, 3790, true, 9}, "Windows XP Professional x64 Edition, 64-bit (build 3790)"},
        {{5, 2, 3790, false, 0, 0, 0x2000},
         "Windows Storage Server 2003 Standard Edition, 32-bit (build 3790)"},
        {{5, 2, 3790, false, 6, 0, 0x82, true},
         "Windows Server 2003 R2 Datacenter Edition for Itanium-based Systems (build 3790)"},
        {{.minor = 90, .platform = 1}, "Windows Me."},
        {{.platform = 0}, "Windows 3.1/3.11."},
        {{.platform = 3}, ""},
    };
    for (const auto& [version, name] : cases) EXPECT_EQ(os::windows_name(version), name);
    EXPECT_EQ(os::windows_name(std::nullopt), "Unknown MS Windows-compatible OS");
}

}  // namespace
}  // namespace zav::test
