// The plug-in loader, with the probe module under various names.
#include <zav/config.h>
#include <zav/errors.h>
#include <zav/hooks.h>
#include <zav/module.h>

#include "tests/support/support.hpp"

namespace zav::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Emptied in SetUp and filled by note(), so each test compares the order of its own events only.
std::vector<std::string> events;
zav_moddesc_t* last_descriptor = nullptr;

// The name is copied into the entry, so an entry stays readable whatever becomes of the
// descriptor.
void note(const char* event, zav_moddesc_t* descriptor) {
    events.push_back(std::string(event) + " " + descriptor->name);
    last_descriptor = descriptor;
}

class Loader : public testing::Test {
protected:
    void SetUp() override {
        // A zero ZavModuleEC is taken to mean that the error engine is not running yet, so a later
        // test in the same process skips the start.
        if (ZavModuleEC == 0) {
            ASSERT_OK(zav_err_engine_init());
        }
        ZavMainPool = pool_.get();
        // The global borrows the characters of path_. TearDown clears it before the fixture, and
        // path_ with it, is destroyed.
        ZavModDir = path_.c_str();
        events.clear();
        ASSERT_OK(zav_mod_hook_mod_loaded([](auto* d) { note("loaded", d); }, nullptr, nullptr, 0));
        ASSERT_OK(zav_mod_hook_mod_pre_unload([](auto* d) { note("stopping", d); }, nullptr, nullptr, 0));
        ASSERT_OK(zav_mod_hook_mod_post_unload([](auto* d) { note("stopped", d); }, nullptr, nullptr, 0));
    }

    void TearDown() override {
        // Unloading comes first, while pool_ and the hooks are still there. Without the unhooking
        // below, the next SetUp would add a second set and note each event twice.
        zav_mod_unload_all(nullptr);
        zav_mod_unhookall_mod_loaded();
        zav_mod_unhookall_mod_pre_unload();
        zav_mod_unhookall_mod_post_unload();
        ZavModDir = ZavRootDir = nullptr;
    }

    // Gives "" on success, else the printed error chain. A null file makes the loader search the
    // module directory by name.
    std::string load(const char* name, const char* file = ZAV_PROBE_MODULE) {
        return printed(zav_mod_load_module(nullptr, name, file, pool_.get()));
    }

    Pool pool_ = new_pool();
    ScratchDirectory directory_;
    std::string path_ = directory_.path();
};

TEST_F(Loader, LoadsUnloadsAndLoadsAgain) {
    EXPECT_EQ(load("probe"), "");
    EXPECT_THAT(load("probe"), HasSubstr("Module with name 'probe' has been already loaded."));
    // Only the address matters: stop() in the probe stores it in reserved[1], which shows that the
    // argument got through.
    int argument = 0;
    EXPECT_OK(zav_mod_unload(&argument, "probe"));
    EXPECT_EQ(last_descriptor->reserved[1], &argument);
    EXPECT_EQ(code_of(zav_mod_unload(nullptr, "probe")), ZavModuleNotFoundEC);
    EXPECT_EQ(load("probe"), "");
    // The refused second load and the failed second unload leave no entry.
    EXPECT_THAT(events, ElementsAre("loaded probe", "stopping probe", "stopped probe", "loaded probe"));
}

TEST_F(Loader, RefusesWhatIsNoModuleWithoutRunningIt) {
    EXPECT_THAT(load("forged"), HasSubstr("Expected signature 8d37077f but found 00000bad."));
    EXPECT_THAT(load("future"), HasSubstr("(built for interface ver. 2.0) is incompatible"));
    // The name is also the symbol looked up in the library, and the probe exports no "absent".
    EXPECT_THAT(load("absent"), AllOf(HasSubstr("Unable to load Zav module."), HasSubstr("symbol: absent")));
    EXPECT_THAT(load(nullptr), HasSubstr("Name of module has not been specified."));
    EXPECT_THAT(load("probe", directory_.write("probe.so", "text").c_str()),
                AllOf(HasSubstr("This may be due to missing other libraries."),
                      HasSubstr("Failed loading dynamic library"), HasSubstr("file too short")));
    // No hook has run and nothing stays listed, though four of the five loads named a real
    // library.
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(ZavModulesList, nullptr);
}

TEST_F(Loader, StopsAModuleThatFailsToStart) {
    EXPECT_THAT(load("failing"), HasSubstr("Refusing to start."));
    // There is no "loaded" entry because start() failed, yet both unload hooks run.
    EXPECT_THAT(events, ElementsAre("stopping failing", "stopped failing"));
    EXPECT_EQ(ZavModulesList, nullptr);
}

TEST_F(Loader, TheEndOfTheMainPoolUnloads) {
    EXPECT_EQ(load("probe"), "");
    // ZavMainPool is this pool, so its end must unload the module without a call to
    // zav_mod_unload_all().
    pool_.reset();
    EXPECT_THAT(events, ElementsAre("loaded probe", "stopping probe", "stopped probe"));
    EXPECT_EQ(ZavModulesList, nullptr);
}

// The files are no libraries, so the failure tells which one was chosen.
TEST_F(Loader, ChoosesFilesByName) {
    // Each name misses narrowly: "a.b2.so" has a digit right after the name, "aXb.so" would pass
    // if the dot matched any character, and "a.b-.so" has nothing after its hyphen.
    for (const char* decoy : {"a.b2.so", "xa.b.so", "a.b.so.1", "A.b.so", "aXb.so", "a.b-.so", "a.b.dll"}) {
        directory_.write(decoy, "");
    }
    EXPECT_THAT(load("a.b", nullptr), HasSubstr("Cannot find a file for module 'a.b' in directory"));
    directory_.write("sub/liba.b-12.so", "");
    EXPECT_THAT(load("a.b", nullptr), HasSubstr("/sub/liba.b-12.so'."));
    // The plain name at the top is now chosen over sub/liba.b-12.so, which is still there.
    directory_.write("a.b.so", "");
    EXPECT_THAT(load("a.b", nullptr), HasSubstr("/a.b.so'."));

    // With ZavModDir null the loader looks in "modules" below ZavRootDir. That directory does not
    // exist until the write below, hence the first failure.
    ZavRootDir = std::exchange(ZavModDir, nullptr);
    EXPECT_THAT(load("c", nullptr), HasSubstr("Cannot traverse directories."));
    directory_.write("modules/c.so", "");
    EXPECT_THAT(load("c", nullptr), HasSubstr("/modules/c.so'."));
}

}  // namespace
}  // namespace zav::test
