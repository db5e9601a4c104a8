// A forwarded line is its length, in eight little-endian bytes, and then its bytes.
//
// Anybody who can reach the port can connect to it. Each process therefore tells process 0 through MPI
// which address and port its connection comes from, and process 0 hangs up on every other.
//
// A process that waits for a line may wait for ever: the others may wait in a collective that it has
// passed over, and process 0 forwards nothing while it is one of them. So nobody blocks in a read. It
// polls, and between polls the MPI layer finds out whether the line can still come. Process 0 reads its
// standard input past APR's buffer for that reason, which it could not poll.
#include "interpreter/session/fanout.hpp"

#include <apr_portable.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>
#include <zavxx/owners.hpp>

#include "engine/runtime/errors.hpp"
#include "interpreter/session/log.hpp"
#include "platform/os/socket.hpp"

namespace zav {
namespace {

using LineLength = uint64_t;
static_assert(std::endian::native == std::endian::little);

using HostName = std::array<char, APRMAXHOSTLEN + 1>;

struct Endpoint {
    std::array<char, ZAV_SES_IP_SIZE> ip{};
    int port = 0;

    bool operator==(const Endpoint&) const = default;
};

Result<Endpoint> endpoint_of(apr_socket_t* socket, apr_interface_e end) {
    apr_sockaddr_t* address = nullptr;
    ZAV_TRY(check_apr(apr_socket_addr_get(&address, end, socket)));
    Endpoint endpoint{.port = address->port};
    ZAV_TRY(check_apr(apr_sockaddr_ip_getbuf(endpoint.ip.data(), endpoint.ip.size(), address)));
    return endpoint;
}

// Everybody's record in rank order on process 0, and nothing on the others.
template <typename T>
Result<std::vector<T>> gather(const T& own, zavmpiw_comm_t comm) {
    std::vector<T> all(ZavMpiRank == 0 ? ZavMpiSize : 0);
    ZAV_TRY(check_mpi(ZAVMPIW_MPI_Gather(&own, sizeof own, zavmpiw_mpi_byte, all.data(), sizeof own,
                                         zavmpiw_mpi_byte, 0, comm)));
    return all;
}

Error listen_on(const char* host, zav_session_t& session) {
    apr_sockaddr_t* address = nullptr;
    ZAV_TRY(check_apr(apr_sockaddr_info_get(&address, host, APR_INET, 0, 0, session.pool)));
    ZAV_TRY(check_apr(apr_socket_create(&session.listen_socket, address->family, SOCK_STREAM, APR_PROTO_TCP,
                                        session.pool)));
    ZAV_TRY(check_apr(apr_socket_bind(session.listen_socket, address)));
    ZAV_TRY(check_apr(apr_socket_listen(session.listen_socket, ZavMpiSize - 1)));

    const Endpoint bound = ZAV_TRY(endpoint_of(session.listen_socket, APR_LOCAL));
    std::ranges::copy(bound.ip, session.node0_ip);
    session.node0_port = bound.port;
    log_main("Host: '%s'\n", host);
    return {};
}

Error accept_peers(zav_session_t& session, zav_sesio_t& stream) {
    log_main("Node0 IO> Listenning...\n");
    std::vector<Endpoint> awaited = ZAV_TRY(gather(Endpoint{}, session.comm));
    awaited.erase(awaited.begin());

    stream.peers = static_cast<apr_socket_t**>(apr_pcalloc(stream.pool, ZavMpiSize * sizeof(apr_socket_t*)));
    for (int slot = 1; slot < ZavMpiSize;) {
        Pool pool = ZAV_TRY(create_pool(stream.pool));
        apr_socket_t* connection = nullptr;
        const apr_status_t status = apr_socket_accept(&connection, session.listen_socket, pool.get());
        if (APR_STATUS_IS_EINTR(status) || APR_STATUS_IS_ECONNABORTED(status)) continue;
        ZAV_TRY(check_apr(status));

        const Endpoint origin = ZAV_TRY(endpoint_of(connection, APR_REMOTE));
        if (std::erase(awaited, origin) == 0) continue;  // a stranger, closed with the pool

        // The others wait for each line, so none may be held back to fill a packet.
        ZAV_TRY(check_apr(apr_socket_opt_set(connection, APR_TCP_NODELAY, 1)));
        log_main("Node0 IO> Accepted connection from '%s':'%d'\n", origin.ip.data(), origin.port);
        stream.peers[slot++] = connection;
        pool.release();
    }
    return {};
}

// Process 0 accepts nobody until all have reported, so the report may not wait for the connection: that is
// begun, reported and only then waited for.
Error connect_to_node0(zav_session_t& session, zav_sesio_t& stream) {
    apr_sockaddr_t* address = nullptr;
    ZAV_TRY(check_apr(
        apr_sockaddr_info_get(&address, session.node0_ip, APR_INET, session.node0_port, 0, stream.pool)));
    ZAV_TRY(check_apr(apr_socket_timeout_set(stream.socket, 0)));
    const apr_status_t begun = apr_socket_connect(stream.socket, address);
    if (!APR_STATUS_IS_EINPROGRESS(begun)) ZAV_TRY(check_apr(begun));

    const Endpoint own = ZAV_TRY(endpoint_of(stream.socket, APR_LOCAL));
    ZAV_TRY(gather(own, session.comm));

    ZAV_TRY(check_apr(apr_socket_timeout_set(stream.socket, -1)));
    return check_apr(apr_socket_connect(stream.socket, address));
}

// Returns once the descriptor can be read, or when the processes have parted ways.
Error await(int descriptor) {
    constexpr int kSlice = 10;  // milliseconds
    if (os::wait_readable(descriptor, 0)) [[likely]] {
        return {};
    }
    for (int waited = 0;; waited += kSlice) {
        ZAV_TRY(check_mpi(zavmpiw_input_wait(waited)));
        if (os::wait_readable(descriptor, kSlice)) return {};
    }
}

// Process 0's standard input. A line is at most the buffer's size less one byte, up to and with the first
// newline; a NUL is a byte of it like any other. It reads ahead no further than APR would. There is only
// one, and it does not outlive the process.
class StandardInput {
public:
    Result<size_t> read_line(int descriptor, std::span<char> line) {
        const size_t room = line.size() - 1;
        size_t length = 0;
        while (length < room) {
            if (begin_ == end_) {
                ZAV_TRY(await(descriptor));
                const long count = os::read_some(descriptor, bytes_);
                if (count < 0) return check_apr(APR_FROM_OS_ERROR(-count));
                if (count == 0) break;
                begin_ = 0;
                end_ = count;
            }
            const size_t wanted = std::min(room - length, end_ - begin_);
            const char* start = bytes_.data() + begin_;
            const auto* newline = static_cast<const char*>(std::memchr(start, '\n', wanted));
            const size_t taken = newline ? newline - start + 1 : wanted;
            std::memcpy(line.data() + length, start, taken);
            length += taken;
            begin_ += taken;
            if (newline) break;
        }
        if (length == 0) return fail(ZAVKL_EC_IO_EOF);
        return length;
    }

private:
    std::array<char, 4096> bytes_{};
    size_t begin_ = 0;
    size_t end_ = 0;
};

constinit StandardInput standard_input;

Error forward_line(const zav_sesio_t& stream, std::string_view line) {
    const LineLength length = line.size();
    std::string message(reinterpret_cast<const char*>(&length), sizeof length);
    message += line;
    for (apr_socket_t* peer : std::span(stream.peers, ZavMpiSize).subspan(1)) {
        apr_os_sock_t socket{};
        ZAV_TRY(check_apr(apr_os_sock_get(&socket, peer)));
        ZAV_TRY(check_apr(APR_FROM_OS_ERROR(os::send_all(socket, message))));
    }
    zavmpiw_input_line();
    return {};
}

// Moves the start of `rest` past what has arrived, also when it fails.
apr_status_t receive_all(apr_socket_t* socket, std::span<char>& rest) {
    while (!rest.empty()) {
        apr_size_t count = rest.size();
        if (const apr_status_t status = apr_socket_recv(socket, rest.data(), &count)) return status;
        rest = rest.subspan(count);
    }
    return APR_SUCCESS;
}

}  // namespace

Error announce_listener(zav_session_t& session) {
    HostName host{};
    ZAV_TRY(check_apr(apr_gethostname(host.data(), host.size(), session.pool)));
    const std::vector<HostName> hosts = ZAV_TRY(gather(host, session.comm));
    if (ZavMpiRank == 0) {
        const bool one_host = std::ranges::count(hosts, host) == ZavMpiSize;
        ZAV_TRY(listen_on(one_host ? "127.0.0.1" : host.data(), session));
    }
    ZAV_TRY(check_mpi(ZAVMPIW_MPI_Bcast(&session.node0_port, 1, zavmpiw_mpi_int, 0, session.comm)));
    ZAV_TRY(
        check_mpi(ZAVMPIW_MPI_Bcast(session.node0_ip, ZAV_SES_IP_SIZE, zavmpiw_mpi_char, 0, session.comm)));
    log_main("Node %d> IP: '%s'; Port: '%d'\n", ZavMpiRank, session.node0_ip, session.node0_port);
    return {};
}

Error connect_peers(zav_session_t& session, zav_sesio_t& stream) {
    if (ZavMpiRank == 0) return accept_peers(session, stream);
    const Error error = stream.socket ? connect_to_node0(session, stream) : check_apr(APR_ENOTSOCK);
    log_main(error ? "Node%d IO> Unable to connect to node0.\n" : "Node%d IO> Connected to node0.\n",
             ZavMpiRank);
    return error;
}

Result<size_t> read_and_forward(const zav_sesio_t& stream, std::span<char> buffer) {
    apr_os_file_t descriptor{};
    ZAV_TRY(check_apr(apr_os_file_get(&descriptor, stream.file)));
    const size_t length = ZAV_TRY(standard_input.read_line(descriptor, buffer));
    ZAV_TRY(forward_line(stream, {buffer.data(), length}));
    return length;
}

Result<size_t> receive_line(const zav_sesio_t& stream, std::span<char> buffer) {
    apr_os_sock_t socket{};
    ZAV_TRY(check_apr(apr_os_sock_get(&socket, stream.socket)));
    ZAV_TRY(await(socket));
    LineLength length = 0;
    std::span<char> rest(reinterpret_cast<char*>(&length), sizeof length);
    const apr_status_t status = receive_all(stream.socket, rest);
    if (APR_STATUS_IS_EOF(status) && rest.size() == sizeof length) return fail(ZAVKL_EC_IO_EOF);
    ZAV_TRY(check_apr(status));

    if (length >= buffer.size()) return fail(ZAVKL_EC_BUFFER_TOO_SMALL);
    rest = buffer.first(length);
    ZAV_TRY(check_apr(receive_all(stream.socket, rest)));
    zavmpiw_input_line();
    return static_cast<size_t>(length);
}

}  // namespace zav
