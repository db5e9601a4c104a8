// The life of a session: it is set up, runs a parser over its input between two banners, and is destroyed.
// Script libraries are further parsers over inputs that are stacked on the first.
#include "interpreter/session/session.hpp"

#include <mpfr.h>
#include <zav/parser.h>
#include <zavkl/stack.h>
#include <zavkl/time.h>

#include <vector>
#include <zavxx/mutex.hpp>

#include "engine/runtime/errors.hpp"
#include "engine/runtime/runtime.hpp"
#include "interpreter/session/fanout.hpp"
#include "interpreter/session/log.hpp"
#include "interpreter/session/met.hpp"
#include "interpreter/session/output.hpp"

namespace zav {
namespace {

// Creates a session in its own pool, gives it a communicator and its streams, runs a parser over
// its input and tears everything down again. zav_ses_local goes the whole way: after the setup it
// lists the session and passes it to zav_ses_session, which destroys it at the end. A nested run
// puts the current input on the session's stack, reads from the new one and restores the old one
// afterwards. Script errors are printed and logged where the session ends and show in
// ZavExitStatus, not in what zav_ses_local returns.
constexpr const char* kCannotRunParser = "Cannot run new parser.";

// Every stacked input holds a file open, and a process may commonly have no more than 1024.
constexpr uint32_t kMostStackedInputs = 500;

// The pool doubles as the mark that the engine was started: it is set last and cleared at the end,
// and termination does nothing while it is null.
struct {
    apr_pool_t* pool = nullptr;
    apr_thread_mutex_t* mutex = nullptr;
    std::vector<zav_session_t*> running;
} sessions;

Error set_up(zav_session_t& session, uint32_t input_type, const char* input_name, uint32_t output_type,
             const char* output_name) {
    zavmpiw_comm_t own = 0;
    ZAV_TRY(check_mpi(ZAVMPIW_MPI_Comm_dup(zavmpiw_mpi_comm_world, &own)));
    // Stored only after the duplication succeeded. zav_ses_destroy frees whatever is not MPI's
    // world, so a failed attempt must leave the world here.
    session.comm = own;
    if (ZavMpiSize > 1) ZAV_TRY(announce_listener(session));
    ZAV_TRY(zav_ses_inp_init(&session, input_type, input_name));
    // An unknown type comes back from zav_ses_inp_init as a null input without an error, and
    // becomes one here.
    if (!session.input) return failf(ZavInvalidArgumentEC, "Invalid input type %u.", input_type);
    return zav_ses_out_init(&session, output_type, output_name);
}

void forget(zav_session_t* session) {
    Lock lock("Cannot remove the session from the list.");
    if (Error error = lock.acquire(sessions.mutex)) {
        // Logged first, because the malfunction ends the process.
        log_chain(error);
        malfunction(error);
    }
    // A session that was not listed is no error; nothing is erased then.
    std::erase(sessions.running, session);
}

void print_and_log(zav_session_t& session, Error error) {
    if (!error) return;
    zavkl_error_handle(error, zav_ses_errhandler, &session);
    log_chain(error);
    error.clear();
}

Error run_parser(zav_session_t& session, const char* func_name) {
    if (!session.input) return fail(ZAVKL_EC_IO_NOT_OPENED);
    zav_parser_t* parser = nullptr;
    ZAV_TRY(zav_parse_init(&session, &parser));
    // From here on the parser is terminated on every way out, also when naming its input fails.
    const Owned<zav_parser_t, zav_parse_terminate> owner(parser);
    ZAV_TRY(zav_parse_set_inpsrc_str(parser, session.input->name));
    parser->func_name = func_name;
    return zav_parse_main(parser);
}

Error run_stacked_parser(zav_session_t& session, uint32_t type, const char* name) {
    // Each nested input is a deeper call of this function, so the call stack is checked as well as
    // the number of inputs. With 500 inputs suspended, the next is refused.
    if (stack_exhausted() || zavkl_stk_count(session.input_stack) >= kMostStackedInputs) return too_deep();

    // Holds just the stack's node and is freed on return, so a session that runs many libraries
    // one after another does not grow by a node for each. The stream has a pool of its own.
    const Pool pool = ZAV_TRY(create_pool(session.pool));
    const uint32_t flags = type == ZAV_SESIO_STDIN ? ZAV_SESIO_READ | ZAV_SESIO_PROMPT : ZAV_SESIO_READ;
    zav_sesio_t* stream = nullptr;
    ZAV_TRY(zav_ses_io_open(&session, type, name, flags, nullptr, &stream));

    Error error = zavkl_stk_push(session.input_stack, 0, session.input, pool.get());
    if (!error) {
        session.input = stream;
        error = run_parser(session, nullptr);
        // The stack's node ends with the pool, so it is popped even if somebody has replaced the input.
        auto* outer = static_cast<zav_sesio_t*>(zavkl_stk_pop(session.input_stack));
        if (session.input == stream) session.input = outer;
    }
    // Reached also when the push or the parser failed, so the stream is closed in any case and
    // neither error hides the other.
    return zavkl_error_compose_create(error, zav_ses_io_close(&session, stream));
}

Error close_streams(zav_session_t& session, zav_sesio_t*& current, zavkl_stk_t* suspended) {
    Error errors;
    // Begins with the stream in use and goes on with the suspended ones, the latest first, until
    // the stack yields null. As current is a reference, the session's own pointer ends up null. A
    // failure to close one does not keep the others open.
    for (; current; current = static_cast<zav_sesio_t*>(zavkl_stk_pop(suspended))) {
        errors = zavkl_error_compose_create(errors, zav_ses_io_close(&session, current));
    }
    return errors;
}

}  // namespace

Result<Session> create_session(zav_hostctx_t* host, apr_pool_t* parent) {
    Pool pool = ZAV_TRY(create_pool(parent));
    auto* session = pool_new<zav_session_t>(pool.get());
    session->kind = ZAV_SES_LOCAL;
    session->start_time = apr_time_now();
    session->wall_start = zavkl_time_real();
    session->cpu_start = zavkl_time_cpu();
    session->host = host;
    // The world stands for "no communicator of its own", which tells zav_ses_destroy to free none.
    session->comm = zavmpiw_mpi_comm_world;
    ZAV_TRY(zavkl_stk_create(&session->input_stack, pool.get()));
    ZAV_TRY(zavkl_stk_create(&session->output_stack, pool.get()));
    session->pool = pool.release();
    // Undone by zav_ses_destroy. It comes after the last step that can fail, so that every guard
    // has a session whose destruction removes it.
    guard_output();
    return Session(session);
}

}  // namespace zav

