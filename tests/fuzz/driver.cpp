// Feeds a fuzzer: from AFL++ when built with its compiler, otherwise with the files named as arguments.
#include <sys/wait.h>
#include <unistd.h>
#include <zavkl/library.h>

#include <cstdio>
#include <filesystem>

#include "tests/fuzz/fuzzer.hpp"

namespace {

void run(const std::filesystem::path& input) {
    if (zavkl_initialize() != 0) std::abort();
    zav::test::fuzz(input.c_str());
    zavkl_terminate();
}

// In a process of its own, because a fuzzer ends the process to stop an input that runs too long.
[[maybe_unused]] bool survives(const std::filesystem::path& input) {
    const pid_t child = fork();
    if (child == 0) {
        run(input);
        std::exit(EXIT_SUCCESS);
    }
    int status = -1;
    waitpid(child, &status, 0);
    if (status != 0) std::fprintf(stderr, "%s failed\n", input.c_str());
    return status == 0;
}

}  // namespace

// The arguments are the scratch directory and the inputs, with absolute paths.
int main(int argc, char** argv) {
    if (argc < 3 || chdir(argv[1]) != 0) return EXIT_FAILURE;
#ifdef __AFL_HAVE_MANUAL_CONTROL
    while (__AFL_LOOP(1000)) run(argv[2]);
    return EXIT_SUCCESS;
#else
    int failures = 0;
    for (int i = 2; i < argc; ++i) failures += !survives(argv[i]);
    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
#endif
}
