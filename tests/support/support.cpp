/*
 * Turns error chains into plain values that tests can compare, provides pools and scratch
 * directories, and runs the test program between the start and the end of the kernel library.
 */
#include "tests/support/support.hpp"

#include <zavkl/library.h>

#include <fstream>
#include <sstream>

namespace zav::test {

std::string printed(zavkl_error_t* chain) {
    std::string text;
    const auto append = [](const char* line, void* to) {
        static_cast<std::string*>(to)->append(line).append("\n");
    };
    // For success no line is appended and the text stays empty, which is what ASSERT_OK and
    // EXPECT_OK compare with.
    zavkl_error_clear(zavkl_error_handle(chain, append, &text));
    return text;
}

int32_t code_of(zavkl_error_t* chain) {
    // Read before the chain is cleared.
    const int32_t code = chain ? chain->code : -1;
    zavkl_error_clear(chain);
    return code;
}

Pool new_pool() {
    return std::move(create_pool(zavkl_pool).value());
}

ScratchDirectory::ScratchDirectory() {
    std::string name = std::filesystem::temp_directory_path() / "zav-test-XXXXXX";
    // mkdtemp() replaces the six X in place, so it needs a buffer it can write to.
    if (!mkdtemp(name.data())) std::abort();
    root_ = name;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // The overload with an error code does not throw when removal fails, as suits a destructor.
    std::filesystem::remove_all(root_, ignored);
}

std::string ScratchDirectory::path(std::string_view name) const {
    // Joining an empty name would add a slash at the end.
    return name.empty() ? root_ : root_ / name;
}

std::string ScratchDirectory::read(std::string_view name) const {
    std::ostringstream content;
    // A file that cannot be opened reads as "".
    content << std::ifstream(root_ / name, std::ios::binary).rdbuf();
    return content.str();
}

std::string ScratchDirectory::write(std::string_view name, std::string_view content) const {
    std::filesystem::create_directories((root_ / name).parent_path());
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the path is returned.
    std::ofstream(root_ / name, std::ios::binary) << content;
    return path(name);
}

}  // namespace zav::test

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    // Must come before the tests, since new_pool() makes its pools below zavkl_pool.
    if (zavkl_initialize() != 0) return 1;
    const int status = RUN_ALL_TESTS();
    zavkl_terminate();
    return status;
}
