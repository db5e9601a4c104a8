// The files that the process's code comes from.
#pragma once

#include <string>

namespace zav::os {

inline constexpr const char* kSharedLibraryExtension = "so";

// The absolute path of the running program, without symbolic links; empty if it cannot be found out.
std::string executable_path();

// Keeps the shared library that holds the address in memory, even once everybody has unloaded it.
void keep_mapped(const void* address);

}  // namespace zav::os
