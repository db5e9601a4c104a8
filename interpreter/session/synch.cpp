// The check that all processes of an MPI job have reached the same place, and the registry of the codes
// that name such places.
#include <zav/config.h>
#include <zav/parser.h>
#include <zav/session.h>

#include <algorithm>
#include <span>
#include <vector>
#include <zavxx/mutex.hpp>

#include "engine/runtime/errors.hpp"
#include "engine/runtime/pool_bound.hpp"
#include "interpreter/session/parser_engine.hpp"

namespace zav {
namespace {

// Compares a code among all processes of a job and hands out the numbers used as codes. For a
// check, every process puts its code in its own slot, the arrays are summed over all processes,
// and each looks whether every slot holds its own code. The registry is separate from this: a
// check does not ask whether its code is registered. Changes to the registry are made under the
// parser engine's mutex and bound to its pool, so they need a started engine.
struct Codes {
    std::vector<int> taken;
    int next = 1;
};

PoolBound<Codes> registry;

// Each process fills only its own slot, so the sum holds everybody's code.
Error exchange_codes(int code, zav_parser_t& parser) {
    const zavmpiw_comm_t comm = zav_parse_get_mpicomm(&parser);
    ZAV_TRY(check_mpi(ZAVMPIW_MPI_Barrier(comm)));
    // With codes 5, 5 and 7 the processes send 5 0 0, 0 5 0 and 0 0 7, and all receive 5 5 7. This
    // works because the other slots stay zero from their allocation on.
    parser.synch_sent[ZavMpiRank] = code;
    std::fill_n(parser.synch_recv, ZavMpiSize, 0);
    return check_mpi(ZAVMPIW_MPI_Allreduce(parser.synch_sent, parser.synch_recv, ZavMpiSize, zavmpiw_mpi_int,
                                           zavmpiw_mpi_sum, comm));
}

}  // namespace
}  // namespace zav

using namespace zav;

zavmpiw_comm_t zav_parse_get_mpicomm(const zav_parser_t* parser) {
    return parser->session->comm;
}

zavkl_error_t* zav_parse_mpi_synch_i(int code, zav_parser_t* parser, uint32_t line, const char* file,
                                     const char* func) {
    if (ZavMpiSize < 2) return nullptr;
    if (Error error = exchange_codes(code, *parser)) {
        if (error->code == static_cast<int32_t>(ZavMPISynchEC))
            return error;  // the processes have parted ways
        malfunction(error, "Error in MPI synchronization.");
    }
    // For 5 5 7 the first two processes count 2 and the third counts 1, none of them 3, so all
    // fail together. The error names the caller's place, not this one.
    if (std::ranges::count(std::span(parser->synch_recv, ZavMpiSize), code) == ZavMpiSize) return nullptr;
    return zavkl_error_create_i(ZAVKL_ERROR_TYPE_ERROR, ZavMPISynchEC, static_cast<int32_t>(line), file, func,
                                nullptr, nullptr);
}

zavkl_error_t* zav_mpisynch_code_register(int* code) {
    constexpr const char* kContext = "Cannot register MPI synchronization code.";
    Lock lock(kContext);
    ZAV_TRY(lock.acquire(parser_engine.mutex));
    Codes& codes = registry.in(parser_engine.pool);
    // A code below 1 asks for the next number, which is written back to the caller. A positive one
    // is claimed as it is, and refused if it is taken.
    if (*code < 1) {
        *code = codes.next++;
    } else if (zav_mpisynch_query_code(*code)) {
        return failf(0, "MPI synch code '%d' already used.", *code).wrap(kContext);
    }
    codes.taken.push_back(*code);
    return nullptr;
}

zavkl_error_t* zav_mpisynch_code_deregister(int code) {
    Lock lock("Cannot deregister MPI synchronization code.");
    ZAV_TRY(lock.acquire(parser_engine.mutex));
    std::vector<int>& taken = registry.in(parser_engine.pool).taken;
    // An unknown code is ignored. The counter does not go back, so a number given up here is free
    // again only for those who claim it explicitly.
    if (const auto found = std::ranges::find(taken, code); found != taken.end()) taken.erase(found);
    return nullptr;
}

int zav_mpisynch_query_code(int code) {
    // Takes no lock, since registration calls it with the mutex held. Before the first
    // registration there is no list, and the answer is 0.
    return registry.get() && std::ranges::count(registry.get()->taken, code) > 0;
}
