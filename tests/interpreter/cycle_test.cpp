// The cycle of a top-level line: results, what ends the loop, hooks, and finding objects by path.
#include <zav/ast.h>
#include <zav/config.h>
#include <zav/hooks.h>
#include <zav/object.h>
#include <zav/parser.h>
#include <zav/session.h>
#include <zav/special.h>
#include <zavkl/dllist.h>

#include "tests/support/interpreter.hpp"

namespace zav::test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

using Cycle = InterpreterTest;

// A line answers with the value of its last statement, so "1; 2" shows just 2, and the blank lines
// show nothing. Neither a modifier whose condition fails nor a call of print adds a "=>" line.
// Several returned values are joined by commas without spaces.
TEST_F(Cycle, PrintsTheResultsOfEachLine) {
    ZavPrintLastExprResult = 1;
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"x = 2 + 3\n\n1; 2", "=> 5\n=> 2\n"},
        {"1 if false\nprint(7)\n", "7\n"},
        {"{ ||: return 1, \"a\", nil }()\n", "=> 1,\"a\",nil\n"},
    };
    for (const auto& [source, output] : cases) EXPECT_EQ(run_script(source), output) << source;

    // An exception ends its own line, and the next one still runs and shows 4. The text between is
    // left open by the matchers.
    EXPECT_THAT(run_script("raise(\"up\")\n4\n"),
                AllOf(StartsWith("RuntimeError: up"), EndsWith("\n\n=> 4\n")));
    // The parser recovers inside the line: after the error is reported, the value 3 is still
    // shown.
    EXPECT_THAT(run_script("x = = 3\n"), EndsWith("unexpected '='\n\n=> 3\n"));
}

TEST_F(Cycle, DeletesEachResultOnceItIsShown) {
    run_script(R"(
        class Shown
            method inspect()
                "shown"
            end
            method fini()
                print("gone")
            end
        end
        class Broken
            method inspect()
                raise("broken")
            end
        end)");
    ZavPrintLastExprResult = 1;
    // The order of the output is the point: inspect writes "shown", then fini prints "gone" with
    // its newline, and then ",2" follows. So the first result is gone before the second is
    // written.
    EXPECT_EQ(run_script("{ ||: return Shown.new(), 2 }()\n"), "=> showngone\n,2\n");
    // When inspect raises, the error takes the place of that result, and the next one starts
    // afresh with "=> " instead of a comma.
    EXPECT_THAT(run_script("{ ||: return Broken.new(), 2 }()\n"),
                AllOf(StartsWith("RuntimeError: broken"), EndsWith("\n=> 2\n")));
}

TEST_F(Cycle, StopsOnlyForWhatTheFlagsName) {
    struct Case {
        std::string line;
        bool is_exception;
    };
    // The first five lines fail in the scanner or the parser, the last one while it runs. The line
    // with a NUL is given its length of 19, since a plain C string would end at the NUL.
    const Case cases[] = {
        {"1 +", false},
        {"print(!\"ran\" + \"!\")", false},
        {"'open", false},
        {std::string(10001, '['), false},
        {std::string("print(\"ran\"\0 + \"!\")", 19), false},
        {"1 / 0", true},
    };
    for (const auto& [line, is_exception] : cases) {
        for (const bool on_exception : {false, true}) {
            // Just one of the two flags is set in a round. With ZavExitOnExc set, "1 / 0" ends the
            // loop with status 1 and the other lines let 42 be printed; in the other round it is
            // the reverse.
            ZavExitOnExc = on_exception;
            ZavExitOnError = !on_exception;
            ZavExitStatus = 0;
            const std::string output = run_script(line + "\nprint(6 * 7)\n");
            const bool stops = is_exception == on_exception;
            EXPECT_EQ(ZavExitStatus, stops) << line;
            EXPECT_EQ(output.ends_with("42\n"), !stops) << line;
            // A bad character does not spoil the rest of its line: if the loop goes on, both print
            // lines still write "ran!".
            EXPECT_EQ(output.find("ran!") != output.npos, !stops && line.starts_with("print")) << line;
        }
    }

    ZavExitOnError = 1;
    ZavExitStatus = 0;
    // There is no newline and no further line here, so the status has to be set for an error found
    // at the end of the input too.
    run_script("\"open");
    EXPECT_EQ(ZavExitStatus, 1);
}

TEST_F(Cycle, FindsObjectsByPath) {
    run_script("package Outer\n@Inner = Object\nend\n");
    zavkl_obj_t* outer = nullptr;
    zavkl_obj_t* found = nullptr;
    ASSERT_OK(zav_parse_get_obj_from_path("::Outer", nullptr, &outer));
    // A path without leading colons is looked up in the scope given. Inner is just another name
    // for Object, so the same pointer must come back.
    ASSERT_OK(zav_parse_get_obj_from_path("Inner", outer, &found));
    EXPECT_EQ(found, ZavObjectClass);
    // The result pointer may be null when the caller merely asks whether the path exists.
    EXPECT_OK(zav_parse_get_obj_from_path("::Outer::Inner", ZavNilObject, nullptr));

    const std::pair<const char*, const char*> refused[] = {
        {nullptr, "Cannot locate object. Path is not defined."},
        {"Outer", "Cannot locate last object in path 'Outer'. Scope is not defined."},
        {"::None::Inner", "Cannot locate 'None' in path '::None::Inner'."},
        {"::Outer::", "Cannot locate '' in path '::Outer::'."},
    };
    // A message names the first part that is missing, None and not Inner, and a trailing "::"
    // counts as a last part with an empty name.
    for (const auto& [path, message] : refused) {
        EXPECT_THAT(printed(zav_parse_get_obj_from_path(path, nullptr, &found)), HasSubstr(message));
    }
}

