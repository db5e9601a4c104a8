// Memory latency. The cache lines of the buffer form one ring in random order, so no read can start before
// the one before it has ended, and no prefetcher can guess the next.
#include <array>
#include <random>
#include <span>

#include "platform/numerics/benchmarks/measure.hpp"
#include "platform/numerics/block.hpp"

static_assert(sizeof(zavml_membench_latency_t) == 64 && offsetof(zavml_membench_latency_t, single_ns) == 16 &&
              offsetof(zavml_membench_latency_t, dual_ns) == 40);

namespace zav::ml {
namespace {

constexpr size_t kLineSize = 64;
constexpr size_t kSteps = size_t{1} << 18;
constexpr double kNanoseconds = 1e9;

struct Line {
    const Line* next;
    size_t place;    // of this line on the ring
    size_t visited;  // in line i: which line has place i
    std::byte filler[kLineSize - sizeof(void*) - 2 * sizeof(size_t)];
};

void link_at_random(std::span<Line> lines) {
    std::mt19937_64 engine;
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i].visited = i;
        std::swap(lines[i].visited, lines[engine() % (i + 1)].visited);
    }
    for (size_t place = 0; place < lines.size(); ++place) {
        Line& line = lines[lines[place].visited];
        line.place = place;
        line.next = &lines[lines[(place + 1) % lines.size()].visited];
    }
}

// Nanoseconds a step, for walkers spread evenly round the ring. Each repetition goes on where the last one
// stopped, so a large buffer is not served from the cache.
template <size_t kWalkers>
Result<Spread> time_walk(std::span<const Line> lines, uint32_t repetitions) {
    std::array<const Line*, kWalkers> walkers;
    for (size_t i = 0; i < kWalkers; ++i) walkers[i] = &lines[lines[i * lines.size() / kWalkers].visited];

    return repeat(repetitions, [&]() -> Result<double> {
        const auto starts = walkers;
        const double seconds = seconds_of([&] {
            auto moving = walkers;
            for (size_t step = 0; step < kSteps; ++step) {
                for (const Line*& walker : moving) walker = walker->next;
            }
            walkers = moving;
            observe(walkers);
        });
        for (size_t i = 0; i < kWalkers; ++i) {
            if (walkers[i]->place != (starts[i]->place + kSteps) % lines.size())
                return wrong_result("latency");
        }
        return seconds * kNanoseconds / kSteps;
    });
}

}  // namespace
}  // namespace zav::ml

using namespace zav::ml;

zavkl_error_t* zavml_membench_latency(int64_t size, zavml_membench_latency_t* record) {
    if (size < 1) return zav::failf(ZAVML_EC_ARGUMENT, "Invalid buffer size %ld.", size);
    const size_t count = std::max<size_t>(size / kLineSize, 2);
    const auto buffer = ZAV_TRY(allocate_array<Line>(count, Fill::None));
    const std::span lines(buffer.get(), count);
    link_at_random(lines);

    const Spread single = ZAV_TRY(time_walk<1>(lines, record->maxiter));
    const Spread dual = ZAV_TRY(time_walk<2>(lines, record->maxiter));
    record->single_ns = single.least;
    record->single_deviation_ns = single.deviation;
    record->dual_ns = dual.least;
    record->dual_deviation_ns = dual.deviation;
    return nullptr;
}
