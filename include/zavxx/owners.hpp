// Owners that release a pool, a block or any other C resource when they go out of scope.
#pragma once

#include <apr_pools.h>

#include <cstdlib>
#include <memory>
#include <zavxx/error.hpp>

namespace zav {

template <auto release>
struct ReleaseWith {
    template <typename T>
    void operator()(T* resource) const {
        static_cast<void>(release(resource));
    }
};

// For example Owned<FILE, fclose>.
template <typename T, auto release>
using Owned = std::unique_ptr<T, ReleaseWith<release>>;

// A block from malloc or the kernel's memory layer.
template <typename T>
using Malloced = Owned<T, std::free>;

using Pool = Owned<apr_pool_t, apr_pool_destroy>;

inline Result<Pool> create_pool(apr_pool_t* parent, const char* tag = nullptr) {
    apr_pool_t* pool = nullptr;
    ZAV_TRY(check_apr(apr_pool_create(&pool, parent)));
    if (tag) apr_pool_tag(pool, tag);
    return Pool(pool);
}

// A value-initialised record that lives as long as the pool and is never destructed.
template <typename T>
T* pool_new(apr_pool_t* pool) {
    static_assert(std::is_trivially_destructible_v<T>);
    return new (apr_palloc(pool, sizeof(T))) T{};
}

}  // namespace zav
