// Loads libzavmsc and starts its player.
#include "host/music.hpp"

#include <apr_dso.h>
#include <apr_strings.h>

#include "platform/os/binary.hpp"

namespace zav {
namespace {

template <typename Function>
Result<Function*> find_function(apr_dso_handle_t* library, const char* name) {
    void* address = nullptr;
    ZAV_TRY(check_apr(apr_dso_sym(&address, library, name)));
    return reinterpret_cast<Function*>(address);
}

}  // namespace

Music::~Music() {
    if (stop_) zavkl_error_clear(zavkl_error_handle(stop_(), zavkl_error_stdhandler, nullptr));
}

Error Music::play(const char* library_directory, zavkl_log_t* log, apr_pool_t* pool) {
    apr_dso_handle_t* library = nullptr;
    const char* path = apr_pstrcat(pool, library_directory, "/" ZAV_MUSIC_LIBRARY, nullptr);
    if (apr_dso_load(&library, path, pool) != APR_SUCCESS) {
        char reason[APR_PATH_MAX];
        return fail(0, apr_dso_error(library, reason, sizeof reason));
    }

    auto* init = ZAV_TRY(find_function<decltype(zavmsc_snd_init)>(library, "zavmsc_snd_init"));
    auto* run = ZAV_TRY(find_function<decltype(zavmsc_snd_runmusic)>(library, "zavmsc_snd_runmusic"));
    stop_ = ZAV_TRY(find_function<decltype(zavmsc_snd_terminate)>(library, "zavmsc_snd_terminate"));

    // ALSA keeps its configuration until the process ends, and would lose track of it if it were unmapped.
    os::keep_mapped(reinterpret_cast<void*>(init));
    ZAV_TRY(init(nullptr, log));
    return run(pool);
}

}  // namespace zav
