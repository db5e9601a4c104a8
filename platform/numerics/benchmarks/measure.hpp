// What the benchmarks share: timing a piece of work, and repeating a measurement.
#pragma once

#include <zavml/benchmark.h>
#include <zavml/statistics.h>

#include <algorithm>
#include <cmath>
#include <zavxx/owners.hpp>

#include "platform/os/clock.hpp"

namespace zav::ml {

// Makes the compiler finish, here, all work on the object and on the memory it can reach.
template <typename T>
void observe(T& object) {
    asm volatile("" : : "r"(&object) : "memory");
}

// Never 0, so that it can be divided by.
template <typename Work>
double seconds_of(Work work) {
    constexpr double kClockTick = 1e-9;
    const double start = os::monotonic_seconds();
    work();
    return std::max(os::monotonic_seconds() - start, kClockTick);
}

struct Spread {
    double least = INFINITY;
    double greatest = 0;
    double deviation = 0;
};

template <typename Measure>
Result<Spread> repeat(uint32_t times, Measure measure) {
    Spread spread;
    zavml_rsamp_t sample;
    zavml_rsamp_incr_init(&sample);
    for (uint32_t i = 0; i < std::max(times, 1u); ++i) {
        const double figure = ZAV_TRY(measure());
        spread.least = std::min(spread.least, figure);
        spread.greatest = std::max(spread.greatest, figure);
        zavml_rsamp_incr_add(&sample, figure);
    }
    zavml_rsamp_incr_calc(&sample);
    spread.deviation = std::sqrt(sample.variance);
    return spread;
}

inline Error wrong_result(const char* benchmark) {
    return failf(ZAVML_EC_WRONG_RESULT, "Benchmark '%s' gave a wrong result.", benchmark);
}

}  // namespace zav::ml
