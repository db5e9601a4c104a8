// What all parsers share, from zav_parse_engine_init to zav_parse_engine_terminate.
#pragma once

#include <apr_pools.h>
#include <apr_thread_mutex.h>

namespace zav {

struct ParserEngine {
    // The list of imported libraries and the synchronisation codes live and die with this pool.
    apr_pool_t* pool = nullptr;

    // Guards the synchronisation codes.
    apr_thread_mutex_t* mutex = nullptr;
};

inline constinit ParserEngine parser_engine;

}  // namespace zav
