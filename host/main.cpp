// The zav program: it turns the command line into the library's configuration, starts the libraries, runs
// one session and stops them. Whatever a script can do, the libraries do.
#include <apr_strings.h>
#include <zav/config.h>
#include <zav/errors.h>
#include <zav/machine.h>
#include <zav/module.h>
#include <zav/object.h>
#include <zav/optfn.h>
#include <zav/parser.h>
#include <zav/session.h>
#include <zav/variable.h>
#include <zavkl/library.h>
#include <zavkl/log.h>
#include <zavkl/machine.h>
#include <zavkl/object.h>

#include <cstdio>
#include <zavxx/owners.hpp>

#include "host/job.hpp"
#include "host/machine.hpp"
#include "host/music.hpp"
#include "host/options.hpp"
#include "platform/os/binary.hpp"
#include "platform/os/system.hpp"

namespace zav {
namespace {

// Control runs from main into run, where configure fills the library's globals, start_libraries
// brings the engines up, run_session executes the script and stop_libraries takes the engines
// down. Failures travel as Error chains until failure_of turns one into an Outcome for the job.
// The exit status takes its own path through the global ZavExitStatus, which failure_of and
// stop_libraries set and main reads at the very end. Help, the version and complaints about the
// command line are answered before the kernel library starts.
constexpr int kUsageStatus = 2;

// The program is PREFIX/bin/zav, and all that it ships lies under PREFIX/lib.
std::string library_directory() {
    std::string path = os::executable_path();
    // Each round cuts the last slash and what follows it: /opt/zav/bin/zav becomes /opt/zav/bin,
    // then /opt/zav, which gives /opt/zav/lib. Without a slash, rfind yields npos and min turns
    // that into the full length, so the path stays whole.
    for (int level = 0; level < 2; ++level) path.resize(std::min(path.rfind('/'), path.size()));
    return path + "/lib";
}

void set_places(const Options& options, apr_pool_t* pool) {
    const std::string root = library_directory() + "/zav";
    std::string directories;
    for (const char* directory : options.library_directories) directories.append(directory).push_back(';');
    // With -I a -I b the list reads a;b;ROOT/lib, so the user's directories come before the
    // shipped one.
    directories += root + "/lib";

    // The globals need copies from the pool, because root and directories end with this function.
    // ZavModDir needs none: it points into the program's arguments or is null.
    ZavRootDir = apr_pstrdup(pool, root.c_str());
    ZavLibDirs = apr_pstrdup(pool, directories.c_str());
    ZavModDir = options.module_directory;
}

Error configure(const Options& options, apr_pool_t* pool) {
    const bool interactive = options.script == nullptr;
    // An explicit --results or --no-results wins; otherwise printing is on for standard input and
    // off for a file. The next line settles --keep-going the same way, but negated.
    ZavPrintLastExprResult = options.results.value_or(interactive);
    ZavExitOnError = ZavExitOnExc = !options.keep_going.value_or(interactive);
    ZavEcho = options.echo;
    ZavPrintStartBanner = ZavPrintEndBanner = options.banner;
    ZavFPAllowSubnormal = options.allow_subnormal;
    ZavDebugParser = options.trace_parser;
    ZavDebugVardel = options.trace_variables;
    ZavDebugObjdel = options.trace_objects;

    ZavScriptArgv = apr_array_make(pool, static_cast<int>(options.arguments.size()), sizeof(char*));
    for (char* argument : options.arguments) APR_ARRAY_PUSH(ZavScriptArgv, char*) = argument;

    ZavMainPool = pool;
    set_places(options, pool);
    offer_machine_description();

    zavkl_log_t* log = nullptr;
    if (options.log) ZAV_TRY(zavkl_log_create(&log, options.log, pool));
    ZavMainLog = log;
    return {};
}

// The first engine that fails ends the sequence, and run then reports its error without opening a
// session.
Error start_libraries(zav_hostctx_t& host) {
    ZAV_TRY(zavkl_obj_engine_init(host.pool));
    ZAV_TRY(zav_err_engine_init());
    ZAV_TRY(zav_var_engine_init());
    ZAV_TRY(zav_parse_engine_init(host.pool));
    ZAV_TRY(zav_obj_engine_init(&host, host.pool));
    ZAV_TRY(zav_optfn_engine_init(host.pool));
    ZAV_TRY(zav_mod_engine_init());
    ZAV_TRY(zav_mod_setup_prelinked_modules());
    ZAV_TRY(zav_conf_initialize());
    return zav_ses_engine_init(host.pool);
}

// Every step is taken, whatever became of those before it.
void stop_libraries() {
    const auto step = [](Error error) {
        if (!error) return;
        // The job's outcome has already been concluded by now, so a late failure reaches main
        // through this status.
        ZavExitStatus = EXIT_FAILURE;
        zav_ses_flush(nullptr);
        zavkl_error_clear(zavkl_error_handle(error, zavkl_error_stdhandler, nullptr));
    };
    // The session engine, started last, stops first; the kernel's object engine, started first,
    // stops last.
    step(zav_ses_engine_terminate());
    step(zav_obj_engine_terminate());
    zav_mod_unload_all(nullptr);
    step(zav_parse_engine_terminate());
    step(zav_conf_terminate());
    step(zavkl_obj_engine_terminate());
}

// Clears the chain.
std::string lines_of(Error error) {
    std::string text;
    // Capturing nothing lets the lambda convert to a plain function pointer; the string comes in
    // through the void pointer instead.
    const auto append = [](const char* line, void* out) {
        static_cast<std::string*>(out)->append(line).push_back('\n');
    };
    zavkl_error_clear(zavkl_error_handle(error, append, &text));
    return text;
}

Outcome failure_of(Error error) {
    ZavExitStatus = EXIT_FAILURE;
    return {.failed = true, .reason = lines_of(error)};
}

Outcome run_session(const Options& options, zav_hostctx_t& host) {
    // Being local, it is destroyed on return, so the player stops before run goes on to
    // stop_libraries.
    Music music;
    if (options.music && ZavMpiRank == 0) {
        if (Error error = music.play(library_directory().c_str(), ZavMainLog, host.pool)) {
            std::fprintf(stderr, "zav: going on without music:\n%s", lines_of(error).c_str());
        }
    }
    const uint32_t input = options.script ? ZAV_SESIO_FILE : ZAV_SESIO_STDIN;
    const uint32_t output = options.output ? ZAV_SESIO_FILE : ZAV_SESIO_STDOUT;
    if (Error error = zav_ses_local(&host, input, options.script, output, options.output))
        return failure_of(error);
    return {.failed = ZavExitStatus != 0, .reason = zav_ses_failure_text(), .shown = true};
}

void run(const Options& options, const Job& job) {
    zav_hostctx_t host{zavkl_pool, static_cast<int32_t>(zavkl_getpid())};
    Error error = configure(options, host.pool);
    if (!error) error = start_libraries(host);
    if (error) return job.conclude(failure_of(error));

    job.conclude(run_session(options, host));
    stop_libraries();
    free_machine_description();
}

// Sessions see to their own output; this is for what has gone through the C library.
int unless_output_is_lost(int status) {
    // The flush covers what is still buffered, while ferror remembers a write that failed earlier.
    // Either one replaces the status, even one that was already nonzero.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    std::fputs("zav: cannot write to standard output\n", stderr);
    return EXIT_FAILURE;
}

// Returns the exit status if the command line asks for no session.
std::optional<int> answer_without_session(const Options& options) {
    const bool speaks = ZavMpiRank == 0;
    // A complaint comes before --help and --version. All ranks return the same status, though only
    // rank 0 prints.
    if (!options.complaint.empty()) {
        if (speaks) std::fprintf(stderr, "zav: %s (try zav --help)\n", options.complaint.c_str());
        return kUsageStatus;
    }
    if (!options.help && !options.version) return std::nullopt;
    if (speaks && options.help) print_help();
    if (speaks && options.version)
        std::printf("Zav %s (libzav %s)\n", zav_version_string(), zavl_version_string());
    return unless_output_is_lost(EXIT_SUCCESS);
}

}  // namespace
}  // namespace zav

int main(int argc, char** argv) {
    using namespace zav;
    ZavStartTime = apr_time_now();
    os::survive_broken_pipes();

    Job job;
    if (!job.join(argc, argv)) {
        std::fputs("zav: cannot start MPI\n", stderr);
        return EXIT_FAILURE;
    }
    // The comparison counts as 1 or 0, which skips the program's name and leaves an empty argument
    // list empty.
    const Options options = parse_options(std::span(argv, argc).subspan(argc > 0));
    if (const std::optional<int> status = answer_without_session(options)) return *status;

    if (zavkl_initialize() != 0) {
        job.conclude({.failed = true, .reason = "zav: cannot start the kernel library\n"});
        return EXIT_FAILURE;
    }
    run(options, job);
    zavkl_terminate();
    // Read only now, since stopping the libraries may still have changed it.
    return unless_output_is_lost(ZavExitStatus);
}
