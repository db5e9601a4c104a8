// Process-wide state that belongs to a pool, so that stopping the libraries forgets it and starting them
// again finds it new.
#pragma once

#include <apr_pools.h>

#include <new>

namespace zav {

template <typename T>
class PoolBound {
public:
    // The state, which is made now unless it exists.
    T& in(apr_pool_t* pool) {
        if (!state_) {
            state_ = new (apr_palloc(pool, sizeof(T))) T{};
            pool_ = pool;
            apr_pool_cleanup_register(pool, this, end, apr_pool_cleanup_null);
        }
        return *state_;
    }

    // Ends the state ahead of its pool.
    void reset() {
        if (state_) apr_pool_cleanup_run(pool_, this, end);
    }

    // Null before the first use and after the pool's end.
    T* get() const { return state_; }

private:
    static apr_status_t end(void* self) {
        T*& state = static_cast<PoolBound*>(self)->state_;
        state->~T();
        state = nullptr;
        return APR_SUCCESS;
    }

    T* state_ = nullptr;
    apr_pool_t* pool_ = nullptr;
};

}  // namespace zav
