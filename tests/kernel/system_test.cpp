/*
 * Checks the library's small services against outside facts: known digests and checksums, the
 * system clocks and files on disk. The bit and hash tests are plain calls with fixed answers. The
 * log and directory tests work in a scratch directory and capture stderr, where some failures are
 * printed instead of being returned. The clock test depends on real time and keeps wide margins
 * for a busy machine.
 */
#include <zavkl/dir.h>
#include <zavkl/log.h>
#include <zavkl/sha1.h>
#include <zavkl/time.h>
#include <zavkl/util.h>

#include <zavxx/text.hpp>

#include "tests/support/support.hpp"

namespace zav::test {
namespace {

using namespace testing;

TEST(Bits, ExtractScanAndMask) {
    EXPECT_EQ(zavkl_util_get_bits_from_word(0xABCD1234, 8, 15), 0x12u);
    EXPECT_EQ(zavkl_util_get_bits_from_word(0xABCD1234, 28, 31), 0xAu);
    uint32_t index = 0;
    EXPECT_TRUE(zavkl_util_bit_scan_reverse(&index, 0x80000001));
    // A scan of zero fails and leaves the index from the call before.
    EXPECT_FALSE(zavkl_util_bit_scan_reverse(&index, 0));
    EXPECT_EQ(index, 31u);

    // Each row is count, width and mask. Numbering 5 values takes 3 bits and the mask 7, while a
    // single value takes no bits. A count of 0 gives width 31 with a full mask.
    const uint32_t cases[][3] = {{1, 0, 0}, {4, 2, 3}, {5, 3, 7}, {0, 31, ~0u}, {(1u << 30) + 1, 31, ~0u}};
    for (const auto& [count, width, mask] : cases) {
        EXPECT_EQ(zavkl_util_create_mask(count, &index), mask);
        EXPECT_EQ(index, width);
    }
}

TEST(Checksums, GiveThePublishedCheckValues) {
    // The first result seeds the second call, so a split text gives the value of the whole
    // 123456789.
    EXPECT_EQ(zavkl_util_crc32(zavkl_util_crc32(0, "1234", 4), "56789", 5), 0xCBF43926);
    EXPECT_EQ(zavkl_util_crc16(zavkl_util_crc16(0, "1234", 4), "56789", 5), 0xBB3D);
    EXPECT_EQ(zavkl_util_crc32(7, nullptr, 1), 0u);
}

TEST(Sha1, GivesTheStandardsDigestsHoweverItIsFed) {
    const std::pair<std::string, std::string_view> cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& [message, expected] : cases) {
        uint8_t whole[21], pieced[21] = {};
        // The hash sets a 21st byte to zero. If this 1 survived, the comparison with the
        // zero-filled pieced below would fail. Callers therefore need room for 21 bytes, not 20.
        whole[20] = 1;
        zavkl_sha1(whole, message.data(), message.size());
        Text hex;
        for (int i = 0; i < 20; ++i) hex.appendf("%02x", whole[i]);
        EXPECT_EQ(hex.view(), expected);

        zavkl_sha1_ctx_t context;
        zavkl_sha1_init(&context);
        // Pieces of 1, 2, 3 and more bytes meet the 64-byte block limit at changing places; the
        // last piece is cut to what is left.
        for (size_t at = 0, step = 1; at < message.size(); at += step++) {
            zavkl_sha1_update(&message[at], std::min(step, message.size() - at), &context);
        }
        zavkl_sha1_final(pieced, &context);
        EXPECT_THAT(pieced, ElementsAreArray(whole));
        EXPECT_THAT(context.buffer, Each(0));
    }
}

TEST(Clocks, TellSleepingFromComputing) {
    const double real = zavkl_time_real();
    const double cpu = zavkl_time_cpu();
    zavkl_time_sleep(50000);
    // Sleeping 50000 microseconds must take 0.05 s of real time but little CPU time. The loop
    // below then computes until 0.03 s of CPU time have passed, and gives up after 30 s if that
    // clock stands still.
    EXPECT_THAT(zavkl_time_real() - real, AllOf(Ge(0.05), Lt(5)));
    EXPECT_LT(zavkl_time_cpu() - cpu, 0.025);

    while (zavkl_time_cpu() - cpu < 0.03) ASSERT_LT(zavkl_time_real() - real, 30);
}

TEST(Log, AppendsCutsAndStamps) {
    const ScratchDirectory directory;
    const Pool pool = new_pool();
    zavkl_log_t* log = nullptr;
    ASSERT_OK(zavkl_log_create(&log, directory.write("log", "old\n").c_str(), pool.get()));
    // One call writes at most 999 characters, and no line break is added, so the error text
    // follows the last x directly.
    zavkl_log_printf(log, "%s", std::string(1500, 'x').c_str());
    zavkl_error_clear(zavkl_error_handle(fail(0, "Cause.").wrap("Context."), zavkl_log_errhandler, log));
    zavkl_log_dtprintf(log, "%zu\n", size_t{7});
    zavkl_log_terminate(log);
    EXPECT_THAT(directory.read("log"), MatchesRegex("old\nx{999}Error: Context. \nError: Cause. \n"
                                                    "\\w{3} \\w{3} [ 0-9]{2} [0-9:]{8} [0-9]{4}: 7\n"));

    internal::CaptureStderr();
    // The log object still lives in the pool, so the pointer is valid and the call reports its
    // failure on stderr.
    zavkl_log_printf(log, "too late");
    EXPECT_THAT(internal::GetCapturedStderr(), StartsWith("Error: Cannot write to log. \n"));

    const std::string missing = directory.path("no/log");
    EXPECT_THAT(printed(zavkl_log_create(&log, missing.c_str(), pool.get())),
                StartsWith("Error: Cannot create log. \nError: Can't open file '" + missing + "' \nError: "));
}

class DirectoryWalk : public Test {
protected:
    DirectoryWalk() {
        for (const char* name : {"sub/c.so", "a.so", "b.txt"}) directory_.write(name, "");
        // A link back to the root: a walk that followed it would find a.so again under sub/loop
        // and go round in circles.
        std::filesystem::create_directory_symlink(directory_.path(), directory_.path("sub/loop"));
    }

