// What the rest of the session code needs of printing.
#pragma once

#include <zav/session.h>

#include <string>
#include <zavxx/error.hpp>

namespace zav {

// Between these two calls, which nest, a malfunction writes the unfinished line before it aborts.
void guard_output();
void unguard_output();

// Writes what is pending, for the file is about to be closed.
void flush_before_closing(const apr_file_t* file);

// In an MPI job every process keeps the end of what it printed for process 0, so that one that fails can
// say why. This drops what cannot be about a failure: call it where an error's text would begin.
void restart_transcript();

// Until it is called again, what is transcribed is also appended to the text, until that has `most` bytes.
// Null for none.
void copy_transcript_to(std::string* text, size_t most);

// Makes the transcript what zav_ses_failure_text answers, unless a failure was recorded before.
void record_failure();
void forget_failure();

// Prints and clears the session's write errors; there being any is a failure.
void report_lost_output(zav_session_t& session);

// Prints and clears a chain on standard error and in the main log.
void report_outside_session(Error error);

// Sends what the session prints to standard error instead, until the end of the scope.
class ToStandardError {
public:
    explicit ToStandardError(zav_session_t& session);
    ToStandardError(const ToStandardError&) = delete;
    ~ToStandardError();

private:
    zav_session_t* session_ = nullptr;  // null when it could not be done
    apr_file_t* output_ = nullptr;
};

}  // namespace zav
