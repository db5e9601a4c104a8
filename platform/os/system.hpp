// What the operating system says about itself, the machine and this process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zav::os {

// The distribution, the word size and the kernel's release.
std::string system_name();

// The PRETTY_NAME, or else the NAME, in the text of an os-release file; empty when it has neither.
std::string distribution_name(std::string_view os_release);

uint64_t physical_memory_bytes();
uint32_t process_id();

// From now on, writing to a pipe that nobody reads is an error and no longer ends the process. The programs
// that it starts are not affected.
void survive_broken_pipes();

}  // namespace zav::os
