// Printing on a session.
//
// Pieces are collected in one buffer for the whole process, so that sessions which share standard output
// cannot overtake each other. At a terminal a line is written with one call as soon as it is finished, for
// whoever reads it there. Elsewhere finished lines are kept until the buffer is full and then written
// together, up to the last finished one: a call for each line was most of what printing cost. Every call
// ends at the end of a line, which keeps the lines of several MPI processes apart in a file that they share,
// unless one line is longer than the buffer. Whatever else may write to the same place, read what was
// printed or end the process flushes first (zav_ses_flush), so that nobody sees the order change.
#include "interpreter/session/output.hpp"

#include <apr_portable.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <zavxx/text.hpp>

#include "interpreter/session/log.hpp"

namespace zav {
namespace {

constexpr const char* kPrintFailed = "Session printf failed.";

// Later failures would only repeat the first ones.
constexpr int kMostErrorLinks = 8;

void collect_error(zav_session_t& session, Error error) {
    int links = 0;
    for (const zavkl_error_t* link = session.output_errors; link; link = link->cause) ++links;
    if (links < kMostErrorLinks) {
        session.output_errors = zavkl_error_compose_create(session.output_errors, error);
    } else {
        error.clear();
    }
}

bool is_terminal(apr_file_t* file) {
    apr_os_file_t descriptor{};
    return apr_os_file_get(&descriptor, file) == APR_SUCCESS && isatty(descriptor) == 1;
}

class PendingOutput {
public:
    void print(zav_session_t& session, std::string_view text) {
        if (session_ != &session || file_ != session.output->file) switch_to(session);
        const size_t last = text.rfind('\n');
        if (last == text.npos) return append(text);
        append(text.substr(0, last + 1));
        finished_ = size_;
        if (at_terminal_) write_finished();
        append(text.substr(last + 1));
    }

    void flush() {
        if (size_ > 0) write({bytes_, size_});
        size_ = finished_ = 0;
    }

    // After the flush and before the file is closed: another may be opened at its address, and be a terminal.
    void forget(const apr_file_t* file) {
        if (file != file_) return;
        session_ = nullptr;
        file_ = nullptr;
    }

private:
    static constexpr size_t kCapacity = size_t{64} * 1024;

    void switch_to(zav_session_t& session) {
        flush();
        session_ = &session;
        file_ = session.output->file;
        at_terminal_ = is_terminal(file_);
    }

    void append(std::string_view text) {
        if (text.size() > kCapacity - size_) write_finished();
        if (text.size() > kCapacity - size_) {
            // A line that does not fit whole goes out in pieces.
            flush();
            if (text.size() > kCapacity) return write(text);
        }
        std::memcpy(bytes_ + size_, text.data(), text.size());
        size_ += text.size();
    }

    // The unfinished line stays, at the start of the buffer.
    void write_finished() {
        if (finished_ == 0) return;
        write({bytes_, finished_});
        size_ -= finished_;
        std::memmove(bytes_, bytes_ + finished_, size_);
        finished_ = 0;
    }

    void write(std::string_view text) const {
        const apr_status_t status = apr_file_write_full(file_, text.data(), text.size(), nullptr);
        if (status != APR_SUCCESS) collect_error(*session_, check_apr(status).wrap(kPrintFailed));
    }

    // Where the bytes go; the session collects the errors of writing them.
    zav_session_t* session_ = nullptr;
    apr_file_t* file_ = nullptr;
    bool at_terminal_ = false;

