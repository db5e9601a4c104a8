// Background music. The player and the sound libraries are mapped only for a run that wants them.
#pragma once

#include <zavmsc/music.h>

#include <zavxx/error.hpp>

namespace zav {

class Music {
public:
    Music() = default;
    Music(const Music&) = delete;
    ~Music();

    // The pool and the log must outlive this object.
    Error play(const char* library_directory, zavkl_log_t* log, apr_pool_t* pool);

private:
    decltype(&zavmsc_snd_terminate) stop_ = nullptr;
};

}  // namespace zav
