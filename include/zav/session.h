/* Sessions: one run of the interpreter over one input, with its streams.
 *
 * Whatever the user is to read is printed on a session. Printing never fails: lost output is reported on
 * standard error when the session ends, and sets ZavExitStatus. */
#ifndef ZAV_SESSION_H
#define ZAV_SESSION_H

#include <apr_file_io.h>
#include <apr_network_io.h>
#include <apr_time.h>
#include <zav/types.h>
#include <zavmpiw/mpiw.h>

ZAVKL_BEGIN_API

/* The host's context; the host owns it. */
struct zav_hostctx_t {
    apr_pool_t* pool; /* the parent of the sessions' pools */
    int32_t pid;
};

/* Kinds of session. */
enum { ZAV_SES_LOCAL = 1, ZAV_SES_SERVER = 2, ZAV_SES_CLIENT = 3 };

/* Types of stream. */
enum { ZAV_SESIO_STDIN = 1, ZAV_SESIO_STDOUT = 2, ZAV_SESIO_FILE = 3, ZAV_SESIO_SOCKET = 4 };

/* Flags of a stream. */
enum {
    ZAV_SESIO_READ = 1,
    ZAV_SESIO_WRITE = 2,
    ZAV_SESIO_PROMPT = 4,
    ZAV_SESIO_FANOUT = 8 /* process 0 forwards its lines to the others */
};

enum { ZAV_SES_IP_SIZE = 200 };

typedef struct zav_sesio_t {
    uint32_t type;
    uint32_t flags;
    apr_file_t* file;
    apr_file_t* prompt_out;
    apr_socket_t* socket;
    const char* name;
    const char* prompt;
    apr_pool_t* pool;
    apr_socket_t** peers; /* on process 0: ZavMpiSize slots, the first unused, in order of arrival */
} zav_sesio_t;

struct zav_session_t {
    uint32_t kind;
    apr_time_t start_time;
    apr_time_t stop_time;
    double wall_start; /* these four in seconds */
    double wall_stop;
    double cpu_start;
    double cpu_stop;
    apr_pool_t* pool;
    zav_hostctx_t* host;
    int number;
    struct zavkl_stk_t* input_stack; /* the inputs that wait while a library is read */
    struct zavkl_stk_t* output_stack;
    zav_sesio_t* input;
    zav_sesio_t* output;
    uint32_t stop; /* ends the cycle loops of all its parsers */

    /* Both are reported and cleared when the session is destroyed. */
    zavkl_error_t* pending_error;
    zavkl_error_t* output_errors;

    /* The session's own duplicate of MPI's world, and where process 0 listens for the others. */
    zavmpiw_comm_t comm;
    uint32_t node0_port;
    char node0_ip[ZAV_SES_IP_SIZE];
    apr_socket_t* listen_socket;
};

/* ---- For the host ---- */

/* Before the first session, and as the first step of the shut-down. */
zavkl_error_t* zav_ses_engine_init(apr_pool_t* parent);
zavkl_error_t* zav_ses_engine_terminate(void);

/* Runs a session from ZAV_SESIO_STDIN or ZAV_SESIO_FILE to ZAV_SESIO_STDOUT or ZAV_SESIO_FILE. Only a
 * failure to set it up is returned; the script's own are printed. Collective in an MPI job. */
zavkl_error_t* zav_ses_local(zav_hostctx_t* host, uint32_t input_type, const char* input_name,
                             uint32_t output_type, const char* output_name);

/* In an MPI job only process 0 shows errors. This is what this process had to say about the one that made
 * its last session set ZavExitStatus, shown or not; "" in a job of one. Good until the next session. */
const char* zav_ses_failure_text(void);

/* The most errors whose texts a process keeps, of those it carried on from. */
enum { ZAV_SES_ERRORS_KEPT = 8 };

/* The errors that this process showed in its last session, or in an MPI job would have shown on process 0,
 * and then carried on from, so that the job can tell each once. Good until the next session. */
typedef struct zav_ses_errors_met_t {
    int count;                                  /* of those kept: the first distinct ones, in order */
    const char* texts[ZAV_SES_ERRORS_KEPT];     /* whole lines, as process 0 shows them */
    uint32_t fingerprints[ZAV_SES_ERRORS_KEPT]; /* of the texts */
    uint32_t further;                           /* errors besides the kept ones and their repetitions */
    uint32_t further_sum;                       /* of their fingerprints, wrapping around */
} zav_ses_errors_met_t;