using namespace zav;

zavkl_error_t* zav_ses_engine_init(apr_pool_t* parent) {
    constexpr const char* kContext = "Cannot initialize sessions engine.";
    Pool pool = ZAV_TRY(create_pool(parent, "MainSessionsPool"), kContext);
    ZAV_TRY(check_apr(apr_thread_mutex_create(&sessions.mutex, APR_THREAD_MUTEX_DEFAULT, pool.get())),
            kContext);
    sessions.pool = pool.release();
    return nullptr;
}

zavkl_error_t* zav_ses_engine_terminate(void) {
    if (!sessions.pool) return nullptr;
    ZAV_TRY(check_apr(apr_thread_mutex_destroy(sessions.mutex)),
            "Cannot terminate session engine correctly.");
    apr_pool_destroy(sessions.pool);
    sessions = {};
    return nullptr;
}

zavkl_error_t* zav_ses_local(zav_hostctx_t* host, uint32_t input_type, const char* input_name,
                             uint32_t output_type, const char* output_name) {
    constexpr const char* kContext = "Cannot start local session.";
    // What an earlier session in this process left behind must not be taken for a failure of this
    // one.
    forget_failure();
    forget_errors_met();
    Session session = ZAV_TRY(create_session(host, host->pool), kContext);
    // Until it is released below, the owner destroys the session if this fails, along with any
    // stream already opened.
    ZAV_TRY(set_up(*session, input_type, input_name, output_type, output_name), kContext);
    sessions.running.push_back(session.get());
    zav_ses_session(0, session.release());
    return nullptr;
}

int zav_ses_session(int number, zav_session_t* session) {
    log_main("Starting session %d...\n", number);
    session->number = number;
    const bool has_banners = session->kind != ZAV_SES_CLIENT;
    if (has_banners && ZavPrintStartBanner) zav_ses_print_start_banner(session);
    if (session->kind == ZAV_SES_SERVER) zav_ses_printf_r(session, 0, "end-of-server-data\n");

    // Type 0 runs on the input that the session already has. The error ends here: it is turned
    // into the exit status and printed while the output is still open.
    if (Error error = zav_ses_run_new_parser(session, 0, nullptr)) {
        ZavExitStatus = 1;
        print_and_log(*session, error);
    }
    // Comes after the error was printed, so that the transcript contains it. The status can also
    // have been set during the run without an error coming back, as a failed read of the input
    // does.
    if (ZavExitStatus != 0) record_failure();

    session->stop_time = apr_time_now();
    session->wall_stop = zavkl_time_real();
    session->cpu_stop = zavkl_time_cpu();
    if (has_banners && ZavPrintEndBanner) zav_ses_print_stop_banner(session);

    // Has to precede the destruction, or the list would hold a dangling pointer.
    forget(session);
    zav_ses_destroy(session);
    log_main("Finishing session %d...\n", number);
    return 0;
}

zavkl_error_t* zav_ses_run_new_parser(zav_session_t* session, uint32_t input_type, const char* name) {
    if (input_type == 0) return run_parser(*session, "<main>").wrap(kCannotRunParser);
    return run_stacked_parser(*session, input_type, name).wrap(kCannotRunParser);
}

zavkl_error_t* zav_ses_main_cycle(zav_session_t* session) {
    return zav_ses_run_new_parser(session, 0, nullptr);
}

zavkl_error_t* zav_ses_destroy(zav_session_t* session) {
    // Printed first, while the session still has its output. The session's pointer is cleared
    // beforehand, so the error cannot be handled twice.
    print_and_log(*session, std::exchange(session->pending_error, nullptr));

    Error errors = close_streams(*session, session->input, session->input_stack);
    if (Error error = close_streams(*session, session->output, session->output_stack)) {
        ZavExitStatus = 1;  // some file systems tell of lost output no sooner
        errors = zavkl_error_compose_create(errors, error);
    }
    if (session->listen_socket) {
        errors = zavkl_error_compose_create(errors, check_apr(apr_socket_close(session->listen_socket)));
    }
    if (session->comm != zavmpiw_mpi_comm_world) {
        report_outside_session(check_mpi(ZAVMPIW_MPI_Comm_free(&session->comm)));
    }
    // Needs the session and so must come before its pool goes, but after the streams were closed,
    // since closing still writes what is pending.
    report_lost_output(*session);

    apr_pool_destroy(session->pool);
    // The errors from closing wait until now and go to standard error and the log, as the
    // session's output no longer exists.
    report_outside_session(errors);
    unguard_output();
    // Frees the constants that MPFR caches, such as pi; a later session has them computed again.
    mpfr_free_cache();
    return nullptr;
}
