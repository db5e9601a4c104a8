// The state that all of the engine shares, and that its fast paths read.
#pragma once

#include <zav/parser.h>

#include <cstdint>
#include <zavxx/error.hpp>

namespace zav {

// Two build options that exist for the tests: whatever they are set to, scripts print the same.
inline constexpr bool kShortcutsBuilt = ZAV_SHORTCUTS;
inline constexpr bool kSweepEverywhere = ZAV_SWEEP_EVERYWHERE;

struct Runtime {
    // The context in which script code runs; null while only the host is at work.
    zav_parser_t* parser = nullptr;
    uint32_t parser_id = 0;

    // True while the watched built-in methods are in place and nothing is traced. Only then are new
    // numbers, nil and booleans left unboxed, and operators worked out without calling them.
    bool shortcuts = false;

    // Whether emitting the loop signal could have any effect.
    bool loop_signal_due = false;

    // Raised by every change to a method table, package list or superclass; stamps all lookup caches.
    uint64_t epoch = 1;

    // Counts objects destroyed while somebody held them, so that a container knows when to look for any.
    uint64_t deaths_while_held = 0;

    uintptr_t stack_limit = 0;

    // Counts the failures of the stack guard, so that a recursion can tell that it met the guard somewhere.
    uint64_t too_deep_failures = 0;
};

inline constinit Runtime runtime;

// Every recursion whose depth a script controls asks this first.
inline bool stack_exhausted() {
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < runtime.stack_limit;
}

// "Nesting is too deep."
Error too_deep();

// Opens every C entry point that may run script code. A null parser leaves the current one in place.
class ParserScope {
public:
    explicit ParserScope(zav_parser_t* parser);
    ParserScope(const ParserScope&) = delete;
    ~ParserScope();

private:
    zav_parser_t* outer_;
};

// Gives a variable another value until the end of the scope.
template <typename T>
class Override {
public:
    Override(T& variable, std::type_identity_t<T> value)
        : variable_(variable), saved_(std::exchange(variable, value)) {}
    Override(const Override&) = delete;
    ~Override() { variable_ = saved_; }

private:
    T& variable_;
    T saved_;
};

// Gives an exported signal variable a new code.
Error register_signal(uint32_t* code);

// Prints and clears an error that has no caller to go to: on the session, else in the main log, else on
// standard error.
void report(Error error);

}  // namespace zav
