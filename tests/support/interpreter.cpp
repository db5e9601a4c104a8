#include "tests/support/interpreter.hpp"

#include <zav/config.h>
#include <zavkl/library.h>

#include "tests/support/libraries.hpp"

namespace zav::test {
namespace {

class Libraries : public testing::Environment {
    void SetUp() override { ASSERT_OK(start_libraries(zavkl_pool)); }
    void TearDown() override { EXPECT_OK(stop_libraries()); }
};

[[maybe_unused]] const testing::Environment* const libraries =
    testing::AddGlobalTestEnvironment(new Libraries);

}  // namespace

InterpreterTest::~InterpreterTest() {
    ZavExitStatus = ZavExitOnError = ZavExitOnExc = ZavPrintLastExprResult = ZavEcho = 0;
}

std::string run_script(std::string_view source) {
    const ScratchDirectory directory;
    EXPECT_OK(run_session(directory.write("script.zav", source).c_str(), directory.path("output").c_str()));
    return directory.read("output");
}

}  // namespace zav::test
