// Writing to a socket whose other end may be gone.
#pragma once

#include <string_view>

namespace zav::os {

// Sends every byte and returns 0, or the errno of the failure. A closed connection raises no SIGPIPE.
int send_all(int socket, std::string_view bytes);

}  // namespace zav::os