TEST_F(Cycle, DumpsVariablesThatHoldEachOther) {
    testing::internal::CaptureStderr();
    // ring holds itself, and everything holds the main object that holds it, so a dump that
    // followed each reference would not end.
    run_script(
        "ring = Object.new()\nobject ring\n @again = self; @whole = ::Object; @last = 1\nend\n"
        "everything = self\ndebug()\neverything = nil\n");
    const std::string dump = testing::internal::GetCapturedStderr();
    // The line of again is followed at once by that of whole, so ring is not opened a second time
    // below itself.
    EXPECT_THAT(dump, testing::ContainsRegex("\nvar=ring [^\n]*nvars=3\\)\n var=again [^\n]*\n var=whole "));
    EXPECT_THAT(dump,
                testing::ContainsRegex("\nvar=everything [^\n]*\nMainObject=0x.*\nCurrentParserObject=0x"));
}

// ---- Hooks

std::string calls;

// Each mark makes a function with an address of its own, by which a hook can be unhooked again.
template <char kMark>
void note(zav_moddesc_t*) {
    calls += kMark;
}

std::string run_loaded_hooks() {
    zav_mod_run_mod_loaded(nullptr);
    // Emptying the record here lets each run be compared by itself.
    return std::exchange(calls, "");
}

int loaded_hook_slots() {
    int count = 0;
    for (auto* node = zavkl_dl_get_first(zav_mod_hook_get_mod_loaded()); node; node = node->next) ++count;
    return count;
}

TEST(Hooks, RunInOrderAndReuseTheirSlots) {
    EXPECT_EQ(zav_mod_hook_get_mod_loaded(), nullptr);
    ASSERT_OK(zav_mod_hook_mod_loaded(note<'a'>, nullptr, nullptr, 7));
    ASSERT_OK(zav_mod_hook_mod_loaded(note<'b'>, nullptr, nullptr, -5));
    ASSERT_OK(zav_mod_hook_mod_loaded(note<'c'>, nullptr, nullptr, 0));
    ASSERT_OK(zav_mod_hook_mod_loaded(note<'b'>, nullptr, nullptr, 9));
    // Hooks run by rising order, not in the order they were added: b at -5, c at 0, a at 7, b at
    // 9.
    EXPECT_EQ(run_loaded_hooks(), "bcab");
    // This runs another kind of hook. Had it called the loaded hooks, their marks would show up in
    // the next comparison.
    zav_mod_run_mod_pre_unload(nullptr);
    // One call removes both entries of b.
    zav_mod_unhook_mod_loaded(note<'b'>);
    EXPECT_EQ(run_loaded_hooks(), "ca");

    ASSERT_OK(zav_mod_hook_mod_loaded(note<'d'>, nullptr, nullptr, 3));
    EXPECT_EQ(run_loaded_hooks(), "cda");
    // Three hooks are left in four slots: unhooking b emptied two of them, and d took one over.
    EXPECT_EQ(loaded_hook_slots(), 4);

    // At order 1 this hook runs between c and d and removes all hooks in the middle of the run, so
    // d and a are not called.
    ASSERT_OK(
        zav_mod_hook_mod_loaded([](zav_moddesc_t*) { zav_mod_unhookall_mod_loaded(); }, nullptr, nullptr, 1));
    EXPECT_EQ(run_loaded_hooks(), "c");
    EXPECT_EQ(zav_mod_hook_get_mod_loaded(), nullptr);
}

TEST_F(Cycle, RunsHooksAroundEachLine) {
    const auto drop_last_statement = [](zav_ast_t* root, zav_parser_t* parser, apr_pool_t*) {
        // The statement list leans to the left, so child1 of the root holds all statements but the
        // last. What then runs is parser->root, not the root that was passed in.
        parser->root = root->child1;
        parser->root->parent = nullptr;
    };
    const auto report = [](zav_ast_t* root, zav_parser_t* parser, apr_pool_t*) {
        zav_ses_printf_r(zav_parse_get_sesh(parser), 0, "%d left\n", zav_ast_llist_count(root));
    };
    ASSERT_OK(zav_parse_hook_pre_traverse(drop_last_statement, nullptr, nullptr, 0));
    ASSERT_OK(zav_parse_hook_post_traverse(report, nullptr, nullptr, 0));
    ZavPrintLastExprResult = 1;
    // The second hook reports after print(1) has run but before the result is shown. The blank
    // line brings no report.
    EXPECT_EQ(run_script("print(1); 2; print(3)\n\n"), "1\n2 left\n=> 2\n");
    // The hooks were set without naming a session, so they would also act on the lines of later
    // tests.
    zav_parse_unhookall_pre_traverse();
    zav_parse_unhookall_post_traverse();
}

}  // namespace
}  // namespace zav::test
