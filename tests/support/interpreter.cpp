/*
 * Keeps libzav-1 running for a whole test program and feeds it script text. The source goes
 * through a file in a scratch directory to run_session(), and the output file is read back before
 * the directory vanishes. Parsing takes the same path, with a hook that intercepts each tree
 * before it is evaluated.
 */
#include "tests/support/interpreter.hpp"

#include <zav/config.h>
#include <zav/hooks.h>
#include <zav/parser.h>
#include <zavkl/library.h>

#include "tests/support/libraries.hpp"

namespace zav::test {
namespace {

class Libraries : public testing::Environment {
    void SetUp() override { ASSERT_OK(start_libraries(zavkl_pool)); }
    void TearDown() override { EXPECT_OK(stop_libraries()); }
};

// Registered before main() begins, but SetUp runs inside RUN_ALL_TESTS(), when zavkl_pool exists.
// GoogleTest owns and deletes the object.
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

std::string parse(std::string_view source, std::function<void(zav_ast_t*, zav_parser_t*)> inspect) {
    // Static because the hook is a lambda without captures and could not reach a local variable.
    static decltype(inspect) current;
    current = std::move(inspect);
    EXPECT_OK(zav_parse_hook_pre_traverse(
        [](zav_ast_t* root, zav_parser_t* parser, apr_pool_t*) {
            if (current) current(root, parser);
            // With no root there is nothing left to evaluate.
            parser->root = nullptr;
        },
        nullptr, nullptr, 0));
    std::string output = run_script(source);
    // A hook left in place would keep later scripts from being evaluated.
    zav_parse_unhookall_pre_traverse();
    return output;
}

}  // namespace zav::test
