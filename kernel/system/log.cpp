// Log files. A message is put together on the stack, date and all, and written in one call, which is what
// keeps the lines of different threads apart.
#include <apr_strings.h>
#include <zavkl/log.h>
#include <zavkl/str.h>

#include <zavxx/owners.hpp>

using namespace zav;

namespace {

constexpr size_t kMessageSize = 1000;
constexpr size_t kStampSize = APR_CTIME_LEN + sizeof ": ";
constexpr char kCannotWrite[] = "Cannot write to log.";

Error open_file(zavkl_log_t& log) {
    constexpr apr_int32_t kFlags = APR_FOPEN_WRITE | APR_FOPEN_CREATE | APR_FOPEN_APPEND;
    return check_apr(apr_file_open(&log.file, log.filename, kFlags, APR_FPROT_OS_DEFAULT, log.pool))
        .wrapf("Can't open file '%s'", log.filename);
}

void write_message(zavkl_log_t& log, const char* stamp, const char* format, va_list arguments) {
    char line[kStampSize + kMessageSize];
    zavkl_str_vsnprintf(line + zavkl_str_strlcpy(line, stamp, kStampSize), kMessageSize, format, arguments);
    if (line[0] != '\0') check_apr(apr_file_puts(line, log.file)).wrap(kCannotWrite).report();
}

}  // namespace

zavkl_error_t* zavkl_log_create(zavkl_log_t** log, const char* filename, apr_pool_t* parent) {
    constexpr char kContext[] = "Cannot create log.";
    apr_pool_t* pool = ZAV_TRY(create_pool(parent), kContext).release();
    *log = pool_new<zavkl_log_t>(pool);
    **log = {.pool = pool, .filename = apr_pstrdup(pool, filename)};
    return open_file(**log).wrap(kContext);
}

void zavkl_log_terminate(zavkl_log_t* log) {
    check_apr(apr_file_close(log->file)).report();
}

void zavkl_log_printf(zavkl_log_t* log, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    write_message(*log, "", format, arguments);
    va_end(arguments);
}

void zavkl_log_dtprintf(zavkl_log_t* log, const char* format, ...) {
    char stamp[kStampSize] = "";
    check_apr(apr_ctime(stamp, apr_time_now())).wrap(kCannotWrite).report();
    zavkl_str_strlcat(stamp, ": ", sizeof stamp);

    va_list arguments;
    va_start(arguments, format);
    write_message(*log, stamp, format, arguments);
    va_end(arguments);
}

void zavkl_log_errhandler(const char* line, void* log) {
    zavkl_log_printf(static_cast<zavkl_log_t*>(log), "%s\n", line);
}
