#include "platform/os/system.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdio>

namespace zav::os {
namespace {

std::string read_os_release() {
    std::string text;
    FILE* file = std::fopen("/etc/os-release", "re");
    if (!file) file = std::fopen("/usr/lib/os-release", "re");
    if (!file) return text;
    for (int c; (c = std::getc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

// Values are quoted and escaped as for the shell.
std::string unquote(std::string_view value) {
    const bool literal = value.starts_with('\'');
    if (value.size() >= 2 && (literal || value.starts_with('"')) && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        if (!literal && value[i] == '\\' && i + 1 < value.size()) ++i;
        text += value[i];
    }
    return text;
}

std::string assigned_value(std::string_view text, std::string_view assignment) {
    while (!text.empty()) {
        const std::string_view line = text.substr(0, text.find('\n'));
        if (line.starts_with(assignment)) return unquote(line.substr(assignment.size()));
        text.remove_prefix(std::min(line.size() + 1, text.size()));
    }
    return {};
}

}  // namespace

std::string distribution_name(std::string_view os_release) {
    const std::string name = assigned_value(os_release, "PRETTY_NAME=");
    return name.empty() ? assigned_value(os_release, "NAME=") : name;
}

std::string system_name() {
    utsname kernel{};
    uname(&kernel);
    std::string name = distribution_name(read_os_release());
    if (name.empty()) name = kernel.sysname;
    const bool wide = sizeof(void*) == sizeof(uint64_t) || std::string_view(kernel.machine).ends_with("64");
    return name + (wide ? ", 64-bit (" : ", 32-bit (") + kernel.sysname + ' ' + kernel.release + ')';
}

uint64_t physical_memory_bytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    return pages < 0 ? 0 : static_cast<uint64_t>(pages) * sysconf(_SC_PAGESIZE);
}

uint32_t process_id() {
    return getpid();
}

// A handler that does nothing, because an ignored signal would stay ignored across exec.
void survive_broken_pipes() {
    struct sigaction action = {};
    action.sa_handler = [](int) {};
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace zav::os
