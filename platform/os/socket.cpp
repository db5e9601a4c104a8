// Descriptors on POSIX systems.
#include "platform/os/socket.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace zav::os {

int send_all(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            // send may take only part of the bytes; the loop goes on with the remainder, and
            // repeats a call that a signal interrupted.
            bytes.remove_prefix(sent);
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

bool wait_readable(int descriptor, int milliseconds) {
    pollfd watched{descriptor, POLLIN, 0};
    const int ready = poll(&watched, 1, milliseconds);
    // A signal ends the wait early and counts as not readable, like a timeout. Other poll failures
    // return true, so that the read reports them.
    return ready != 0 && !(ready < 0 && errno == EINTR);
}

long read_some(int descriptor, std::span<char> buffer) {
    for (;;) {
        const ssize_t count = read(descriptor, buffer.data(), buffer.size());
        if (count >= 0) return count;
        // Negated, an errno cannot be mistaken for a count.
        if (errno != EINTR) return -errno;
    }
}

}  // namespace zav::os
