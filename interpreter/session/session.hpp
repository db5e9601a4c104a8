// Making a session, for those who do not go through zav_ses_local, and reading its input by length.
#pragma once

#include <zav/session.h>

#include <span>
#include <zavxx/owners.hpp>

namespace zav {

using Session = Owned<zav_session_t, zav_ses_destroy>;

// A session without streams, whose communicator is MPI's world itself. It needs no engine, and the host
// context and the parent pool may be null.
Result<Session> create_session(zav_hostctx_t* host, apr_pool_t* parent);

// What zav_ses_read_input does, with the length of what was read: a NUL in the input is a byte of the line
// like any other. The rest of the buffer is zeroed.
Result<size_t> read_input(zav_session_t& session, std::span<char> buffer);

// Whether it is one that stands in for a session that does not exist (any more): only those lack a host.
inline bool is_stand_in(const zav_session_t& session) {
    return !session.host;
}

}  // namespace zav
