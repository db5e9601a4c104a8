// Exceptions, nil, true and false as C code makes them.
#include <zav/config.h>
#include <zav/errors.h>
#include <zav/exception.h>
#include <zav/special.h>

#include "tests/engine/fixture.hpp"

namespace zav::test {
namespace {

// As C code that declares them itself has them.
static_assert(std::is_same_v<decltype(ZavInternalEC), uint32_t> &&
              std::is_same_v<decltype(ZavWrappedExcEC), uint32_t>);
// The comparison is exact, so even an added const would fail to compile here.
static_assert(std::is_same_v<decltype(ZavDebugObjdel), uint32_t> &&
              std::is_same_v<decltype(ZavDebugVardel), uint32_t>);

// Makes exceptions from error chains with convert() or directly with make(). Both leave the result
// in exception, which text() then prints from a script.
class Exceptions : public EngineTest {
protected:
    zavkl_error_t* convert(zavkl_error_t* chain) {
        // The chain is cleared on return, so the exception must have its own copy of the text by
        // then; the tests read it only afterwards.
        const Owned<zavkl_error_t, zavkl_error_clear> owner(chain);
        return zav_exc_instance_create_err(&exception, chain, 0, nullptr, pool(), pool());
    }

    zavkl_error_t* make(zavkl_obj_t* klass, const char* message) {
        return zav_exc_instance_create_i(&exception, message, klass, 0, nullptr, pool(), pool(), 7, "a.c",
                                         nullptr);
    }

    std::string text() { return run_with(exception, "print(it)"); }

    zavkl_obj_t* exception = nullptr;
};

TEST_F(Exceptions, TheHeadOfAChainPicksTheClass) {
    const std::pair<int32_t, const char*> cases[] = {
        {ZavNumericZeroDivEC, "ZeroDivisionError"},
        {ZavNumericTooLongExpEC, "ExpTooLongError"},
        {ZavNumericInvArgEC, "InvalidNumArgError"},
        {ZavNumericOverflowEC, "OverflowError"},
        {ZavArgTypeIncorrectEC, "ArgumentError"},
        {ZavNumArgIncorrectEC, "ArgumentError"},
        {ZavNoMethodEC, "NoMethodError"},
        {ZavSystemCallEC, "SysCallError"},
        {ZavScopeEC, "ScopeError"},
        {ZavNoVariableEC, "InternalError"},
        {ZavWrappedExcEC, "InternalError"},
        {0, "InternalError"},
    };
    for (const auto& [code, klass] : cases) {
        // The inner error has the scope code in every row, so a ScopeError for the other codes
        // would mean that the wrong end of the chain was used. Codes without a class of their own,
        // 0 among them, give InternalError.
        ASSERT_OK(convert(zavkl_error_compose_create(fail(code, "Outer."), fail(ZavScopeEC))));
        EXPECT_EQ(text(), std::string(klass) + ": Outer. \nScope error. \n");
    }
    // Even an empty chain gives an exception, with a fixed text.
    ASSERT_OK(convert(nullptr));
    EXPECT_EQ(text(), "InternalError: unknown exception\n");
    EXPECT_EQ(messages(convert(fail(ZavMPISynchEC))),
              "Exception for MPI synchronization error cannot be created.");
}

TEST_F(Exceptions, ACarriedOneComesBackWithTheChainsText) {
    ASSERT_OK(make(ZavNameErrorClass, nullptr));
    // The member is emptied, so the comparison below can hold only if convert() itself hands back
    // the carried object.
    zavkl_obj_t* carried = std::exchange(exception, nullptr);
    const Error chain = fail(ZavWrappedExcEC, "Inner.");
    zavkl_error_set_data(chain, carried);
    // The carried exception hangs on the inner error, so it must be found below the new head. It
    // keeps its class, NameError, but its text is replaced by that of the whole chain.
    ASSERT_OK(convert(chain.wrap("Outer.")));
    EXPECT_EQ(exception, carried);
    EXPECT_EQ(text(), "NameError: Outer. \nInner. \n");
}

TEST_F(Exceptions, PlacesAreCopiedAndShown) {
    ASSERT_OK(make(ZavRuntimeErrorClass, "Boom"));
    EXPECT_EQ(text(), "RuntimeError: Boom [a.c:7 'undefined']\n");
    // The temporary string is gone after this statement, so the file name must be copied for the
    // later prints. The numbers 1, 2, 3 appear as 1:2-3.
    zav_exc_set_uloc(exception, std::string("s.zav").c_str(), nullptr, 1, 2, 3);
    // A null file name keeps the one already set: a.c stays while the line becomes 8.
    zav_exc_set_sloc(exception, 8, nullptr, "main");
    EXPECT_EQ(text(), "RuntimeError: Boom (s.zav:1:2-3: 'undefined') [a.c:8 'main']\n");
    zav_exc_set_uloc(exception, nullptr, "f", 4, 5, 6);
    EXPECT_OK(zav_exc_backtrace_add(exception, "t.zav", "g", 7, 8, 9));

    // zav_exc_sesprint() needs a parser and a scratch pool, which a method receives when a script
    // calls it, so it is wrapped in a method.
    const auto show = [](zavkl_obj_t* self, zav_ast_t*, zav_ast_t**, void*, zav_parser_t* parser,
                         apr_pool_t* scratch) { return zav_exc_sesprint(self, parser, scratch); };
    ASSERT_OK(zav_obj_add_method_cfunc_i(exception, "show", show, 0, nullptr, nullptr, 0, 0, nullptr, nullptr,
                                         nullptr, pool(), pool()));
    EXPECT_EQ(run_with(exception, "it.show()"),
              "RuntimeError: Boom (s.zav:4:5-6: 'f') [a.c:8 'main']\nBacktrace:\nt.zav:7:8-9: 'g'\n");
}

TEST_F(Exceptions, OnlyAnExceptionClassWillDo) {
    // A class that is not an exception class is refused before anything is made from it.
    EXPECT_EQ(messages(make(ZavObjectClass, "Boom")),
              "Cannot create Exception instance.|Wrong type of Zav object.");
}

using Specials = EngineTest;

TEST_F(Specials, NewInstancesCountLikeTheSharedOnes) {
    const struct {
        decltype(&zav_nil_instance_create) create;
        zav_ast_t* shared;
        // One digit each for the nil, true and false tests, in that order, so "010" means that
        // only zav_true_object() agrees.
        std::string verdicts;
    } cases[] = {{zav_nil_instance_create, ZavNilOast, "100"},
                 {zav_true_instance_create, ZavTrueOast, "010"},
                 {zav_false_instance_create, ZavFalseOast, "001"}};
    for (const auto& row : cases) {
        zavkl_obj_t* created = nullptr;
        ASSERT_OK(row.create(&created, 0, nullptr, pool(), pool()));
        // The new instance is a separate object, so code that compares pointers with the shared
        // one would miss it; the three test functions accept both.
        EXPECT_NE(created, row.shared->value);
        for (zavkl_obj_t* object : {created, static_cast<zavkl_obj_t*>(row.shared->value)}) {
            EXPECT_EQ(std::to_string(zav_nil_object(object)) + std::to_string(zav_true_object(object)) +
                          std::to_string(zav_false_object(object)),
                      row.verdicts);
        }
        // "==" is called without an operand, and the new instance reports the wrong number of
        // arguments.
        EXPECT_EQ(code_of(apply(created, "==")), ZavNumArgIncorrectEC);
    }
}

}  // namespace
}  // namespace zav::test
