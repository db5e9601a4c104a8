/*
 * Brings up the engines of libzav-1 one after another on a single pool, runs sessions from file to
 * file, and takes the engines down again. The sessions share one host context, so
 * start_libraries() must have succeeded before run_session() is called.
 */
#include "tests/support/libraries.hpp"

#include <unistd.h>
#include <zav/config.h>
#include <zav/errors.h>
#include <zav/module.h>
#include <zav/object.h>
#include <zav/optfn.h>
#include <zav/parser.h>
#include <zav/session.h>
#include <zav/variable.h>
#include <zavmpiw/mpiw.h>

namespace zav::test {
namespace {

// The object engine is given its address, so it has static storage instead of living in
// start_libraries().
zav_hostctx_t host;

}  // namespace

Error start_libraries(apr_pool_t* pool) {
    host = {pool, getpid()};
    ZavMainPool = pool;
    ZAVMPIW_MPI_Init_thread(nullptr, nullptr, zavmpiw_mpi_thread_single, &ZavMpiThrLvl);
    // The first failure returns at once, and the engines after it are not started.
    ZAV_TRY(zavkl_obj_engine_init(pool));
    ZAV_TRY(zav_err_engine_init());
    ZAV_TRY(zav_var_engine_init());
    ZAV_TRY(zav_parse_engine_init(pool));
    ZAV_TRY(zav_obj_engine_init(&host, pool));
    ZAV_TRY(zav_optfn_engine_init(pool));
    return zav_ses_engine_init(pool);
}

Error stop_libraries() {
    ZAV_TRY(zav_ses_engine_terminate());
    ZAV_TRY(zav_obj_engine_terminate());
    zav_mod_unload_all(nullptr);
    ZAV_TRY(zav_parse_engine_terminate());
    ZAV_TRY(zavkl_obj_engine_terminate());
    ZAVMPIW_MPI_Finalize();
    return {};
}

Error run_session(const char* script, const char* output) {
    return zav_ses_local(&host, ZAV_SESIO_FILE, script, ZAV_SESIO_FILE, output);
}

}  // namespace zav::test