/* Kept only in an MPI job; in a job of one process there is nobody to tell. */
const zav_ses_errors_met_t* zav_ses_errors_met(void);

/* An error's text as a number, the same on every process that met the error though the addresses and
 * numbers of objects in it differ from process to process. Odd, and so never 0. */
uint32_t zav_ses_error_fingerprint(const char* text);

/* ---- Running ---- */

/* Runs a session to its end, between its banners, and destroys it. Returns 0. */
int zav_ses_session(int number, zav_session_t* session);

/* Runs a parser over the current input if the type is 0, else over a stream that is opened for it. */
zavkl_error_t* zav_ses_run_new_parser(zav_session_t* session, uint32_t input_type, const char* name);

/* Runs a parser over the current input. */
zavkl_error_t* zav_ses_main_cycle(zav_session_t* session);

/* Closes the streams and frees the session. What fails is printed; the result is NULL. */
zavkl_error_t* zav_ses_destroy(zav_session_t* session);

void zav_ses_print_start_banner(zav_session_t* session);
void zav_ses_print_stop_banner(zav_session_t* session);

/* ---- Streams ---- */

/* `name` is a file's path; it and `prompt` may be NULL for the defaults. A failure stores NULL. */
zavkl_error_t* zav_ses_io_open(zav_session_t* session, uint32_t type, const char* name, uint32_t flags,
                               const char* prompt, zav_sesio_t** out);
zavkl_error_t* zav_ses_io_close(zav_session_t* session, zav_sesio_t* stream);

/* Open the session's input and its output. Collective in an MPI job. */
zavkl_error_t* zav_ses_inp_init(zav_session_t* session, uint32_t type, const char* name);
zavkl_error_t* zav_ses_out_init(zav_session_t* session, uint32_t type, const char* name);

/* Reads a line, or as much of it as fits. The rest of the buffer is zeroed, so a NUL in the line ends its
 * text for a caller that reads it as a string. The end of the input is ZAVKL_EC_IO_EOF. */
zavkl_error_t* zav_ses_read_input(zav_session_t* session, char* buffer, size_t size);

/* ---- Printing. Only the MPI process `rank` prints; all do if it is negative. ---- */

void zav_ses_write_r(zav_session_t* session, int rank, const char* bytes, size_t length);
void zav_ses_printf_r(zav_session_t* session, int rank, const char* format, ...) ZAVKL_PRINTF(3, 4);
void zav_ses_vprintf_r(zav_session_t* session, int rank, const char* format, va_list arguments);

/* Prints on process 0. */
void zav_ses_errprintf(zav_session_t* session, void* unused, const char* format, ...) ZAVKL_PRINTF(3, 4);

/* The line handler with which zavkl_error_handle prints a chain on a session. */
void zav_ses_errhandler(const char* line, void* session);

/* At a terminal a line is written when it is finished; elsewhere finished lines are held and written in
 * large pieces. This writes all that is held, an unfinished line too, and must be called before anything
 * else may write to the same place: a child process, or a trace. NULL is allowed. */
void zav_ses_flush(zav_session_t* session);

/* ---- Script libraries ---- */

/* Finds `name`.zav and runs it in the parser's session. An empty library is ZavImportLibIsEmptyEC. Unless
 * `reimport` is set, one whose text was imported before is ZavAlreadyImportedLibEC. */
zavkl_error_t* zav_parse_import(zav_parser_t* parser, const char* name, int reimport);

/* Runs the file at the path. */
zavkl_error_t* zav_parse_file(zav_parser_t* parser, const char* path);

/* ---- Keeping the processes of an MPI job in step ---- */

zavmpiw_comm_t zav_parse_get_mpicomm(const zav_parser_t* parser);

/* Collective: fails with ZavMPISynchEC on every process unless all of them pass the same code. */
zavkl_error_t* zav_parse_mpi_synch_i(int code, zav_parser_t* parser, uint32_t line, const char* file,
                                     const char* func);

/* Reserves `*code`, or stores a new code there if it is less than 1. Fails if the code is taken. */
zavkl_error_t* zav_mpisynch_code_register(int* code);
zavkl_error_t* zav_mpisynch_code_deregister(int code);

/* Whether the code is reserved. */
int zav_mpisynch_query_code(int code);

ZAVKL_END_API

#endif
