// Standard input in an MPI job: process 0 reads it and forwards each line to the others over TCP. Whoever
// waits for a line also watches the others, who may be waiting for it in a collective.
#pragma once

#include <zav/session.h>

#include <span>
#include <string_view>
#include <zavxx/error.hpp>

namespace zav {

// Collective: process 0 starts to listen and tells the others where.
Error announce_listener(zav_session_t& session);

// Collective: fills the stream's `peers` on process 0, and connects its `socket` on the others.
Error connect_peers(zav_session_t& session, zav_sesio_t& stream);

// On process 0: reads a line from standard input, up to and with its newline and at most the buffer's size
// less one byte, and sends it to the others. Gives its length, for it may hold NULs.
Result<size_t> read_and_forward(const zav_sesio_t& stream, std::span<char> buffer);

// Gives the length of the line, which may hold NULs. A connection that ends between two lines is the end
// of the input.
Result<size_t> receive_line(const zav_sesio_t& stream, std::span<char> buffer);

}  // namespace zav
