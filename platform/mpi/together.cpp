// Keeping the processes of a job together.
//
// MPI matches collectives by their order alone: the n-th of each process with the n-th of every other,
// whatever each meant by it, and a process that leaves or takes another road leaves the others waiting
// for ever. So before each collective the processes exchange, on a communicator of the layer's own, what
// each is about to do. When that differs nobody goes on to the collective: the job has parted ways, every
// process knows it from the same table, and every later call fails at once. A process that leaves takes
// part in exchanges as "ended" until all have ended, and then all exchange their outcomes. Then everybody
// has completed the same exchanges and nothing is pending, so that MPI stops as usual.
//
// Input needs one more rule. A process that waits for a line that process 0 forwards would wait for
// ever if the others wait in an exchange that it has passed over, since process 0 forwards nothing while
// it waits. A process that has waited a while therefore tells process 0 where it stands. When process 0
// learns that somebody waits in an exchange that somebody else, who has every line that it forwarded,
// did not make (process 0 itself may be either), it calls everybody with every line into that exchange,
// as "waited for input", and the difference comes to light as above. No call is wrong: whoever waits in
// exchange n proves that everybody has completed the n - 1 before it.
//
// Waiting is a loop of tests with ever longer sleeps between them, which leaves the processor to those
// that still compute.
#include "platform/mpi/together.hpp"

#include <zavmpiw/mpiw.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zav::mpi {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long a process waits before it tells process 0 where it stands.
constexpr auto kPatience = 200ms;

enum Kind : int32_t { kNothing, kCall, kEnd, kInput };

constexpr size_t kCallSize = 56;

// What a process brings to an exchange.
struct Entry {
    int32_t kind = kNothing;
    char call[kCallSize] = {};

    bool same_as(const Entry& other) const {
        return kind == other.kind && std::strncmp(call, other.call, kCallSize) == 0;
    }
};

enum Tag : int { kStandingTag = 1, kSummonsTag };

// Where a process stands (to process 0), or into which exchange process 0 calls (from it).
struct Standing {
    int32_t waits = kNothing;  // kCall: in an exchange; kInput: for a line
    int32_t unused = 0;
    int64_t exchange = 0;  // the number of the one it waits in, or that it would make next
    int64_t lines = 0;     // of input, received or forwarded

    bool operator==(const Standing&) const = default;
};

struct {
    MPI_Comm control = MPI_COMM_NULL;
    int rank = 0;
    int size = 1;
    int64_t completed = 0;  // exchanges
    int64_t lines = 0;
    std::string next_call;            // the name for the next agreement, if a caller gave one
    std::string parting;              // empty while the processes keep together
    Standing told;                    // what this process told process 0 last
    Standing summons;                 // on the others: process 0's last call
    std::vector<Standing> standings;  // on process 0: what each has told
    int64_t summoned = 0;             // on process 0: the exchange it has called into
} watch;

bool watching() {
    return watch.control != MPI_COMM_NULL;
}

// Sleeps the longer the longer the wait. The first tests catch partners that are there already.
class Pause {
public:
    void operator()() {
        if (Clock::now() - start_ < 50us) return;
        std::this_thread::sleep_for(length_);
        length_ = std::min(length_ * 2, std::chrono::microseconds(1ms));
    }

    bool impatient() const { return Clock::now() - start_ >= kPatience; }

private:
    Clock::time_point start_ = Clock::now();
    std::chrono::microseconds length_ = 10us;
};

void tell(const Standing& standing) {
    if (watch.rank == 0 || standing == watch.told) return;
    watch.told = standing;
    MPI_Send(&watch.told, sizeof watch.told, MPI_BYTE, 0, kStandingTag, watch.control);
}

void receive_notices() {
    for (;;) {
        int waiting = 0;
        MPI_Status status;
        if (MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, watch.control, &waiting, &status) != MPI_SUCCESS) return;
        if (!waiting) return;
        Standing notice;
        MPI_Recv(&notice, sizeof notice, MPI_BYTE, status.MPI_SOURCE, status.MPI_TAG, watch.control,
                 MPI_STATUS_IGNORE);
        if (status.MPI_TAG == kSummonsTag) {
            watch.summons = notice;
        } else if (watch.rank == 0) {
            watch.standings[status.MPI_SOURCE] = notice;
        }
    }
}

