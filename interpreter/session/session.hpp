// Making a session, for those who do not go through zav_ses_local.
#pragma once

#include <zav/session.h>

#include <zavxx/owners.hpp>

namespace zav {

using Session = Owned<zav_session_t, zav_ses_destroy>;

// A session without streams, whose communicator is MPI's world itself. It needs no engine, and the host
// context and the parent pool may be null.
Result<Session> create_session(zav_hostctx_t* host, apr_pool_t* parent);

// Whether it is one that stands in for a session that does not exist (any more): only those lack a host.
inline bool is_stand_in(const zav_session_t& session) {
    return !session.host;
}

}  // namespace zav
