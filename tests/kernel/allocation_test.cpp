// What a kernel object costs. The program stands in for malloc and for APR's pool constructor, and counts
// their calls. AddressSanitizer brings a malloc of its own, and under it no block is reused. GCC tells of
// that sanitizer by a macro, Clang by a feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAV_TEST_ADDRESS_SANITIZER
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(ZAV_TEST_ADDRESS_SANITIZER)

#include <dlfcn.h>
#include <zavkl/signal.h>

#include <array>

#include "tests/support/support.hpp"

namespace {

thread_local size_t mallocs = 0;
thread_local size_t pools = 0;

}  // namespace

ZAVKL_BEGIN_API

void* __libc_malloc(size_t size);

void* malloc(size_t size) noexcept {
    ++mallocs;
    return __libc_malloc(size);
}

apr_status_t apr_pool_create_ex(apr_pool_t** pool, apr_pool_t* parent, apr_abortfunc_t on_failure,
                                apr_allocator_t* allocator) {
    static const auto real = reinterpret_cast<decltype(&apr_pool_create_ex)>(dlsym(RTLD_NEXT, __func__));
    ++pools;
    return real(pool, parent, on_failure, allocator);
}

ZAVKL_END_API

namespace zav::test {
namespace {

struct Cost {
    size_t mallocs;
    size_t pools;
};

// Of a thousand objects that are all alive at once.
Cost cost_of_objects(const char* name, apr_pool_t* home, void (*use)(zavkl_obj_t*)) {
    std::array<zavkl_obj_t*, 1000> objects{};
    mallocs = pools = 0;
    for (zavkl_obj_t*& object : objects) {
        EXPECT_EQ(zavkl_obj_create(&object, name, home), nullptr);
        use(object);
    }
    for (zavkl_obj_t* object : objects) zavkl_obj_destroy(object);
    return {mallocs, pools};
}

TEST(KernelObjectCost, AnUnusedObjectMakesNoPoolAndOnceWarmNoMalloc) {
    const auto emit = [](zavkl_obj_t* object) {
        EXPECT_EQ(zavkl_obj_emit_signal(object, ZAVKL_SIG_DESTROYED, nullptr), nullptr);
    };
    for (const char* name : {static_cast<const char*>(nullptr), "x", "a name too long for a small string"}) {
        const Pool home = new_pool();
        const Cost cold = cost_of_objects(name, home.get(), emit);
        EXPECT_GT(cold.mallocs, 0u);
        EXPECT_EQ(cold.pools, 0u);
        const Cost warm = cost_of_objects(name, home.get(), emit);
        EXPECT_EQ(warm.mallocs, 0u);
        EXPECT_EQ(warm.pools, 0u);
    }
}

TEST(KernelObjectCost, AnObjectGetsOnePoolWhenItIsAskedForIt) {
    const auto ask_twice = [](zavkl_obj_t* object) {
        EXPECT_EQ(zavkl_obj_get_pool(object), zavkl_obj_get_pool(object));
    };
    const Pool home = new_pool();
    EXPECT_EQ(cost_of_objects(nullptr, home.get(), ask_twice).pools, 1000u);
}

}  // namespace
}  // namespace zav::test

#endif