// On process 0, which stands as `own`: calls into the exchange that waits for those who wait for input,
// and answers whether it has to join that exchange itself.
bool summon_if_stuck(const Standing& own) {
    const int64_t next = watch.completed + 1;
    bool someone_in_exchange = false;
    bool someone_without_input = false;
    for (int rank = 0; rank < watch.size; ++rank) {
        const Standing& standing = rank == 0 ? own : watch.standings[rank];
        if (standing.exchange != next) continue;
        someone_in_exchange |= standing.waits == kCall;
        someone_without_input |= standing.waits == kInput && standing.lines == watch.lines;
    }
    if (!someone_in_exchange || !someone_without_input) return false;
    if (watch.summoned < next) {
        watch.summoned = next;
        const Standing summons{kCall, 0, next, watch.lines};
        for (int rank = 1; rank < watch.size; ++rank) {
            MPI_Send(&summons, sizeof summons, MPI_BYTE, rank, kSummonsTag, watch.control);
        }
    }
    return own.waits == kInput;
}

// Once process 0 leaves, its input has ended: those who wait for a line will learn so, and are not stuck.
int wait_for(MPI_Request& request, const Entry& entry) {
    const Standing own{kCall, 0, watch.completed + 1, watch.lines};
    Pause pause;
    for (;;) {
        int done = 0;
        if (const int code = MPI_Test(&request, &done, MPI_STATUS_IGNORE); code != MPI_SUCCESS) return code;
        if (done) return MPI_SUCCESS;
        if (pause.impatient()) {
            tell(own);
            receive_notices();
            if (watch.rank == 0 && entry.kind != kEnd) summon_if_stuck(own);
        }
        pause();
    }
}

// Everybody's entry, in rank order.
int exchange(const Entry& own, std::vector<Entry>& all) {
    all.assign(watch.size, Entry{});
    MPI_Request request = MPI_REQUEST_NULL;
    const int code =
        MPI_Iallgather(&own, sizeof own, MPI_BYTE, all.data(), sizeof own, MPI_BYTE, watch.control, &request);
    if (code != MPI_SUCCESS) return code;
    if (const int waited = wait_for(request, own); waited != MPI_SUCCESS) return waited;
    ++watch.completed;
    return MPI_SUCCESS;
}

// ---- Saying who did what ----

std::string deed(const Entry& entry) {
    switch (entry.kind) {
        case kCall: return std::string(entry.call, strnlen(entry.call, kCallSize));
        case kEnd: return "ended";
        default: return "waited for input";
    }
}

// "rank 2", "ranks 0 and 3", "ranks 0, 1 and 3".
std::string ranks_text(const std::vector<int>& ranks) {
    std::string text = ranks.size() == 1 ? "rank " : "ranks ";
    for (size_t i = 0; i < ranks.size(); ++i) {
        if (i > 0) text += i + 1 == ranks.size() ? " and " : ", ";
        text += std::to_string(ranks[i]);
    }
    return text;
}

// The fewest first, so that the odd ones out lead.
std::string describe(const std::vector<Entry>& all) {
    std::vector<std::vector<int>> groups;
    for (int rank = 0; rank < watch.size; ++rank) {
        const auto group =
            std::ranges::find_if(groups, [&](const auto& g) { return all[g[0]].same_as(all[rank]); });
        if (group == groups.end()) {
            groups.push_back({rank});
        } else {
            group->push_back(rank);
        }
    }
    std::ranges::stable_sort(groups, {}, [](const std::vector<int>& group) { return group.size(); });
    std::string text;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (i > 0) text += groups.size() == 2 ? ", while " : "; ";
        text += ranks_text(groups[i]) + " " + deed(all[groups[i][0]]);
    }
    return text;
}

