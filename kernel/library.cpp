// The counted start and stop of the kernel library.
#include <apr_general.h>
#include <zavkl/library.h>
#include <zavkl/time.h>

#include <zavxx/error.hpp>

int32_t ZavklInitialized = 0;
apr_pool_t* zavkl_pool = nullptr;

namespace {

// Returns `status`, so that a failed start can undo itself and report in one step.
int release_apr(int status) {
    if (zavkl_pool) apr_pool_destroy(std::exchange(zavkl_pool, nullptr));
    apr_terminate();
    return status;
}

}  // namespace

int zavkl_initialize(void) {
    if (ZavklInitialized == 0) {
        if (apr_initialize() != APR_SUCCESS) return 1;
        if (apr_pool_create(&zavkl_pool, nullptr) != APR_SUCCESS) return release_apr(2);
        if (zavkl_error_initialize(zavkl_pool) != 0) return release_apr(3);
        zavkl_error_clear(zavkl_time_init());
    }
    ++ZavklInitialized;
    return 0;
}

void zavkl_terminate(void) {
    if (ZavklInitialized == 0 || --ZavklInitialized > 0) return;
    zavkl_error_terminate();
    release_apr(0);
}

int zavkl_version_major(void) {
    return 1;
}

int zavkl_version_minor(void) {
    return 0;
}

int zavkl_version_patch(void) {
    return 0;
}

const char* zavkl_version_string(void) {
    return "1.0.0";
}
