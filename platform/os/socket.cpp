// Sockets on POSIX systems.
#include "platform/os/socket.hpp"

#include <sys/socket.h>

#include <cerrno>

namespace zav::os {

int send_all(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            bytes.remove_prefix(sent);
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

}  // namespace zav::os