bool unanimous(const std::vector<Entry>& all) {
    return std::ranges::all_of(all, [&](const Entry& entry) { return entry.same_as(all[0]); });
}

int settle(const Entry& own) {
    std::vector<Entry> all;
    if (const int code = exchange(own, all); code != MPI_SUCCESS) return code;
    if (unanimous(all)) return MPI_SUCCESS;
    watch.parting = describe(all);
    return kParted;
}

// Takes the name that the caller gave, if any.
Entry call_entry(const char* call) {
    Entry entry{kCall};
    const std::string name = std::exchange(watch.next_call, {});
    std::strncpy(entry.call, name.empty() ? call : name.c_str(), kCallSize - 1);
    return entry;
}

bool whole_job(MPI_Comm comm) {
    int size = 0;
    return comm != MPI_COMM_NULL && MPI_Comm_size(comm, &size) == MPI_SUCCESS && size == watch.size;
}

}  // namespace

int begin_watching() {
    MPI_Comm_rank(MPI_COMM_WORLD, &watch.rank);
    MPI_Comm_size(MPI_COMM_WORLD, &watch.size);
    if (watch.size < 2) return MPI_SUCCESS;
    watch.standings.assign(watch.size, Standing{});
    const int code = MPI_Comm_dup(MPI_COMM_WORLD, &watch.control);
    return code == MPI_SUCCESS ? MPI_Comm_set_errhandler(watch.control, MPI_ERRORS_RETURN) : code;
}

void end_watching() {
    if (watching()) MPI_Comm_free(&watch.control);
}

int agree_before(MPI_Comm comm, const char* call) {
    const Entry own = call_entry(call);
    if (!watch.parting.empty()) return kParted;
    return watching() && whole_job(comm) ? settle(own) : MPI_SUCCESS;
}

int parted() {
    return watch.parting.empty() ? MPI_SUCCESS : kParted;
}

}  // namespace zav::mpi

using namespace zav::mpi;

const int zavmpiw_err_parted = kParted;

void zavmpiw_name_next(const char* call) {
    if (watching()) watch.next_call = call;
}

int zavmpiw_agree(const char* call) {
    zavmpiw_name_next(call);
    const Entry own = call_entry(call);
    if (!watch.parting.empty()) return kParted;
    return watching() ? settle(own) : MPI_SUCCESS;
}

const char* zavmpiw_parting(void) {
    return watch.parting.empty() ? nullptr : watch.parting.c_str();
}

void zavmpiw_input_line(void) {
    ++watch.lines;
}

int zavmpiw_input_wait(int waited_ms) {
    if (!watch.parting.empty()) return kParted;
    if (!watching()) return MPI_SUCCESS;
    const Standing own{kInput, 0, watch.completed + 1, watch.lines};
    if (std::chrono::milliseconds(waited_ms) >= kPatience) tell(own);
    receive_notices();
    const bool summoned = watch.rank == 0
                              ? summon_if_stuck(own)
                              : watch.summons.exchange == own.exchange && watch.summons.lines == own.lines;
    return summoned ? settle(Entry{kInput}) : MPI_SUCCESS;
}

int zavmpiw_leave(const int* outcome, int count, int* outcomes) {
    std::copy_n(outcome, count, outcomes + static_cast<ptrdiff_t>(watch.rank) * count);
    if (!watching()) return MPI_SUCCESS;
    for (;;) {
        std::vector<Entry> all;
        if (const int code = exchange(Entry{kEnd}, all); code != MPI_SUCCESS) return code;
        if (unanimous(all)) break;
        if (watch.parting.empty()) watch.parting = describe(all);
    }
    // Everybody has ended and is here, so this collective cannot be met by another.
    MPI_Request request = MPI_REQUEST_NULL;
    int code = MPI_Iallgather(outcome, count, MPI_INT, outcomes, count, MPI_INT, watch.control, &request);
    if (code == MPI_SUCCESS) code = wait_for(request, Entry{kEnd});
    return code == MPI_SUCCESS ? parted() : code;
}