    size_t size_ = 0;
    size_t finished_ = 0;  // the bytes up to the end of the last finished line
    char bytes_[kCapacity]{};
};

constinit PendingOutput pending;

int guards = 0;
zavkl_malfunction_fn guarded_handler = nullptr;

void flush_and_malfunction(zavkl_error_t* chain) {
    pending.flush();
    guarded_handler(chain);
}

std::string transcript;
std::string failure_text;

struct {
    std::string* text = nullptr;
    size_t most = 0;
} copy;

void transcribe(std::string_view text) {
    constexpr size_t kKept = size_t{16} * 1024;
    transcript.append(text);
    if (transcript.size() > 2 * kKept) transcript.erase(0, transcript.size() - kKept);
    if (copy.text && copy.text->size() < copy.most) {
        copy.text->append(text.substr(0, copy.most - copy.text->size()));
    }
}

bool is_addressed(int rank) {
    return rank < 0 || rank == ZavMpiRank;
}

bool is_transcribed(int rank) {
    return ZavMpiSize > 1 && rank == 0;
}

}  // namespace

void guard_output() {
    if (guards++ == 0 && !guarded_handler) {
        guarded_handler = zavkl_error_set_malfunction_handler(flush_and_malfunction);
    }
}

// A handler that was installed meanwhile stays, and may go on calling ours.
void unguard_output() {
    if (--guards == 0 && zavkl_error_get_malfunction_handler() == flush_and_malfunction) {
        zavkl_error_set_malfunction_handler(std::exchange(guarded_handler, nullptr));
    }
}

void flush_before_closing(const apr_file_t* file) {
    pending.flush();
    pending.forget(file);
}

void restart_transcript() {
    if (ZavExitStatus == 0) transcript.clear();
}

void copy_transcript_to(std::string* text, size_t most) {
    copy = {text, most};
}

void record_failure() {
    if (failure_text.empty()) failure_text = transcript;
}

void forget_failure() {
    transcript.clear();
    failure_text.clear();
}

void report_lost_output(zav_session_t& session) {
    if (!session.output_errors) return;
    ZavExitStatus = 1;
    if (ZavMpiSize > 1 && failure_text.empty()) failure_text = std::string(kPrintFailed) + '\n';
    report_outside_session(std::exchange(session.output_errors, nullptr));
}

void report_outside_session(Error error) {
    if (!error) return;
    pending.flush();
    zavkl_error_handle(error, zavkl_error_stdhandler, nullptr);
    log_chain(error);
    error.clear();
}

// What is pending is the old file's, and what this scope leaves unfinished the new one's.
ToStandardError::ToStandardError(zav_session_t& session) {
    apr_file_t* errors = nullptr;
    if (!session.output || apr_file_open_stderr(&errors, session.pool) != APR_SUCCESS) return;
    pending.flush();
    session_ = &session;
    output_ = std::exchange(session.output->file, errors);
}

ToStandardError::~ToStandardError() {
    if (!session_) return;
    pending.flush();
    session_->output->file = output_;
}

}  // namespace zav

using namespace zav;

void zav_ses_write_r(zav_session_t* session, int rank, const char* bytes, size_t length) {
    if (is_transcribed(rank)) [[unlikely]] {
        transcribe({bytes, length});
    }
    if (!is_addressed(rank) || !session || !session->output) return;
    if (session->output->type != ZAV_SESIO_STDOUT && session->output->type != ZAV_SESIO_FILE) {
        return malfunction({}, "Invalid session io type.");
    }
    pending.print(*session, {bytes, length});
}

void zav_ses_vprintf_r(zav_session_t* session, int rank, const char* format, va_list arguments) {
    if (!session || !(is_addressed(rank) || is_transcribed(rank))) return;

    // Most texts are short enough to be formatted once, and without an allocation.
    char short_text[256];
    const int length = zavkl_str_vsnprintf(short_text, sizeof short_text, format, arguments);
    if (length < 0) return collect_error(*session, fail(0, kPrintFailed));
    if (std::cmp_less(length, sizeof short_text)) return zav_ses_write_r(session, rank, short_text, length);

    Text text;
    text.vappendf(format, arguments);
    zav_ses_write_r(session, rank, text.c_str(), text.size());
}

void zav_ses_printf_r(zav_session_t* session, int rank, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    zav_ses_vprintf_r(session, rank, format, arguments);
    va_end(arguments);
}

void zav_ses_errprintf(zav_session_t* session, void*, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    zav_ses_vprintf_r(session, 0, format, arguments);
    va_end(arguments);
}

void zav_ses_errhandler(const char* line, void* session) {
    zav_ses_errprintf(static_cast<zav_session_t*>(session), nullptr, "%s\n", line);
}

void zav_ses_flush(zav_session_t*) {
    pending.flush();
}

const char* zav_ses_failure_text(void) {
    return failure_text.c_str();
}
