// Making, joining and freeing error chains.
//
// A root link gets a sub-pool of the error pool, and every link put in front of it is allocated there
// too, so a chain of any length is freed in one step. The error pool shares APR's global allocator,
// whose mutex makes creating and destroying sub-pools safe on any thread.
#include <apr_strings.h>
#include <zavkl/str.h>
#include <zavkl/util.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <zavxx/owners.hpp>

#include "kernel/errors/registry.hpp"

using namespace zav;

zavkl_error_t* ZavklDLlistStopWalking = nullptr;

namespace {

apr_pool_t* error_pool = nullptr;

// Set aside at start-up: the report that no pool can be had cannot ask for one.
apr_pool_t* reserve_pool = nullptr;

// Memory held back for the moment it runs out. A script that fills the memory gets the error that says so
// only if that error can be made; when no pool can be had for it, this block goes first. It is taken
// again once an error finds memory to spare. Errors are made on any thread, so the block changes hands
// only by exchange.
std::atomic<void*> ballast = nullptr;
constexpr size_t kBallastSize = size_t{1} << 20;

void take_ballast() {
    if (ballast.load(std::memory_order_relaxed)) return;
    void* block = std::malloc(kBallastSize);
    void* none = nullptr;
    if (!ballast.compare_exchange_strong(none, block)) std::free(block);
}

// The pool of the chain cleared last, emptied, for the next chain: errors are mostly made and cleared one
// at a time, and emptying a pool costs a fraction of destroying it and making another. Errors are made and
// cleared on any thread, so the pool changes hands only by exchange.
std::atomic<apr_pool_t*> spare_pool = nullptr;

using AprText = std::array<char, 255>;

const char* apr_text(apr_status_t status, AprText&& buffer = {}) {
    return apr_strerror(status, buffer.data(), buffer.size());
}

zavkl_error_t* new_link(apr_pool_t* pool) {
    auto* link = pool_new<zavkl_error_t>(pool);
    link->pool = pool;
    return link;
}

apr_pool_t* new_chain_pool(const char* context) {
    if (apr_pool_t* spare = spare_pool.exchange(nullptr, std::memory_order_acquire)) return spare;
    apr_pool_t* pool = nullptr;
    apr_status_t status = apr_pool_create(&pool, error_pool);
    if (status != APR_SUCCESS) {
        if (void* block = ballast.exchange(nullptr)) {
            std::free(block);
            status = apr_pool_create(&pool, error_pool);
        }
    } else {
        take_ballast();
    }
    if (status == APR_SUCCESS) return pool;

    if (reserve_pool) {
        zavkl_error_t* root = new_link(std::exchange(reserve_pool, nullptr));
        root->message = apr_pstrdup(root->pool, apr_text(status));
        malfunction(Error(root).wrap(context));
    }
    std::abort();  // there is no chain to return, and null would mean success
}

zavkl_error_t* zavkl_error_new(uint32_t type, int32_t code, int32_t line, const char* file, const char* func,
                               zavkl_error_t* cause) {
    zavkl_error_t* link = new_link(cause ? cause->pool : new_chain_pool("Cannot create error."));
    link->type = type;
    link->code = code;
    link->line = line;
    link->func = apr_pstrdup(link->pool, func);
    link->cause = cause;
    if (file) {
        char base[4096];
        zavkl_util_basename(file, base, sizeof base);
        link->file = apr_pstrdup(link->pool, base);
    }
    return link;
}

zavkl_error_t* copy_chain(const zavkl_error_t* chain, apr_pool_t* pool) {
    zavkl_error_t* head = nullptr;
    for (zavkl_error_t** end = &head; chain; chain = chain->cause) {
        zavkl_error_t* copy = new_link(pool);
        copy->type = chain->type;
        copy->code = chain->code;
        copy->message = apr_pstrdup(pool, chain->message);
        copy->file = apr_pstrdup(pool, chain->file);
        copy->line = chain->line;
        copy->func = apr_pstrdup(pool, chain->func);
        copy->data = chain->data;
        *end = copy;
        end = &copy->cause;
    }
    return head;
}

}  // namespace

int zavkl_error_initialize(apr_pool_t* parent) {
    if (apr_pool_create(&error_pool, parent) != APR_SUCCESS) return 2;
    if (apr_pool_create(&reserve_pool, error_pool) != APR_SUCCESS) return 2;
    take_ballast();
    if (!start_error_registry(error_pool)) return 4;
    ZavklDLlistStopWalking = fail(0, "ZavklDLlistStopWalking");
    return 0;
}

