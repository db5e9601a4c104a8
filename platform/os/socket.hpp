// Reading and writing descriptors, of sockets or pipes, whose other end may be gone or slow.
#pragma once

#include <span>
#include <string_view>

namespace zav::os {

// Sends every byte and returns 0, or the errno of the failure. A closed connection raises no SIGPIPE.
int send_all(int socket, std::string_view bytes);

// Waits up to that many milliseconds (0: not at all) until a read would not block: there are bytes, the
// end, or a failure, which the read then meets.
bool wait_readable(int descriptor, int milliseconds);

// Reads what has arrived, at most the buffer's size: the count, 0 at the end, or minus the errno.
long read_some(int descriptor, std::span<char> buffer);

}  // namespace zav::os
