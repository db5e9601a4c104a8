// A TCP server that hands one connection after another to a callback.
#include <zav/server.h>

#include <string>
#include <zavxx/owners.hpp>

#include "interpreter/session/log.hpp"

namespace zav {
namespace {

// Binds a TCP socket to an IPv4 address, then accepts connections in a loop and passes each to a
// callback on the calling thread, so the next one waits until the callback returns. A server is
// created, started and then listened on, in that order, for the loop accepts from the socket that
// the start left in the server. There is no other way to stop the loop than an error, be it from
// APR or from the callback. Sockets and addresses are allocated in the server's pool or, for a
// connection, in a child of it.
constexpr size_t kIpTextSize = 100;

// Unlike everywhere else, the status is the error's code here, and its text is left out.
Error check(apr_status_t status) {
    return status == APR_SUCCESS ? Error() : fail(status);
}

struct Address {
    apr_sockaddr_t* record = nullptr;
    char ip[kIpTextSize]{};
};

// The text is copied into the result, but the record belongs to the socket and is valid no longer
// than the socket is.
Result<Address> address_of(apr_socket_t* socket, apr_interface_e end) {
    Address address;
    ZAV_TRY(check(apr_socket_addr_get(&address.record, end, socket)));
    ZAV_TRY(check(apr_sockaddr_ip_getbuf(address.ip, sizeof address.ip, address.record)));
    return address;
}

Result<apr_sockaddr_t*> resolve(const char* text, apr_port_t default_port, apr_pool_t* pool) {
    char* host = nullptr;
    char* scope = nullptr;
    apr_port_t port = 0;
    if (text) {
        // APR refuses the two spellings that leave something to the defaults: ":port" and "host:0".
        std::string_view rest = text;
        // ":8080" becomes "8080", which APR reads as a port without a host, and "host:0" becomes
        // "host". Of ":0" just "0" is left, which is not parsed at all, so both the machine's own
        // name and the default port are used.
        if (rest.starts_with(':')) rest.remove_prefix(1);
        if (rest.ends_with(":0")) rest.remove_suffix(2);
        if (!rest.empty() && rest != "0") {
            ZAV_TRY(check(apr_parse_addr_port(&host, &scope, &port, std::string(rest).c_str(), pool)));
        }
    }

    // Declared outside the block because host may point into it until the address has been looked
    // up.
    char own_name[APRMAXHOSTLEN];
    if (!host) {
        ZAV_TRY(check(apr_gethostname(own_name, sizeof own_name, pool)));
        host = own_name;
    }
    if (port == 0) port = default_port;
    log_main(" Host: [%s] Port: %d\n", host, port);

    apr_sockaddr_t* address = nullptr;
    // Asking for APR_INET alone is what allows bind_server to read the address as an IPv4 one when
    // it logs it.
    ZAV_TRY(check(apr_sockaddr_info_get(&address, host, APR_INET, port, 0, pool)));
    return address;
}

Error bind_server(zav_server_t& server, const char* text, apr_port_t default_port) {
    log_main("Server starting...\n");
    apr_sockaddr_t* address = ZAV_TRY(resolve(text, default_port, server.pool));
    ZAV_TRY(
        check(apr_socket_create(&server.socket, address->family, SOCK_STREAM, APR_PROTO_TCP, server.pool)));
    // Has to be set before the bind to have an effect. It lets a restarted server take its port
    // again while old connections still linger.
    ZAV_TRY(check(apr_socket_opt_set(server.socket, APR_SO_REUSEADDR, 1)));
    ZAV_TRY(check(apr_socket_bind(server.socket, address)));

    const Address bound = ZAV_TRY(address_of(server.socket, APR_LOCAL));
    const int port = bound.record->port;
    log_main(" IP: %s:%d (%x:%d)\n", bound.ip, port, bound.record->sa.sin.sin_addr.s_addr, port);
    return {};
}

Error serve_connections(zav_server_t& server, int backlog, zav_server_fn serve, void* context) {
    // A server that was not started has no socket and gets APR's status for that instead of a
    // crash.
    ZAV_TRY(check(server.socket ? apr_socket_listen(server.socket, backlog) : APR_ENOTSOCK));
    log_main(" Listenning...\n");
    while (true) {
        apr_pool_t* pool = nullptr;
        apr_socket_t* client = nullptr;
        // The pool is handed to the callback along with the connection. The loop does not destroy
        // it after the call; at the latest it ends with the server's pool.
        ZAV_TRY(check(apr_pool_create(&pool, server.pool)));
        ZAV_TRY(check(apr_socket_accept(&client, server.socket, pool)));
        const Address peer = ZAV_TRY(address_of(client, APR_REMOTE));
        log_main("Accepted connection from %s:%d\n", peer.ip, peer.record->port);
        ZAV_TRY(serve(client, pool, context));
    }
}

}  // namespace
}  // namespace zav

using namespace zav;

zavkl_error_t* zav_server_create(zav_server_t** out, apr_pool_t* parent) {
    apr_pool_t* pool = nullptr;
    ZAV_TRY(check(apr_pool_create(&pool, parent)), "Cannot create server.");
    *out = pool_new<zav_server_t>(pool);
    (*out)->pool = pool;
    return nullptr;
}

zavkl_error_t* zav_server_ipv4_start(zav_server_t* server, const char* address, uint32_t default_port) {
    // A port has 16 bits, so higher bits of the default are cut off: 65616 becomes 80.
    return bind_server(*server, address, static_cast<apr_port_t>(default_port))
        .wrap("Cannot start IPv4 server.");
}

zavkl_error_t* zav_server_listen(zav_server_t* server, int backlog, zav_server_fn serve, void* context) {
    return serve_connections(*server, backlog, serve, context).wrap("Error in server main cycle.");
}

zavkl_error_t* zav_server_destroy(zav_server_t** server) {
    if (!server || !*server) return nullptr;
    // When closing fails, the server and the caller's pointer stay as they were. On success the
    // pointer is cleared, so that a second call does nothing.
    if ((*server)->socket) ZAV_TRY(check(apr_socket_close((*server)->socket)), "Cannot destroy server.");
    apr_pool_destroy(std::exchange(*server, nullptr)->pool);
    return nullptr;
}