    std::vector<std::string> found(uint32_t flags, const char* include, const char* exclude = nullptr) {
        std::vector<std::string> names;
        const auto collect = [](const char* path, void* to, apr_pool_t*) -> zavkl_error_t* {
            static_cast<std::vector<std::string>*>(to)->push_back(path);
            return nullptr;
        };
        zavkl_dir_ctx_t context{.flags = flags, .callback = collect, .usr = &names};
        EXPECT_OK(zavkl_dir_traverse(directory_.path().c_str(), include, exclude, &context, pool_.get()));
        for (std::string& name : names) name.erase(0, directory_.path().size());
        return names;
    }

    ScratchDirectory directory_;
    Pool pool_ = new_pool();
};

TEST_F(DirectoryWalk, FiltersByPatterns) {
    constexpr uint32_t kCaseBlind = 8;
    EXPECT_THAT(found(ZAVKL_DIR_RECURSIVE, "*.so"), ElementsAre("/a.so", "/sub/c.so"));
    // Empty patterns between semicolons are skipped, and without the recursive flag sub is not
    // entered.
    EXPECT_THAT(found(kCaseBlind, ";*.SO;;*.none"), ElementsAre("/a.so"));
    EXPECT_THAT(found(ZAVKL_DIR_RECURSIVE, nullptr, "*.so;*.tmp"), ElementsAre("/b.txt", "/sub/loop"));
    // A list of empty patterns matches nothing, unlike a null include, which lets everything in.
    EXPECT_THAT(found(ZAVKL_DIR_RECURSIVE, ";"), IsEmpty());
}

TEST_F(DirectoryWalk, ReportsFailures) {
    const auto refuse = [](const char*, void*, apr_pool_t*) -> zavkl_error_t* { return fail(0, "No."); };
    zavkl_dir_ctx_t context{.flags = ZAVKL_DIR_RECURSIVE, .callback = refuse};
    const auto walk = [&](const std::string& path, const char* include) {
        return printed(zavkl_dir_traverse(path.c_str(), include, nullptr, &context, pool_.get()));
    };
    internal::CaptureStderr();
    // Without the stop flag a failing callback is printed on stderr, and the walk goes on to the
    // second .so file and succeeds.
    EXPECT_EQ(walk(directory_.path(), "*.so"), "");
    EXPECT_EQ(internal::GetCapturedStderr(), "Error: No. \nError: No. \n");

    context.flags |= ZAVKL_DIR_STOP_ON_ERROR;
    // The pattern is matched against the path, not just the file name, and the first failure now
    // ends the walk and comes back wrapped.
    EXPECT_EQ(walk(directory_.path(), "*/c.so"), "Error: Cannot traverse directories. \nError: No. \n");
    EXPECT_THAT(
        walk(directory_.path("none"), nullptr),
        StartsWith("Error: Cannot traverse directories. \nError: (" + directory_.path("none") + "): "));
}

}  // namespace
}  // namespace zav::test
