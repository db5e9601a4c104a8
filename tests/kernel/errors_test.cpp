/*
 * Pins down the text that error chains print and how links are wrapped, joined, copied and
 * registered. Most tests build a chain and compare its printed form with a literal. The others
 * cover the abort on a malfunction, chains made on several threads, and the count of library
 * starts.
 */
#include <zavkl/library.h>

#include <thread>

#include "tests/support/support.hpp"

namespace zav::test {
namespace {

TEST(Errors, FormatsEachKindOfLink) {
    // The type picks the prefix and the code supplies the text when there is no message; type 4
    // prints neither prefix nor code. Both kinds of slash are stripped from the path, and the
    // location is left out when the function is missing.
    const struct {
        uint32_t type;
        int32_t code;
        const char *message, *file, *func, *line;
    } cases[] = {
        {0, 120012, nullptr, nullptr, nullptr, "Error(120012): Failed to allocate memory \n"},
        {1, 0, "Careful.", nullptr, nullptr, "Warning: Careful. \n"},
        {4, 120036, nullptr, nullptr, nullptr, "End of file found. \n"},
        {9, 119999, nullptr, nullptr, nullptr, "(119999): Unknown ZavKL error (code=119999) \n"},
        {3, 130000, nullptr, nullptr, nullptr, "Assert(130000): Unregistered error \n"},
        {2, 0, "Here.", "a/b\\c.c", "f", "Malfunction: Here. [c.c(7), f]\n"},
        {0, 0, "No function.", "c.c", nullptr, "Error: No function. \n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printed(zavkl_error_create_i(c.type, c.code, 7, c.file, c.func, nullptr, c.message)),
                  c.line);
    }
    // The text is cut after 7 + 4105 = 4112 characters, which also drops the space before the
    // newline.
    EXPECT_EQ(printed(fail(0, std::string(9000, 'x').c_str())), "Error: " + std::string(4105, 'x') + "\n");
}

TEST(Errors, WrapsComposesAndCopies) {
    int payload = 0;
    const Error second = fail(120012);
    zavkl_error_set_data(second, &payload);
    const Error chain = zavkl_error_compose_create(fail(120012).wrap("Cannot grow."), second);
    const Error copy = zavkl_error_dup(chain);
    // Cleared before the copy is read, so the copy must not lean on the original links.
    zavkl_error_clear(chain);

    EXPECT_EQ(zavkl_error_get_data(copy), nullptr);
    EXPECT_EQ(zavkl_error_get_data_first(copy), &payload);
    EXPECT_EQ(zavkl_error_root_cause(copy), copy->cause->cause);
    // Three links give two lines: the neighbouring links with the same text are printed once.
    EXPECT_EQ(printed(copy), "Error(120012): Cannot grow. \nError(120012): Failed to allocate memory \n");
    EXPECT_EQ(printed(zavkl_error_aprwrapf_i(APR_EOF, 0, nullptr, nullptr, "Reading %d", 3)),
              "Error: Reading 3: End of file found \n");
}

// Needs 125000 and 125001 to be free at the start. Deregistering an unknown code is no error.
TEST(Errors, RegistryReusesTheLowestFreeCode) {
    int32_t a = 0, b = 0, c = 0;
    ASSERT_OK(zavkl_error_register(&a, "A"));
    ASSERT_OK(zavkl_error_register(&b, "B"));
    ASSERT_OK(zavkl_error_deregister(a));
    ASSERT_OK(zavkl_error_deregister(130000));
    ASSERT_OK(zavkl_error_register(&c, "C"));
    EXPECT_EQ(b, 125001);
    EXPECT_EQ(printed(fail(c)), "Error(125000): C \n");
}

TEST(Errors, DefaultMalfunctionHandlerPrintsAndAborts) {
    EXPECT_DEATH(malfunction(fail(0, "Broken.")), "Malfunction: Impossible to continue.*\nError: Broken.");
}

TEST(Errors, ThreadsMakeChainsAtOnce) {
    std::vector<std::jthread> threads;
    for (int id = 0; id < 4; ++id) {
        threads.emplace_back([id] {
            // The id doubles as the error code, so a chain mixed up between threads shows. A
            // failed assertion leaves only this thread's lambda.
            for (int i = 0; i < 5000; ++i) ASSERT_EQ(code_of(failf(id, "%d", i).wrap("Outer.")), id);
        });
    }
}

TEST(Library, StartsAreCounted) {
    // The count of 2 needs one start already in effect; the single terminate undoes only the
    // second, so the shared sentinel must still be readable.
    ASSERT_EQ(zavkl_initialize(), 0);
    EXPECT_EQ(ZavklInitialized, 2);
    zavkl_terminate();
    EXPECT_STREQ(ZavklDLlistStopWalking->message, "ZavklDLlistStopWalking");
}

}  // namespace
}  // namespace zav::test
