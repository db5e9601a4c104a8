// Holding an APR mutex for the length of a scope.
#pragma once

#include <apr_thread_mutex.h>

#include <zavxx/error.hpp>

namespace zav {

// Every failure is wrapped in the sentence given at construction. One to release the mutex is a
// malfunction: nobody could take it again.
class Lock {
public:
    explicit Lock(const char* context) : context_(context) {}
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    ~Lock() {
        if (!held_) return;
        if (Error error = check_apr(apr_thread_mutex_unlock(held_))) malfunction(error.wrap(context_));
    }

    Error acquire(apr_thread_mutex_t* mutex) {
        ZAV_TRY(check_apr(apr_thread_mutex_lock(mutex)), context_);
        held_ = mutex;
        return {};
    }

    void acquire_or_malfunction(apr_thread_mutex_t* mutex) {
        if (Error error = acquire(mutex)) malfunction(error);
    }

private:
    const char* context_;
    apr_thread_mutex_t* held_ = nullptr;
};

}  // namespace zav
