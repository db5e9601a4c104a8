/* The least that a program needs to run a Zav script, with one value passed in and one passed out.
 *
 *     cc host.c -o host $(pkg-config --cflags --libs zav) -Wl,-rpath,$(pkg-config --variable=libdir zav)
 *     ./host circle.zav
 */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <zav/config.h>
#include <zav/errors.h>
#include <zav/float.h>
#include <zav/module.h>
#include <zav/object.h>
#include <zav/optfn.h>
#include <zav/parser.h>
#include <zav/session.h>
#include <zav/variable.h>
#include <zavkl/library.h>
#include <zavkl/object.h>

/* Ends the program at the first error, after printing it on standard error; callers can therefore
   rely on what the checked call was to produce. */
static void check(zavkl_error_t* error) {
    if (!error) return;
    zavkl_error_clear(zavkl_error_handle(error, zavkl_error_stdhandler, NULL));
    exit(EXIT_FAILURE);
}

static void start(zav_hostctx_t* host) {
    ZavMainPool = host->pool;
    ZavExitOnError = ZavExitOnExc = 1;
    ZavPrintLastExprResult = ZavPrintStartBanner = ZavPrintEndBanner = 0;

    /* The order matters: the error codes are registered before the engines that may report with
       them, and the object engine makes ZavMainObject and ZavObjectsPool, which run() needs. */
    check(zavkl_obj_engine_init(host->pool));
    check(zav_err_engine_init());
    check(zav_var_engine_init());
    check(zav_parse_engine_init(host->pool));
    check(zav_obj_engine_init(host, host->pool));
    check(zav_optfn_engine_init(host->pool));
    check(zav_ses_engine_init(host->pool));
}

/* Goes roughly backwards through start(). Objects end before modules are unloaded, since a package
   function is registered as a pointer to code in its module. */
static void stop(void) {
    check(zav_ses_engine_terminate());
    check(zav_obj_engine_terminate());
    zav_mod_unload_all(NULL);
    check(zav_parse_engine_terminate());
    check(zavkl_obj_engine_terminate());
}

static void run(zav_hostctx_t* host, const char* script) {
    zavkl_obj_t* radius = NULL;
    check(zav_floatc_instance_create(&radius, 2.0, 0, NULL, ZavObjectsPool, host->pool));
    /* As a variable of the main object, the value is there before the script starts. */
    check(zav_obj_add_variable(ZavMainObject, "radius", radius, NULL, NULL));

    check(zav_ses_local(host, ZAV_SESIO_FILE, script, ZAV_SESIO_STDOUT, NULL));
    /* A script that ended with a failure may never have set area, so it isn't looked up. main()
       still stops the engines and returns the status. */
    if (ZavExitStatus != 0) return;

    zavkl_obj_t* area = NULL;
    double value = 0;
    check(zav_parse_get_obj_from_path("area", ZavMainObject, &area));
    check(zav_floatc_get_data(area, &value));
    /* Rounds to four places: 12.566371 is shown as 12.5664. */
    printf("The host reads %.4f\n", value);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("Usage: host SCRIPT\n", stderr);
        return EXIT_FAILURE;
    }
    if (ZAVMPIW_MPI_Init_thread(&argc, &argv, zavmpiw_mpi_thread_single, &ZavMpiThrLvl) !=
        zavmpiw_mpi_success)
        return EXIT_FAILURE;
    /* The library reads both variables; zav_err_mpisynch, for one, does nothing when the size is
       1. */
    ZAVMPIW_MPI_Comm_rank(zavmpiw_mpi_comm_world, &ZavMpiRank);
    ZAVMPIW_MPI_Comm_size(zavmpiw_mpi_comm_world, &ZavMpiSize);
    if (zavkl_initialize() != 0) return EXIT_FAILURE;

    /* Built only after zavkl_initialize(), because it takes the kernel's pool, from which the
       engines are then started. */
    zav_hostctx_t host = {zavkl_pool, getpid()};
    start(&host);
    run(&host, argv[1]);
    stop();

    /* The kernel goes after the engines that use its pool, and MPI last. */
    zavkl_terminate();
    ZAVMPIW_MPI_Finalize();
    return ZavExitStatus;
}
