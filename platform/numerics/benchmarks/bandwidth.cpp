// Memory bandwidth. Each test streams through up to three arrays that are larger than the caches. The arrays
// hold ramps, slope x index + offset, so what a test must leave behind is one more ramp in its table row.
#include <cstring>

#include "platform/numerics/benchmarks/measure.hpp"
#include "platform/numerics/block.hpp"

static_assert(sizeof(zavml_membench_bandwidth_t) == 64 &&
              offsetof(zavml_membench_bandwidth_t, maxiter) == 28 &&
              offsetof(zavml_membench_bandwidth_t, speed) == 40);

namespace zav::ml {
namespace {

using Word = uint64_t;

constexpr size_t kBytes = size_t{64} << 20;
constexpr size_t kWords = kBytes / sizeof(Word);
constexpr double kMega = 1e6;

struct Ramp {
    Word slope, offset;

    constexpr Word at(size_t i) const { return slope * i + offset; }
    constexpr Word sum() const { return slope * (kWords * (kWords - 1) / 2) + offset * kWords; }

    constexpr Ramp operator+(Ramp other) const { return {slope + other.slope, offset + other.offset}; }
    constexpr Ramp operator*(Word factor) const { return {slope * factor, offset * factor}; }

    void write(Word* words) const {
        for (size_t i = 0; i < kWords; ++i) words[i] = at(i);
    }

    bool is_in(const Word* words) const {
        Word differences = 0;
        for (size_t i = 0; i < kWords; ++i) differences |= words[i] ^ at(i);
        return differences == 0;
    }
};

// What the arrays hold before each repetition.
constexpr Ramp kA = {1, 0};
constexpr Ramp kB = {2, 1};
constexpr Ramp kOut = {7, 5};

constexpr Word kScalar = 3;

struct Arrays {
    const Word* a;
    const Word* b;
    Word* out;
    Word total;  // what a test that only reads has added up
};

// ---- The orders in which a test visits the indices

struct Forward {
    static void visit(auto step) {
        for (size_t i = 0; i < kWords; ++i) step(i);
    }
};

struct Backward {
    static void visit(auto step) {
        for (size_t i = kWords; i-- > 0;) step(i);
    }
};

// Page by page, with jumps that a prefetcher does not follow. An odd stride reaches every page once.
struct Scattered {
    static void visit(auto step) {
        constexpr size_t kPageWords = 4096 / sizeof(Word);
        constexpr size_t kStride = 7919;
        for (size_t page = 0; page < kWords / kPageWords; ++page) {
            const size_t start = page * kStride * kPageWords % kWords;
            for (size_t i = start; i < start + kPageWords; ++i) step(i);
        }
    }
};

// ---- What it does at each

Word constant(const Arrays&, size_t) {
    return kScalar;
}
Word first(const Arrays& x, size_t i) {
    return x.a[i];
}
Word scaled(const Arrays& x, size_t i) {
    return kScalar * x.a[i];
}
Word sum(const Arrays& x, size_t i) {
    return x.a[i] + x.b[i];
}
Word triad(const Arrays& x, size_t i) {
    return x.a[i] + kScalar * x.b[i];
}
Word updated(const Arrays& x, size_t i) {
    return x.out[i] + kScalar;
}

template <typename Order, auto term>
void read(Arrays& arrays) {
    Word total = 0;
    Order::visit([&total, x = arrays](size_t i) { total += term(x, i); });
    arrays.total = total;
}

template <typename Order, auto term>
void write(Arrays& arrays) {
    Order::visit([x = arrays](size_t i) { x.out[i] = term(x, i); });
}

struct Test {
    const char* name;
    int streams;  // arrays read and arrays written
    void (*run)(Arrays&);
    Ramp out;
    Word total = 0;
};

constexpr Ramp kFilled = {0, kScalar};

constexpr Test kTests[] = {
    {"read", 1, read<Forward, first>, kOut, kA.sum()},
    {"read backwards", 1, read<Backward, first>, kOut, kA.sum()},
    {"read scattered pages", 1, read<Scattered, first>, kOut, kA.sum()},
    {"read two arrays", 2, read<Forward, sum>, kOut, (kA + kB).sum()},
    {"fill", 1, write<Forward, constant>, kFilled},
    {"fill backwards", 1, write<Backward, constant>, kFilled},
    {"memset", 1, [](Arrays& x) { std::memset(x.out, 0, kBytes); }, {0, 0}},
    {"copy", 2, write<Forward, first>, kA},
    {"copy backwards", 2, write<Backward, first>, kA},
    {"copy scattered pages", 2, write<Scattered, first>, kA},
    {"memcpy", 2, [](Arrays& x) { std::memcpy(x.out, x.a, kBytes); }, kA},
    {"update in place", 2, write<Forward, updated>, kOut + kFilled},
    {"scale", 2, write<Forward, scaled>, (kA * kScalar)},
    {"add", 3, write<Forward, sum>, kA + kB},
    {"triad", 3, write<Forward, triad>, kA + (kB * kScalar)},
};
static_assert(std::size(kTests) == ZAVML_MEMBENCH_MAXTEST);

Result<Spread> measure(const Test& test, uint32_t repetitions) {
    const auto a = ZAV_TRY(allocate_array<Word>(kWords));
    const auto b = ZAV_TRY(allocate_array<Word>(kWords));
    const auto out = ZAV_TRY(allocate_array<Word>(kWords));
    return repeat(repetitions, [&]() -> Result<double> {
        // The array that fewest tests use goes last, and pushes the others out of the caches.
        kOut.write(out.get());
        kA.write(a.get());
        kB.write(b.get());
        Arrays arrays{a.get(), b.get(), out.get(), 0};
        const double seconds = seconds_of([&] { test.run(arrays); });
        if (arrays.total != test.total || !test.out.is_in(out.get())) return wrong_result(test.name);
        return test.streams * kBytes / kMega / seconds;
    });
}

}  // namespace
}  // namespace zav::ml

using namespace zav::ml;

zavkl_error_t* zavml_membench_bandwidth(uint32_t test, zavml_membench_bandwidth_t* record) {
    if (test < 1 || test > std::size(kTests))
        return zav::failf(ZAVML_EC_ARGUMENT, "Invalid test number %u.", test);
    const Spread speed = ZAV_TRY(measure(kTests[test - 1], record->maxiter));
    record->name = kTests[test - 1].name;
    record->speed = speed.greatest;
    record->deviation = speed.deviation;
    return nullptr;
}
