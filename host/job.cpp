// When one process of a job fails, the others have either met the same error or may be waiting for it in a
// collective, which it cannot see. So all meet at the end. If everybody comes, they compare their reasons
// and each reason is told once. If they do not come in time, the failed process tells its own and exits;
// a launcher answers an exit that MPI was not told of by ending the whole job.
#include "host/job.hpp"

#include <zav/config.h>
#include <zavkl/util.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace zav {
namespace {

using namespace std::chrono_literals;

// The lowest rank that has failed should be the one to speak, and process 0 may lag, having all the printing
// to do.
std::chrono::milliseconds patience() {
    constexpr int kRanksInTurn = 20;
    return ZavMpiRank == 0 ? 2s : 3s + 250ms * std::min(ZavMpiRank, kRanksInTurn);
}

void tell_failure(const Outcome& outcome) {
    std::fprintf(stderr, "zav: rank %d failed:\n%s", ZavMpiRank, outcome.reason.c_str());
}

// Ends the process unless it is destroyed in time. The main thread is then inside MPI and cannot.
std::jthread watchdog(const Outcome& outcome) {
    return std::jthread([&outcome](const std::stop_token& released) {
        std::mutex mutex;
        std::unique_lock lock(mutex);
        std::condition_variable_any().wait_for(lock, released, patience(), [] { return false; });
        if (released.stop_requested()) return;
        tell_failure(outcome);
        std::_Exit(EXIT_FAILURE);
    });
}

// 0 for success; otherwise the same number for the same reason.
int fingerprint(const Outcome& outcome) {
    return outcome.failed
               ? static_cast<int>(zavkl_util_crc32(0, outcome.reason.data(), outcome.reason.size()) | 1)
               : 0;
}

// Everybody's fingerprint, by rank.
std::vector<int> meet(const Outcome& outcome, zavmpiw_comm_t comm) {
    const std::jthread guard = outcome.failed ? watchdog(outcome) : std::jthread();
    std::vector<int> own(ZavMpiSize);
    own[ZavMpiRank] = fingerprint(outcome);
    std::vector<int> all = own;
    ZAVMPIW_MPI_Allreduce(own.data(), all.data(), ZavMpiSize, zavmpiw_mpi_int, zavmpiw_mpi_sum, comm);
    return all;
}

}  // namespace

Job::~Job() {
    if (comm_) ZAVMPIW_MPI_Comm_free(&comm_);
    if (joined_) ZAVMPIW_MPI_Finalize();
}

bool Job::join(int& argc, char**& argv) {
    const zavmpiw_comm_t world = zavmpiw_mpi_comm_world;
    joined_ = ZAVMPIW_MPI_Init_thread(&argc, &argv, zavmpiw_mpi_thread_funneled, &ZavMpiThrLvl) ==
              zavmpiw_mpi_success;
    return joined_ && ZAVMPIW_MPI_Comm_rank(world, &ZavMpiRank) == zavmpiw_mpi_success &&
           ZAVMPIW_MPI_Comm_size(world, &ZavMpiSize) == zavmpiw_mpi_success &&
           ZAVMPIW_MPI_Comm_dup(world, &comm_) == zavmpiw_mpi_success;
}

void Job::conclude(const Outcome& outcome) const {
    const std::vector<int> all = meet(outcome, comm_);
    const int own = all[ZavMpiRank];
    const bool first_with_reason = std::ranges::find(all, own) - all.begin() == ZavMpiRank;
    if (!outcome.failed || !first_with_reason) return;

    if (std::ranges::count(all, own) < ZavMpiSize) {
        tell_failure(outcome);
    } else if (!outcome.shown) {
        std::fputs(outcome.reason.c_str(), stderr);
    }
}

}  // namespace zav
