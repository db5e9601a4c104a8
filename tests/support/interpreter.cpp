// A host of the smallest kind.
#include "tests/support/interpreter.hpp"

#include <unistd.h>
#include <zav/config.h>
#include <zav/errors.h>
#include <zav/module.h>
#include <zav/object.h>
#include <zav/optfn.h>
#include <zav/parser.h>
#include <zav/session.h>
#include <zav/variable.h>
#include <zavkl/library.h>
#include <zavmpiw/mpiw.h>

namespace zav::test {
namespace {

zav_hostctx_t host;

class Libraries : public testing::Environment {
    void SetUp() override {
        host = {zavkl_pool, getpid()};
        ZavMainPool = host.pool;
        ZAVMPIW_MPI_Init_thread(nullptr, nullptr, zavmpiw_mpi_thread_single, &ZavMpiThrLvl);
        ASSERT_OK(zavkl_obj_engine_init(host.pool));
        ASSERT_OK(zav_err_engine_init());
        ASSERT_OK(zav_var_engine_init());
        ASSERT_OK(zav_parse_engine_init(host.pool));
        ASSERT_OK(zav_obj_engine_init(&host, host.pool));
        ASSERT_OK(zav_optfn_engine_init(host.pool));
        ASSERT_OK(zav_ses_engine_init(host.pool));
    }

    void TearDown() override {
        EXPECT_OK(zav_ses_engine_terminate());
        EXPECT_OK(zav_obj_engine_terminate());
        zav_mod_unload_all(nullptr);
        EXPECT_OK(zav_parse_engine_terminate());
        EXPECT_OK(zavkl_obj_engine_terminate());
        ZAVMPIW_MPI_Finalize();
    }
};

[[maybe_unused]] const testing::Environment* const libraries =
    testing::AddGlobalTestEnvironment(new Libraries);

}  // namespace

InterpreterTest::~InterpreterTest() {
    ZavExitStatus = ZavExitOnError = ZavExitOnExc = ZavPrintLastExprResult = ZavEcho = 0;
}

std::string run_script(std::string_view source) {
    const ScratchDirectory directory;
    EXPECT_OK(zav_ses_local(&host, ZAV_SESIO_FILE, directory.write("script.zav", source).c_str(),
                            ZAV_SESIO_FILE, directory.path("output").c_str()));
    return directory.read("output");
}

}  // namespace zav::test
