// Programs and shared libraries on Linux.
#include "platform/os/binary.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace zav::os {

std::string executable_path() {
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, length) : std::string();
}

void keep_mapped(const void* address) {
    Dl_info library;
    if (!dladdr(address, &library)) return;
    // RTLD_NOLOAD finds only a library already loaded. dlclose gives back the reference taken
    // here, while the RTLD_NODELETE mark stays.
    if (void* handle = dlopen(library.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
}

}  // namespace zav::os
