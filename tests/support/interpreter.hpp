// For the GoogleTest programs that need libzav-1 running. It is started once, so the globals that one test
// defines are still there in the next.
#pragma once

#include <zav/types.h>

#include <functional>

#include "tests/support/support.hpp"

namespace zav::test {

// Clears the exit status and the flags that tests set, when each test ends.
class InterpreterTest : public testing::Test {
protected:
    ~InterpreterTest() override;
};

// Runs the text in a session of its own, and returns what that printed.
std::string run_script(std::string_view source);

// The same without evaluating: each line's tree is handed to `inspect` instead.
std::string parse(std::string_view source, std::function<void(zav_ast_t*, zav_parser_t*)> inspect = {});

}  // namespace zav::test
