// When one process of a job fails, the others have either met the same error or go on without it, and
// may come to wait for it in a collective. The MPI layer sees to the waiting: a process that is done
// leaves through it, and whoever waits for a process that has left, or that has done something else,
// learns so and fails too (the processes have parted ways). So all leave together, and they compare
// their reasons as they do. Process 0 tells of a parting once; every other reason is told once, with the
// processes that failed for it.
//
// Errors that a process carried on from, as under --keep-going or at the prompt, are compared in the same
// exchange: process 0 has shown its own, and each that only others met is told once, with the processes
// that met it, by the lowest of them.
#include "host/job.hpp"

#include <zav/config.h>
#include <zav/session.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace zav {
namespace {

// Every other fingerprint is odd.
constexpr int kParted = 2;

// What each process brings to the leaving, in this order.
constexpr int kFailure = 0;                           // the fingerprint of its reason, or 0 for success
constexpr int kMet = 1;                               // the fingerprints of the errors kept, then 0s
constexpr int kFurther = kMet + ZAV_SES_ERRORS_KEPT;  // how many others it met
constexpr int kFurtherSum = kFurther + 1;             // and the sum of their fingerprints
constexpr int kRecord = kFurtherSum + 1;

// Everybody's records, in rank order.
class Records {
public:
    Records() : numbers_(static_cast<size_t>(ZavMpiSize) * kRecord) {}

    std::span<int> of(int rank) {
        return std::span(numbers_).subspan(static_cast<size_t>(rank) * kRecord, kRecord);
    }
    int* data() { return numbers_.data(); }

    // Those whose records hold the number among the `count` numbers from `field` on.
    std::vector<int> ranks_with(int number, int field, int count = 1) {
        std::vector<int> ranks;
        for (int rank = 0; rank < ZavMpiSize; ++rank) {
            if (std::ranges::count(of(rank).subspan(field, count), number) > 0) ranks.push_back(rank);
        }
        return ranks;
    }

private:
    std::vector<int> numbers_;
};

// 0 for success; otherwise the same number for the same reason.
int fingerprint(const Outcome& outcome) {
    return outcome.failed ? static_cast<int>(zav_ses_error_fingerprint(outcome.reason.c_str())) : 0;
}

// "rank 2", "ranks 0 and 3", "ranks 0, 1 and 3".
std::string text_of(const std::vector<int>& ranks) {
    std::string text = ranks.size() == 1 ? "rank " : "ranks ";
    for (size_t i = 0; i < ranks.size(); ++i) {
        if (i > 0) text += i + 1 == ranks.size() ? " and " : ", ";
        text += std::to_string(ranks[i]);
    }
    return text;
}

void tell_failure(const Outcome& outcome, int own, Records& all) {
    if (own == 0 || own == kParted) return;
    const std::vector<int> ranks = all.ranks_with(own, kFailure);
    if (ranks.front() != ZavMpiRank) return;

    const bool shown = outcome.shown && ZavMpiRank == 0;
    if (std::ssize(ranks) == ZavMpiSize) {
        if (!shown) std::fputs(outcome.reason.c_str(), stderr);
    } else if (shown) {
        std::fprintf(stderr, "zav: %s failed with the error shown.\n", text_of(ranks).c_str());
    } else {
        std::fprintf(stderr, "zav: %s failed:\n%s", text_of(ranks).c_str(), outcome.reason.c_str());
    }
}

// Each process tells those of its errors that it met first, unless process 0 met them too. Process 0
// tells of the others, which it has not seen, unless it met the same further errors itself.
void tell_errors_met(Records& all) {
    const zav_ses_errors_met_t& met = *zav_ses_errors_met();
    for (int i = 0; i < met.count; ++i) {
        const std::vector<int> ranks =
            all.ranks_with(static_cast<int>(met.fingerprints[i]), kMet, ZAV_SES_ERRORS_KEPT);
        if (ranks.front() == ZavMpiRank && ZavMpiRank != 0) {
            std::fprintf(stderr, "zav: %s met:\n%s", text_of(ranks).c_str(), met.texts[i]);
        }
    }
    if (ZavMpiRank != 0) return;
    const auto further_of = [&](int rank) { return all.of(rank).subspan(kFurther, 2); };
    std::vector<bool> told(ZavMpiSize);
    for (int rank = 1; rank < ZavMpiSize; ++rank) {
        if (told[rank] || all.of(rank)[kFurther] == 0 ||
            std::ranges::equal(further_of(rank), further_of(0))) {
            continue;
        }
        std::vector<int> ranks;
        for (int other = rank; other < ZavMpiSize; ++other) {
            if (!std::ranges::equal(further_of(other), further_of(rank))) continue;
            ranks.push_back(other);
            told[other] = true;
        }
        std::fprintf(stderr, "zav: %s met %d further errors, which are not told.\n", text_of(ranks).c_str(),
                     all.of(rank)[kFurther]);
    }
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
    // What is told here goes to standard error, after all that this process printed.
    zav_ses_flush(nullptr);
    // A process that learnt of a parting while it ran failed because of it.
    const bool knew = zavmpiw_parting() != nullptr;
    Records all;
    const std::span<int> own = all.of(ZavMpiRank);
    own[kFailure] = knew ? kParted : fingerprint(outcome);
    const zav_ses_errors_met_t& met = *zav_ses_errors_met();
    for (int i = 0; i < met.count; ++i) own[kMet + i] = static_cast<int>(met.fingerprints[i]);
    own[kFurther] = static_cast<int>(std::min<uint32_t>(met.further, INT32_MAX));
    own[kFurtherSum] = static_cast<int>(met.further_sum);

    const std::vector<int> record(own.begin(), own.end());
    if (zavmpiw_leave(record.data(), kRecord, all.data()) != zavmpiw_mpi_success) {
        ZavExitStatus = EXIT_FAILURE;
        // Otherwise process 0 has shown the error that says so.
        if (ZavMpiRank == 0 && !(knew && outcome.shown)) {
            std::fprintf(stderr, "zav: the processes have parted ways: %s.\n", zavmpiw_parting());
        }
    }
    tell_errors_met(all);
    tell_failure(outcome, record[kFailure], all);
}

}  // namespace zav
