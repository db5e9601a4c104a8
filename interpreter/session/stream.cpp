// The streams of a session: opening, reading and closing.
#include <apr_strings.h>
#include <zav/config.h>

#include <algorithm>
#include <zavxx/owners.hpp>

#include "engine/runtime/errors.hpp"
#include "interpreter/session/fanout.hpp"
#include "interpreter/session/output.hpp"
#include "interpreter/session/session.hpp"

namespace zav {
namespace {

// Opens a session's streams over files, standard input and output or sockets, reads the input line
// by line and closes the streams again. Each stream lives in a pool of its own below the
// session's, and closing it ends both. In an MPI job process 0 reads standard input and forwards
// the lines, while the others receive them through a socket; a file is opened by every process for
// itself. Before a line is read, pending output is flushed if somebody may be waiting for it.
constexpr const char* kCannotOpen = "Cannot open input source for session.";

// A null prompt stands for the default one and counts only with the prompt flag. The write mode is
// used just for files opened for writing.
struct Request {
    uint32_t type;
    const char* name;
    uint32_t flags;
    const char* prompt = nullptr;
    apr_int32_t write_mode = APR_FOPEN_TRUNCATE;
};

Error open_file(zav_sesio_t& stream, apr_int32_t write_mode) {
    if (!stream.name) return fail(ZAVKL_EC_IO_OPEN);
    apr_int32_t mode = 0;
    if (stream.flags & ZAV_SESIO_READ) mode |= APR_FOPEN_READ;
    // A file that is only read is buffered by APR, which makes reading it byte by byte cheap. One
    // opened for writing is created if need be and has no APR buffer, so what is written to it
    // goes straight to the system.
    mode |=
        stream.flags & ZAV_SESIO_WRITE ? APR_FOPEN_WRITE | APR_FOPEN_CREATE | write_mode : APR_FOPEN_BUFFERED;
    const apr_status_t status =
        apr_file_open(&stream.file, stream.name, mode, APR_FPROT_OS_DEFAULT, stream.pool);
    if (status == APR_SUCCESS) return {};
    return zavkl_error_aprwrapf_i(status, 0, nullptr, nullptr, "Cannot open file '%s'", stream.name);
}

Error open_device(zav_sesio_t& stream, apr_int32_t write_mode) {
    // Keeps a name that the caller gave; these names are for streams opened without one.
    const auto name_by_default = [&](const char* name) { stream.name = stream.name ? stream.name : name; };
    switch (stream.type) {
        case ZAV_SESIO_STDIN:
            name_by_default("stdin:");
            return check_apr(apr_file_open_flags_stdin(&stream.file, APR_FOPEN_BUFFERED, stream.pool));
        case ZAV_SESIO_STDOUT:
            name_by_default("stdout:");
            return check_apr(apr_file_open_stdout(&stream.file, stream.pool));
        case ZAV_SESIO_FILE: return open_file(stream, write_mode);
        case ZAV_SESIO_SOCKET:
            name_by_default("socket:");
            return check_apr(
                apr_socket_create(&stream.socket, APR_INET, SOCK_STREAM, APR_PROTO_TCP, stream.pool));
        default: malfunction({}, "Invalid session io type."); return fail(ZAVKL_EC_IO_NOT_APPLICABLE);
    }
}

Result<zav_sesio_t*> open_stream(zav_session_t& session, const Request& request) {
    Pool pool = ZAV_TRY(create_pool(session.pool), kCannotOpen);
    auto* stream = pool_new<zav_sesio_t>(pool.get());
    stream->type = request.type;
    // Only process 0 prompts, or each prompt would appear once per process.
    stream->flags = ZavMpiRank == 0 ? request.flags : request.flags & ~ZAV_SESIO_PROMPT;
    stream->pool = pool.get();
    // Copying a null name gives null, which open_device then replaces by a default or, for a file,
    // refuses.
    stream->name = apr_pstrdup(pool.get(), request.name);
    ZAV_TRY(open_device(*stream, request.write_mode), kCannotOpen);

    if (stream->flags & ZAV_SESIO_PROMPT) {
        // The prompt has its own handle on standard output and so reaches the terminal even when
        // the session's output goes to a file.
        ZAV_TRY(check_apr(apr_file_open_stdout(&stream->prompt_out, pool.get())), kCannotOpen);
        stream->prompt = request.prompt ? apr_pstrdup(pool.get(), request.prompt) : "zav> ";
    }
    if (stream->flags & ZAV_SESIO_FANOUT && ZavMpiSize > 1)
        ZAV_TRY(connect_peers(session, *stream), kCannotOpen);
    pool.release();
    return stream;
}

Result<zav_sesio_t*> open_input(zav_session_t& session, uint32_t type, const char* name) {
    if (type == ZAV_SESIO_FILE) return open_stream(session, {type, name, ZAV_SESIO_READ});
    // Null without an error means a type that cannot be an input; set_up reports it.
    if (type != ZAV_SESIO_STDIN) return static_cast<zav_sesio_t*>(nullptr);
    const uint32_t flags = ZavMpiSize > 1 ? ZAV_SESIO_READ | ZAV_SESIO_FANOUT : ZAV_SESIO_READ;
    // With 4 processes, rank 0 opens standard input with a prompt and ranks 1 to 3 open sockets;
    // all four have the fan-out flag. A single process gets neither flag nor socket.
    if (ZavMpiRank != 0) return open_stream(session, {ZAV_SESIO_SOCKET, name, flags});
    return open_stream(session, {ZAV_SESIO_STDIN, name, flags | ZAV_SESIO_PROMPT});
}

// The processes of a job share an output file: all append to it, and none before process 0 has emptied it.
Error open_output(zav_session_t& session, uint32_t type, const char* name) {
    Request request{type, name, ZAV_SESIO_WRITE};
    const bool shared = type == ZAV_SESIO_FILE && ZavMpiSize > 1;
    if (shared)
        request.write_mode = ZavMpiRank == 0 ? APR_FOPEN_APPEND | APR_FOPEN_TRUNCATE : APR_FOPEN_APPEND;
    // An error is not returned before the barrier: all processes have to enter it, and one that
    // left early would keep the others waiting.
    const Error error = open_stream(session, request).store(&session.output);
    return shared ? Error(zavkl_error_compose_create(error, check_mpi(ZAVMPIW_MPI_Barrier(session.comm))))
                  : error;
}

// Byte by byte, for a NUL is data like any other and only the length tells where the line ends.
Result<size_t> read_from_file(apr_file_t* file, std::span<char> buffer) {
    size_t length = 0;
    // One byte is kept for the final NUL. With a buffer of 8, "abcdefghij" and its newline arrive
    // as "abcdefg" and then "hij" with the newline. A buffer of 0 or 1 bytes reads nothing and
    // gives length 0 without an error.
    while (length + 1 < buffer.size()) {
        const apr_status_t status = apr_file_getc(&buffer[length], file);
        if (status != APR_SUCCESS) {
            if (length > 0) break;  // the next read meets the end or the failure again
            // The end is reported only when nothing was read, so a last line without a newline is
            // still delivered.
            if (APR_STATUS_IS_EOF(status)) return fail(ZAVKL_EC_IO_EOF);
            return check_apr(status);
        }
        if (buffer[length++] == '\n') break;
    }
    return length;
}

Result<size_t> read_line(const zav_sesio_t& stream, std::span<char> buffer) {
    if (stream.type == ZAV_SESIO_SOCKET) return receive_line(stream, buffer);
    if (stream.type != ZAV_SESIO_STDIN && stream.type != ZAV_SESIO_FILE) {
        malfunction({}, "Invalid session io type");
        return fail(ZAVKL_EC_IO_NOT_APPLICABLE);
    }
    if (stream.peers) return read_and_forward(stream, buffer);
    return read_from_file(stream.file, buffer);
}

// Whoever feeds the input may wait for what was printed before writing the next line, as a person at the
// prompt does, unless it is a regular file. It is asked at every line, which costs little beside the line.
bool may_answer_output(const zav_sesio_t& stream) {
    if (stream.type != ZAV_SESIO_FILE && stream.type != ZAV_SESIO_STDIN) return true;
    apr_finfo_t info{};
    // If the file cannot be queried, the answer is yes: a needless flush costs little, a missing
    // one could leave both sides waiting.
    return apr_file_info_get(&info, APR_FINFO_TYPE, stream.file) != APR_SUCCESS || info.filetype != APR_REG;
}

}  // namespace

Result<size_t> read_input(zav_session_t& session, std::span<char> buffer) {
    // The readers write no NUL themselves; this is what terminates the line.
    std::ranges::fill(buffer, '\0');
    const zav_sesio_t* stream = session.input;
    // The prompt is written straight away, so it must come after what was printed before it.
    const bool prompts = stream && stream->flags & ZAV_SESIO_PROMPT && stream->prompt_out;
    if (!stream || prompts || may_answer_output(*stream)) zav_ses_flush(&session);
    restart_transcript();

    if (prompts) apr_file_puts(stream->prompt, stream->prompt_out);
    Result<size_t> length = stream ? read_line(*stream, buffer) : fail(ZAVKL_EC_IO_NOT_OPENED);
    // The end of input is how a session normally finishes. Any other failure marks the process as
    // failed, whatever the caller does with the error.
    if (const Error& error = length.error(); error && error->code != ZAVKL_EC_IO_EOF) ZavExitStatus = 1;
    return std::move(length).wrap("Failed reading session input.");
}

}  // namespace zav

