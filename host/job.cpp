// When one process of a job fails, the others have either met the same error or go on without it, and
// may come to wait for it in a collective. The MPI layer sees to the waiting: a process that is done
// leaves through it, and whoever waits for a process that has left, or that has done something else,
// learns so and fails too (the processes have parted ways). So all leave together, and they compare
// their reasons as they do. Process 0 tells of a parting once; every other reason is told once, with the
// processes that failed for it.
#include "host/job.hpp"

#include <zav/config.h>
#include <zavkl/util.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace zav {
namespace {

// Every other fingerprint is odd.
constexpr int kParted = 2;

// The text with every address or number of an object ("0x55d4c2a1b2c0", "obj #94151717437168") made
// "#": they differ from process to process. Shorter numbers are taken to mean something.
std::string without_addresses(std::string_view text) {
    constexpr size_t kShortest = 6;
    std::string kept;
    while (!text.empty()) {
        const size_t prefix = text.starts_with("0x") ? 2 : text.starts_with('#') ? 1 : 0;
        const auto digit = [&](unsigned char c) { return prefix == 2 ? std::isxdigit(c) : std::isdigit(c); };
        size_t end = prefix;
        while (prefix > 0 && end < text.size() && digit(text[end])) ++end;
        if (prefix > 0 && end - prefix >= kShortest) {
            kept += '#';
            text.remove_prefix(end);
        } else {
            kept += text.front();
            text.remove_prefix(1);
        }
    }
    return kept;
}

// 0 for success; otherwise the same number for the same reason.
int fingerprint(const Outcome& outcome) {
    if (!outcome.failed) return 0;
    const std::string reason = without_addresses(outcome.reason);
    return static_cast<int>(zavkl_util_crc32(0, reason.data(), reason.size()) | 1);
}

// "rank 2", "ranks 0 and 3", "ranks 0, 1 and 3".
std::string ranks_of(const std::vector<int>& all, int fingerprint) {
    std::vector<int> ranks;
    for (int rank = 0; rank < ZavMpiSize; ++rank) {
        if (all[rank] == fingerprint) ranks.push_back(rank);
    }
    std::string text = ranks.size() == 1 ? "rank " : "ranks ";
    for (size_t i = 0; i < ranks.size(); ++i) {
        if (i > 0) text += i + 1 == ranks.size() ? " and " : ", ";
        text += std::to_string(ranks[i]);
    }
    return text;
}

}  // namespace

Job::~Job() {
    if (joined_) ZAVMPIW_MPI_Finalize();
}

bool Job::join(int& argc, char**& argv) {
    const zavmpiw_comm_t world = zavmpiw_mpi_comm_world;
    joined_ = ZAVMPIW_MPI_Init_thread(&argc, &argv, zavmpiw_mpi_thread_funneled, &ZavMpiThrLvl) ==
              zavmpiw_mpi_success;
    return joined_ && ZAVMPIW_MPI_Comm_rank(world, &ZavMpiRank) == zavmpiw_mpi_success &&
           ZAVMPIW_MPI_Comm_size(world, &ZavMpiSize) == zavmpiw_mpi_success;
}

void Job::conclude(const Outcome& outcome) const {
    // A process that learnt of a parting while it ran failed because of it.
    const bool knew = zavmpiw_parting() != nullptr;
    const int own = knew ? kParted : fingerprint(outcome);
    std::vector<int> all(ZavMpiSize);
    if (zavmpiw_leave(own, all.data()) != zavmpiw_mpi_success) {
        ZavExitStatus = EXIT_FAILURE;
        // Otherwise process 0 has shown the error that says so.
        if (ZavMpiRank == 0 && !(knew && outcome.shown)) {
            std::fprintf(stderr, "zav: the processes have parted ways: %s.\n", zavmpiw_parting());
        }
    }
    if (own == 0 || own == kParted || std::ranges::find(all, own) - all.begin() != ZavMpiRank) return;

    const bool shown = outcome.shown && ZavMpiRank == 0;
    const std::string ranks = ranks_of(all, own);
    if (std::ranges::count(all, own) == ZavMpiSize) {
        if (!shown) std::fputs(outcome.reason.c_str(), stderr);
    } else if (shown) {
        std::fprintf(stderr, "zav: %s failed with the error shown.\n", ranks.c_str());
    } else {
        std::fprintf(stderr, "zav: %s failed:\n%s", ranks.c_str(), outcome.reason.c_str());
    }
}

}  // namespace zav
