// Runs twice: alone, where the layer answers by itself, and as a job of ZAV_TEST_RANKS processes.
#include <unistd.h>
#include <zavmpiw/mpiw.h>

#include <array>
#include <numeric>
#include <vector>

#include "tests/support/support.hpp"

#define EXPECT_MPI(call) EXPECT_EQ(call, zavmpiw_mpi_success)

namespace zav::test {
namespace {

class Mpi : public testing::Test {
protected:
    // MPI can be started only once in a process, so the whole suite shares one start and one end.
    static void SetUpTestSuite() {
        int provided = -1;
        EXPECT_MPI(ZAVMPIW_MPI_Init_thread(nullptr, nullptr, zavmpiw_mpi_thread_funneled, &provided));
        // The thread levels are ordered, and the library may grant more than was asked for.
        EXPECT_GE(provided, zavmpiw_mpi_thread_funneled);
    }

    static void TearDownTestSuite() { EXPECT_MPI(ZAVMPIW_MPI_Finalize()); }

    void SetUp() override {
        // Each test gets its own communicator, so a message left over from a failed test cannot be
        // received by the next one. Duplicating is collective: all ranks must run the same tests
        // in the same order.
        EXPECT_MPI(ZAVMPIW_MPI_Comm_dup(zavmpiw_mpi_comm_world, &comm_));
        EXPECT_MPI(ZAVMPIW_MPI_Comm_rank(comm_, &rank_));
        EXPECT_MPI(ZAVMPIW_MPI_Comm_size(comm_, &size_));
    }

    void TearDown() override {
        EXPECT_MPI(ZAVMPIW_MPI_Comm_free(&comm_));
        // Freeing must make the handle unusable, and using it must return an error instead of
        // waiting.
        EXPECT_NE(ZAVMPIW_MPI_Barrier(comm_), zavmpiw_mpi_success);
    }

