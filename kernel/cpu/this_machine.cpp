// The decoders and the detection, applied to the machine that the process runs on.

#include <zavkl/time.h>

#include <cmath>

#include "kernel/cpu/processors.hpp"
#include "platform/os/affinity.hpp"
#include "platform/os/clock.hpp"

using namespace zav;

namespace {

Error check_bound(bool bound) {
    return bound ? Error() : fail(ZAVKL_EC_CPU_BIND).wrap("Failed to bind context to a logical processor.");
}

class ThisMachine final : public cpu::Processors {
public:
    os::Registers cpuid(uint32_t leaf, uint32_t subleaf) const override { return os::cpuid(leaf, subleaf); }
    uint32_t count() const override { return usable_.size(); }
    // The index is a place in usable_, not the system's own processor number: with usable_ holding
    // 2, 3 and 6, index 2 pins the thread to 6. It must be below count().
    Error enter(uint32_t index) override {
        return check_bound(os::set_thread_affinity({&usable_[index], 1}));
    }
    double measure_mhz() const override { return zavkl_cpu_freq(); }

private:
    std::vector<unsigned> usable_ = os::usable_processors();
};

using Survey = Error(zavkl_cpu_t&, cpu::Processors&, apr_pool_t*);

// A thread that is left on the wrong processor matters more than why the survey failed.
Error tour(Survey survey, zavkl_cpu_t* record, apr_pool_t* pool) {
    // Read before the survey, since enter() narrows the thread to a single processor. An empty
    // list leaves nothing to go back to, so the tour ends before anything is changed.
    const std::vector<unsigned> home = os::thread_affinity();
    if (home.empty()) return fail(ZAVKL_EC_CPU_AFFINITY);
    ThisMachine machine;
    Error outcome = survey(*record, machine, pool);
    if (os::set_thread_affinity(home)) return outcome;
    outcome.clear();
    return fail(ZAVKL_EC_CPU_AFFINITY);
}

double sample_mhz() {
    constexpr uint64_t kSampleMicroseconds = 10'000;
    constexpr double kHertzPerMhz = 1e6;
    const uint64_t first_tick = os::time_stamp_counter();
    const double start = os::monotonic_seconds();
    zavkl_time_sleep(kSampleMicroseconds);
    const auto ticks = static_cast<double>(os::time_stamp_counter() - first_tick);
    // The elapsed time is measured, not taken as 10 ms, so a sleep that runs over does not skew
    // the rate: 36,000,000 ticks in 0.012 s give 36,000,000 / (0.012 * 1,000,000) = 3000 MHz.
    return ticks / ((os::monotonic_seconds() - start) * kHertzPerMhz);
}

}  // namespace

zavkl_error_t* zavkl_cpu_detect(zavkl_cpu_t* record, apr_pool_t* pool) {
    return tour(cpu::detect, record, pool).wrap("Can't determine CPU.");
}

zavkl_error_t* zavkl_cpu_intel_topology(zavkl_cpu_t* record, apr_pool_t* pool, apr_pool_t*) {
    return tour(cpu::intel_topology, record, pool);
}

zavkl_error_t* zavkl_cpu_amd_topology(zavkl_cpu_t* record, apr_pool_t* pool, apr_pool_t*) {
    return tour(cpu::amd_topology, record, pool);
}

zavkl_error_t* zavkl_cpu_intel_func(zavkl_cpu_intel_t* record) {
    // Without a tour, the record describes whichever processor the thread happens to run on, and
    // the affinity is left alone.
    return cpu::decode(*record, ThisMachine());
}

zavkl_error_t* zavkl_cpu_amd_func(zavkl_cpu_amd_t* record) {
    return cpu::decode(*record, ThisMachine());
}

zavkl_error_t* zavkl_cpu_bind_context_to_logcpu(uint32_t processor) {
    return check_bound(os::bind_thread(processor));
}

double zavkl_cpu_freq() {
    constexpr int kMaxSamples = 10;
    constexpr double kAgreement = 0.1;
    double mhz = 0;
    for (int sample = 0; sample < kMaxSamples; ++sample) {
        // The first positive sample is compared with 0 and cannot agree, so at least two are
        // taken. After 2000, 3000 and 2900 the gap of 1000 is over 300 but the gap of 100 is under
        // 290, and 2900 is returned. If none agree, the tenth is.
        const double previous = std::exchange(mhz, sample_mhz());
        if (std::abs(mhz - previous) < kAgreement * mhz) break;
    }
    return mhz;
}

void zavkl_cpu_check_os_sse(zavkl_cpu_t* record) {
    record->sse = 1;
}

void zavkl_cpu_cpuid_comm(uint32_t leaf, uint32_t, uint32_t subleaf, uint32_t, uint32_t* eax, uint32_t* ebx,
                          uint32_t* ecx, uint32_t* edx) {
    const os::Registers registers = os::cpuid(leaf, subleaf);
    *eax = registers.eax;
    *ebx = registers.ebx;
    *ecx = registers.ecx;
    *edx = registers.edx;
}

uint32_t zavkl_cpu_check_cpuid_flag() {
    return 1;
}
