/* Log files: append-only text, unbuffered, without levels.
 *
 * Each message is one write, so several threads may share a log. Writing reports its failures on standard
 * error and goes on. */
#ifndef ZAVKL_LOG_H
#define ZAVKL_LOG_H

#include <apr_file_io.h>
#include <zavkl/error.h>

ZAVKL_BEGIN_API

typedef struct zavkl_log_t {
    apr_pool_t* pool;
    apr_file_t* file;
    const char* filename;
} zavkl_log_t;

/* Opens the file for appending, creating it if need be. The log lives as long as the parent pool. *log is
 * delivered even when the file cannot be opened, but must then not be used. */
zavkl_error_t* zavkl_log_create(zavkl_log_t** log, const char* filename, apr_pool_t* parent);

/* Closes the file. */
void zavkl_log_terminate(zavkl_log_t* log);

/* Appends at most 999 bytes of the formatted text, and adds no line end. */
void zavkl_log_printf(zavkl_log_t* log, const char* format, ...) ZAVKL_PRINTF(2, 3);

/* The same behind the local date and time and ": ". */
void zavkl_log_dtprintf(zavkl_log_t* log, const char* format, ...) ZAVKL_PRINTF(2, 3);

/* The line handler with which zavkl_error_handle prints to a zavkl_log_t. */
void zavkl_log_errhandler(const char* line, void* log);

ZAVKL_END_API

#endif
