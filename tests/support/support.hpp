// What the GoogleTest programs share.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <zavxx/owners.hpp>

namespace zav::test {

// Clears the chain and returns its printed lines, each ended by "\n"; "" for success.
std::string printed(zavkl_error_t* chain);

// Clears the chain and returns its head's code; -1 for success.
int32_t code_of(zavkl_error_t* chain);

Pool new_pool();

// An empty directory that is removed with all it holds.
class ScratchDirectory {
public:
    ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ~ScratchDirectory();

    std::string path(std::string_view name = "") const;
    std::string read(std::string_view name) const;

    // Creates the file and the directories above it, and returns its path.
    std::string write(std::string_view name, std::string_view content) const;

private:
    std::filesystem::path root_;
};

}  // namespace zav::test

#define ASSERT_OK(expression) ASSERT_EQ(::zav::test::printed(expression), "")
#define EXPECT_OK(expression) EXPECT_EQ(::zav::test::printed(expression), "")