void zavkl_error_terminate(void) {
    stop_error_registry();
    spare_pool = nullptr;  // the error pool's own child
    apr_pool_destroy(error_pool);
    error_pool = reserve_pool = nullptr;
    std::free(ballast.exchange(nullptr));
    ZavklDLlistStopWalking = nullptr;
}

zavkl_error_t* zavkl_error_create_i(uint32_t type, int32_t code, int32_t line, const char* file,
                                    const char* func, zavkl_error_t* cause, const char* message) {
    zavkl_error_t* link = zavkl_error_new(type, code, line, file, func, cause);
    link->message = apr_pstrdup(link->pool, message);
    return link;
}

zavkl_error_t* zavkl_error_vcreatef_i(uint32_t type, int32_t code, int32_t line, const char* file,
                                      const char* func, zavkl_error_t* cause, const char* format,
                                      va_list arguments) {
    zavkl_error_t* link = zavkl_error_new(type, code, line, file, func, cause);
    if (format) link->message = zavkl_str_pvsprintf(link->pool, format, arguments);
    return link;
}

zavkl_error_t* zavkl_error_createf_i(uint32_t type, int32_t code, int32_t line, const char* file,
                                     const char* func, zavkl_error_t* cause, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    zavkl_error_t* link = zavkl_error_vcreatef_i(type, code, line, file, func, cause, format, arguments);
    va_end(arguments);
    return link;
}

zavkl_error_t* zavkl_error_aprwrap_i(apr_status_t status, int32_t line, const char* file, const char* func) {
    return zavkl_error_create_i(ZAVKL_ERROR_TYPE_ERROR, 0, line, file, func, nullptr, apr_text(status));
}

zavkl_error_t* zavkl_error_aprwrapf_i(apr_status_t status, int32_t line, const char* file, const char* func,
                                      const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    zavkl_error_t* link =
        zavkl_error_vcreatef_i(ZAVKL_ERROR_TYPE_ERROR, 0, line, file, func, nullptr, format, arguments);
    va_end(arguments);
    if (format) link->message = apr_pstrcat(link->pool, link->message, ": ", apr_text(status), nullptr);
    return link;
}

zavkl_error_t* zavkl_error_quick_wrap_i(int32_t line, const char* file, const char* func,
                                        zavkl_error_t* cause, const char* message) {
    const uint32_t type = cause ? cause->type : uint32_t{ZAVKL_ERROR_TYPE_ERROR};
    return zavkl_error_create_i(type, cause ? cause->code : 0, line, file, func, cause, message);
}

void zavkl_error_compose(zavkl_error_t* first, zavkl_error_t* second) {
    zavkl_error_root_cause(first)->cause = copy_chain(second, first->pool);
    zavkl_error_clear(second);
}

zavkl_error_t* zavkl_error_compose_create(zavkl_error_t* first, zavkl_error_t* second) {
    if (!first) return second;
    zavkl_error_compose(first, second);
    return first;
}

zavkl_error_t* zavkl_error_dup(const zavkl_error_t* chain) {
    return chain ? copy_chain(chain, new_chain_pool("Cannot duplicate error.")) : nullptr;
}

// A walker that wraps its callback's error makes a chain in the sentinel's pool, which must stay.
void zavkl_error_clear(zavkl_error_t* chain) {
    if (!chain || chain->pool == ZavklDLlistStopWalking->pool) return;
    apr_pool_t* pool = chain->pool;
    apr_pool_clear(pool);
    apr_pool_t* none = nullptr;
    if (!spare_pool.compare_exchange_strong(none, pool, std::memory_order_release)) apr_pool_destroy(pool);
}

zavkl_error_t* zavkl_error_root_cause(zavkl_error_t* chain) {
    while (chain && chain->cause) chain = chain->cause;
    return chain;
}

void zavkl_error_walk(const zavkl_error_t* chain, zavkl_error_walk_fn visit, void* user) {
    for (; chain; chain = chain->cause) {
        visit(chain->code, chain->message, chain->file, chain->line, chain->func, user);
    }
}

void zavkl_error_set_type(zavkl_error_t* link, uint32_t type) {
    link->type = type;
}

void zavkl_error_set_type_all(zavkl_error_t* chain, uint32_t type) {
    for (; chain; chain = chain->cause) chain->type = type;
}

void zavkl_error_set_data(zavkl_error_t* chain, void* data) {
    if (chain) chain->data = data;
}

void* zavkl_error_get_data(const zavkl_error_t* chain) {
    return chain ? chain->data : nullptr;
}

void* zavkl_error_get_data_first(const zavkl_error_t* chain) {
    while (chain && !chain->data) chain = chain->cause;
    return zavkl_error_get_data(chain);
}
