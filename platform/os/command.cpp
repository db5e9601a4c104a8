// Commands, through the C library's system().
#include "platform/os/command.hpp"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

namespace zav::os {

std::optional<int> run_command(const char* command) {
    constexpr int kSignalBase = 128;
    // Output still in our buffer would otherwise appear after the command's own.
    std::fflush(stdout);
    const int status = std::system(command);
    if (status == -1) return std::nullopt;
    // A command killed by signal 9 gives 137.
    return WIFSIGNALED(status) ? kSignalBase + WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace zav::os
