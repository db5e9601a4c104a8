/*
 * Keeps the shared runtime state in step with entry into the engine. A ParserScope sets the
 * current parser, and the outermost one also sets the stack limit that stack_exhausted() compares
 * with. Errors that have no caller end in report(), which chooses its output by whether a parser
 * is current.
 */
#include "engine/runtime/runtime.hpp"

#include <zav/config.h>
#include <zav/errors.h>
#include <zavkl/log.h>
#include <zavkl/signal.h>

#include <algorithm>

#include "engine/upcalls.hpp"
#include "platform/os/stack.hpp"

namespace zav {
namespace {

// What lies below the limit is for the work that does not ask: making the exception, printing, GMP.
uintptr_t stack_limit_of_this_thread() {
    static constexpr size_t kReserve = size_t{512} << 10;
    static constexpr size_t kMostUsed = size_t{1} << 30;  // of a stack without a limit

    thread_local const uintptr_t limit = [] {
        const os::StackBounds stack = os::stack_bounds();
        const size_t size = std::min(stack.size, kMostUsed);
        // With 8 MiB of stack the limit lies 7.5 MiB below the top. With 256 KiB, half is reserved
        // instead of 512 KiB, so the limit stays inside the stack.
        return stack.top - size + std::min(kReserve, size / 2);
    }();
    return limit;
}

void set_parser(zav_parser_t* parser) {
    runtime.parser = parser;
    runtime.parser_id = parser ? parser->id : 0;
}

}  // namespace

Error too_deep() {
    ++runtime.too_deep_failures;
    return fail(ZavInternalEC, "Nesting is too deep.");
}

ParserScope::ParserScope(zav_parser_t* parser) : outer_(runtime.parser) {
    // Without an outer parser the call may come from another thread, whose stack lies elsewhere.
    if (!outer_) runtime.stack_limit = stack_limit_of_this_thread();
    if (parser) set_parser(parser);
}

ParserScope::~ParserScope() {
    set_parser(outer_);
}

Error register_signal(uint32_t* code) {
    int32_t registered = 0;
    // Registering into a local leaves *code as it was on failure.
    ZAV_TRY(zavkl_objsig_register(&registered, nullptr));
    *code = registered;
    return {};
}

void report(Error error) {
    if (!error) return;
    if (runtime.parser) return print_error(error);
    // Puts held script output ahead of the error.
    flush_output();
    zavkl_error_clear(ZavMainLog ? zavkl_error_handle(error, zavkl_log_errhandler, ZavMainLog)
                                 : zavkl_error_handle(error, zavkl_error_stdhandler, nullptr));
}

}  // namespace zav
