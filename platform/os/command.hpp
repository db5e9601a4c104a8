// Running a command through the system's command interpreter.
#pragma once

#include <optional>

namespace zav::os {

// Waits for the command, which shares the process's standard streams, and returns its exit code: as in a
// shell, 128 plus the signal's number if a signal ended it. Nothing when it could not be started.
std::optional<int> run_command(const char* command);

}  // namespace zav::os