using namespace zav;

zavkl_error_t* zav_ses_io_open(zav_session_t* session, uint32_t type, const char* name, uint32_t flags,
                               const char* prompt, zav_sesio_t** out) {
    *out = nullptr;
    // The write mode keeps its default, so a file opened for writing through here is emptied.
    return open_stream(*session, {type, name, flags, prompt}).store(out);
}

zavkl_error_t* zav_ses_io_close(zav_session_t*, zav_sesio_t* stream) {
    flush_before_closing(stream->file);
    // The stream lies in this pool, so the pool is destroyed on return, after the last use of the
    // stream.
    const Pool pool(stream->pool);
    zavkl_error_t* errors = nullptr;
    const auto note = [&](apr_status_t status) {
        errors = zavkl_error_compose_create(errors, check_apr(status));
    };

    // Standard input and output are not closed here, as they belong to the process and not to the
    // stream.
    if (stream->type == ZAV_SESIO_FILE) note(apr_file_close(stream->file));
    // Slot 0 would be process 0 itself, which has no socket to its own.
    for (int slot = 1; stream->peers && slot < ZavMpiSize; ++slot)
        note(apr_socket_close(stream->peers[slot]));
    if (stream->socket) note(apr_socket_close(stream->socket));
    return errors;
}

zavkl_error_t* zav_ses_inp_init(zav_session_t* session, uint32_t type, const char* name) {
    return open_input(*session, type, name)
        .store(&session->input)
        .wrap("Cannot initialize session input stream.");
}

zavkl_error_t* zav_ses_out_init(zav_session_t* session, uint32_t type, const char* name) {
    // What was printed so far belongs to the old output and has to leave before that is replaced.
    zav_ses_flush(session);
    return open_output(*session, type, name).wrap("Cannot initialize session output stream.");
}

zavkl_error_t* zav_ses_read_input(zav_session_t* session, char* buffer, size_t size) {
    return read_input(*session, {buffer, size}).error();
}
