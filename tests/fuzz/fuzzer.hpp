// What the fuzzers share. Each defines fuzz(), which gets one input as a file, with the kernel library
// running and a scratch directory as the working directory.
#pragma once

#include <cstdlib>
#include <zavxx/error.hpp>

namespace zav::test {

void fuzz(const char* path);

// For a step that no input may make fail.
inline void must(Error error) {
    if (!error) return;
    error.report();
    std::abort();
}

}  // namespace zav::test
