// The main log, which the host may not have opened.
#pragma once

#include <zav/config.h>
#include <zavkl/log.h>

#include <zavxx/text.hpp>

namespace zav {

ZAVKL_PRINTF(1, 2) inline void log_main(const char* format, ...) {
    if (!ZavMainLog) return;
    Text text;
    va_list arguments;
    va_start(arguments, format);
    text.vappendf(format, arguments);
    va_end(arguments);
    zavkl_log_printf(ZavMainLog, "%s", text.c_str());
}

// Leaves the chain to the caller.
inline void log_chain(zavkl_error_t* chain) {
    if (ZavMainLog) zavkl_error_handle(chain, zavkl_log_errhandler, ZavMainLog);
}

}  // namespace zav
