/* A small IPv4 TCP server for hosts and modules. It serves one connection at a time, on the caller's
 * thread, and logs to ZavMainLog. A failure of the system carries APR's status as its code. */
#ifndef ZAV_SERVER_H
#define ZAV_SERVER_H

#include <apr_network_io.h>
#include <zav/types.h>

ZAVKL_BEGIN_API

typedef struct zav_server_t {
    apr_pool_t* pool;
    apr_socket_t* socket;
} zav_server_t;

/* Owns the socket and its pool, which lasts no longer than the server. An error ends the serving. */
typedef zavkl_error_t* (*zav_server_fn)(apr_socket_t* client, apr_pool_t* pool, void* context);

zavkl_error_t* zav_server_create(zav_server_t** out, apr_pool_t* parent);

/* Binds to "host:port", "host" or ":port"; `address` may be NULL. The defaults are this machine's name and
 * `default_port`, where 0 lets the system choose. */
zavkl_error_t* zav_server_ipv4_start(zav_server_t* server, const char* address, uint32_t default_port);

/* Serves until something fails, and so always returns an error. */
zavkl_error_t* zav_server_listen(zav_server_t* server, int backlog, zav_server_fn serve, void* context);

/* Sets the handle to NULL; a NULL handle, as that leaves it, is no server and is left alone. */
zavkl_error_t* zav_server_destroy(zav_server_t** server);

ZAVKL_END_API

#endif
