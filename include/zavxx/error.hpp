// Error chains as C++ code uses them. Like everything in this folder it is header-only and built on the
// C API alone, so Zav's own libraries and anyone's plug-in can share it.
//
//     Result<int64_t> parse_count(const char* text) {
//         int64_t count = 0;
//         ZAV_TRY(zavkl_str_to_int64(text, &count), "Cannot read the count.");
//         if (count < 0) return failf(0, "Negative count %ld.", count);
//         return count;
//     }
#pragma once

#include <zavkl/error.h>

#include <cstdarg>
#include <cstdio>
#include <type_traits>
#include <utility>

namespace zav {

// A chain on its way to whoever handles it, or nothing for success. It converts to and from the C
// pointer and is as cheap; the compiler objects when one is dropped.
class [[nodiscard]] Error {
public:
    constexpr Error() = default;
    constexpr Error(zavkl_error_t* chain) : chain_(chain) {}

    constexpr operator zavkl_error_t*() const { return chain_; }
    zavkl_error_t* operator->() const { return chain_; }

    // Puts a context sentence in front of a failure; success stays success.
    Error wrap(const char* context) const {
        return chain_ ? zavkl_error_quick_wrap_i(0, nullptr, nullptr, chain_, context) : nullptr;
    }

    ZAVKL_PRINTF(2, 3) Error wrapf(const char* format, ...) const {
        if (!chain_) return {};
        va_list arguments;
        va_start(arguments, format);
        const Error wrapped = zavkl_error_vcreatef_i(chain_->type, chain_->code, 0, nullptr, nullptr, chain_,
                                                     format, arguments);
        va_end(arguments);
        return wrapped;
    }

    // Frees the chain and tells whether there was one.
    bool clear() {
        if (!chain_) return false;
        zavkl_error_clear(std::exchange(chain_, nullptr));
        return true;
    }

    // For a failure that nobody can be handed: prints the chain, to standard error by default, and frees it.
    void report(FILE* stream = nullptr) {
        if (chain_) zavkl_error_handle(chain_, zavkl_error_stdhandler, stream);
        clear();
    }

private:
    zavkl_error_t* chain_ = nullptr;
};

// A value, or the error that stands in its place. T must be default-constructible.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T success) : value_(std::move(success)) {}
    Result(Error error) : error_(error) {}

    Error error() const { return error_; }
    T& value() { return value_; }

    Result wrap(const char* context) && {
        error_ = error_.wrap(context);
        return std::move(*this);
    }

    // Ends a C function that delivers through an out-parameter, which a failure leaves alone.
    template <typename Out>
    Error store(Out* out) && {
        if (!error_) *out = std::move(value_);
        return error_;
    }

private:
    T value_{};
    Error error_;
};

// A new chain. Without a message, the code's own text is printed.
[[gnu::cold]] inline Error fail(int32_t code, const char* message = nullptr) {
    return zavkl_error_create_i(ZAVKL_ERROR_TYPE_ERROR, code, 0, nullptr, nullptr, nullptr, message);
}

[[gnu::cold]] ZAVKL_PRINTF(2, 3) inline Error failf(int32_t code, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const Error error =
        zavkl_error_vcreatef_i(ZAVKL_ERROR_TYPE_ERROR, code, 0, nullptr, nullptr, nullptr, format, arguments);
    va_end(arguments);
    return error;
}

// APR's text for a failed status.
inline Error check_apr(apr_status_t status) {
    return status == APR_SUCCESS ? nullptr : zavkl_error_aprwrap_i(status, 0, nullptr, nullptr);
}

// Reports a state that must not happen. Returns only if the host installed a handler that does.
[[gnu::cold]] inline void malfunction(Error cause,
                                      const char* verdict = "Impossible to continue. Aborting...") {
    zavkl_error_malfunction(
        zavkl_error_create_i(ZAVKL_ERROR_TYPE_MALFUNCTION, 0, 0, nullptr, nullptr, cause, verdict));
}

namespace detail {

inline Error error_of(Error error) {
    return error;
}
inline void value_of(Error) {}

template <typename T>
Error error_of(const Result<T>& result) {
    return result.error();
}
template <typename T>
T&& value_of(Result<T>& result) {
    return std::move(result.value());
}

}  // namespace detail
}  // namespace zav

// Yields the value of a Result (nothing for an Error or a C chain), or returns its failure from the
// enclosing function, wrapped in the context sentence when one is given.
#define ZAV_TRY(...) ZAV_TRY_NUMBERED(__COUNTER__, __VA_ARGS__)
#define ZAV_TRY_NUMBERED(number, ...) ZAV_TRY_NAMED(ZAV_TRY_NAME(number), __VA_ARGS__)
#define ZAV_TRY_NAME(number) zav_tried_##number
#define ZAV_TRY_NAMED(tried, expression, ...)                                     \
    ({                                                                            \
        auto&& tried = (expression);                                              \
        if (::zav::detail::error_of(tried)) [[unlikely]]                          \
            return ::zav::detail::error_of(tried) __VA_OPT__(.wrap(__VA_ARGS__)); \
        ::zav::detail::value_of(tried);                                           \
    })