    zavmpiw_comm_t comm_ = 0;
    int rank_ = -1;
    int size_ = -1;
};

TEST_F(Mpi, KnowsItsJob) {
    const char* ranks = getenv("ZAV_TEST_RANKS");
    EXPECT_EQ(size_, ranks ? atoi(ranks) : 1);
    EXPECT_EQ(zavmpiw_launched() != 0, ranks != nullptr);

    char host[256] = "";
    gethostname(host, sizeof host);
    std::vector<char> name(zavmpiw_mpi_max_processor_name);
    int length = 0;
    EXPECT_MPI(ZAVMPIW_MPI_Get_processor_name(name.data(), &length));
    EXPECT_GT(length, 0);
    // The processor name may be the short form of the host name, so a prefix is enough.
    EXPECT_THAT(host, testing::StartsWith(name.data()));
}

TEST_F(Mpi, CollectivesReachEveryRank) {
    const double mine[] = {rank_ + 1.0, 0.5};
    double sums[2] = {};
    EXPECT_MPI(ZAVMPIW_MPI_Allreduce(mine, sums, 2, zavmpiw_mpi_double, zavmpiw_mpi_sum, comm_));
    // With three ranks the first sum is 1 + 2 + 3 = 3 * 4 / 2 = 6. Halves add up exactly in
    // binary, so no tolerance is needed.
    EXPECT_THAT(sums, testing::ElementsAre(size_ * (size_ + 1) / 2, size_ * 0.5));

    int last = rank_;
    // The last rank is the root. All ranks start with their own numbers, so a broadcast that did
    // nothing would be noticed on the others.
    EXPECT_MPI(ZAVMPIW_MPI_Bcast(&last, 1, zavmpiw_mpi_int, size_ - 1, comm_));
    EXPECT_EQ(last, size_ - 1);

    std::vector<int> gathered(size_, -1), ranks(size_);
    std::iota(ranks.begin(), ranks.end(), 0);
    EXPECT_MPI(ZAVMPIW_MPI_Gather(&rank_, 1, zavmpiw_mpi_int, gathered.data(), 1, zavmpiw_mpi_int, 0, comm_));
    // Only the root of a gather receives anything; elsewhere the vector still holds its -1s.
    if (rank_ == 0) {
        EXPECT_EQ(gathered, ranks);
    }
    EXPECT_MPI(ZAVMPIW_MPI_Barrier(comm_));
}

TEST_F(Mpi, RanksSendToTheFirst) {
    constexpr int kTag = 7;
    char letter = static_cast<char>('a' + rank_);
    if (rank_ > 0) {
        EXPECT_MPI(ZAVMPIW_MPI_Send(&letter, 1, zavmpiw_mpi_char, 0, kTag, comm_));
        return;
    }
    // Names each source in turn, so the order in which the messages arrive does not matter. Alone,
    // there is nobody to receive from and the loop does not run.
    for (int source = 1; source < size_; ++source) {
        zavmpiw_status_t status{};
        EXPECT_MPI(ZAVMPIW_MPI_Recv(&letter, 1, zavmpiw_mpi_char, source, kTag, comm_, &status));
        EXPECT_EQ(letter, 'a' + source);
        EXPECT_THAT(status, testing::FieldsAre(source, kTag));
    }
}

TEST_F(Mpi, FailuresComeBackAsCodesWithTexts) {
    char byte = 0;
    // Ranks end at size_ - 1, so this one is just outside the communicator, as is the root below.
    EXPECT_NE(ZAVMPIW_MPI_Send(&byte, 1, zavmpiw_mpi_byte, size_, 0, comm_), zavmpiw_mpi_success);

    const int code = ZAVMPIW_MPI_Bcast(&byte, 1, zavmpiw_mpi_byte, size_, comm_);
    std::vector<char> text(zavmpiw_mpi_max_error_string);
    int length = 0;
    EXPECT_MPI(ZAVMPIW_MPI_Error_string(code, text.data(), &length));
    EXPECT_THAT(text.data(), testing::HasSubstr("root"));
}

// Last, for processes that have parted ways make nothing together any more.
TEST_F(Mpi, ProcessesThatPartWaysAllFailAndLeaveTogether) {
    // Rank 0 enters a barrier while the others expect a broadcast from it. These calls do not
    // match, and each process has to get an error instead of waiting for the others.
    int value = 0;
    const int code =
        rank_ == 0 ? ZAVMPIW_MPI_Barrier(comm_) : ZAVMPIW_MPI_Bcast(&value, 1, zavmpiw_mpi_int, 0, comm_);
    // Two numbers from each process: its rank + 10, and its rank + 20.
    const std::array outcome{rank_ + 10, rank_ + 20};
    // Three processes should end up with 10, 20, 11, 21, 12, 22. A -1 would show a place that was
    // never filled.
    std::vector<int> outcomes(2 * size_, -1), expected;
    for (int rank = 0; rank < size_; ++rank) expected.insert(expected.end(), {rank + 10, rank + 20});
    // A process on its own cannot part from anyone: its barrier succeeds, and leaving just copies
    // its own numbers.
    if (size_ == 1) {
        EXPECT_MPI(code);
        EXPECT_EQ(zavmpiw_parting(), nullptr);
        EXPECT_MPI(zavmpiw_leave(outcome.data(), 2, outcomes.data()));
        EXPECT_EQ(outcomes, expected);
        return;
    }
    EXPECT_EQ(code, zavmpiw_err_parted);
    // The text names ranks 1 and 2, so the job has to consist of exactly three processes.
    EXPECT_STREQ(zavmpiw_parting(),
                 "rank 0 called MPI_Barrier(), while ranks 1 and 2 called MPI_Bcast(1 int from 0)");
    // Once the processes have parted, later calls fail with the same code, both collective ones
    // and single messages.
    EXPECT_EQ(ZAVMPIW_MPI_Allreduce(&value, &value, 1, zavmpiw_mpi_int, zavmpiw_mpi_sum, comm_),
              zavmpiw_err_parted);
    EXPECT_EQ(ZAVMPIW_MPI_Send(&value, 1, zavmpiw_mpi_int, 0, 0, comm_), zavmpiw_err_parted);
    // Leaving reports the parting too, but still brings every process the numbers of all the
    // others.
    EXPECT_EQ(zavmpiw_leave(outcome.data(), 2, outcomes.data()), zavmpiw_err_parted);
    EXPECT_EQ(outcomes, expected);
}

}  // namespace
}  // namespace zav::test
