// The package Platform: what the host knows of the machine, and the benchmarks of the numerics library.

#include <zav/machine.h>
#include <zav/platform.h>
#include <zav/symbol.h>
#include <zavkl/machine.h>
#include <zavml/benchmark.h>

#include <algorithm>
#include <string>
#include <zavxx/owners.hpp>
#include <zavxx/text.hpp>

#include "engine/native/call.hpp"

// Measures the machine and describes it to scripts. The benchmark functions check their arguments,
// pass the library call as a closure to run(), which may bind the process to one processing unit
// meanwhile, and turn the filled record into script values. hwinfo prints what
// zav_machine_describe() has left in the host's globals, and run() reads the same globals. The
// constants are worked out once, when the package is defined.
zavkl_obj_t* ZavPlatformPackage;

using namespace zav;

namespace {

// An argument that was not given is null and counts as unset, like one that is given but not
// truthy.
bool is_set(const Value* flag) {
    return flag && flag->is_truthy();
}

// The benchmarks count in 32 bits.
Result<int32_t> count_or(Value* argument, const char* name, int32_t fallback) {
    const int64_t count = argument ? *argument->as<Integer>() : fallback;
    // Checked in 64 bits, before the cast: 2'147'483'648 is refused here, where the cast would
    // make it -2'147'483'648. Zero is refused too.
    if (count < 1 || count > INT32_MAX) return failf(ZavInvalidArgumentEC, "Invalid %s %ld.", name, count);
    return static_cast<int32_t>(count);
}

// With `singlify`, on one of the processing units that the process may use, if the host has named them.
Error run(const Value* singlify, const std::function<Error()>& benchmark) {
    if (!is_set(singlify)) return benchmark();
    zav_machine_describe();
    // Without a topology or a set of units there is nothing to bind to, so the benchmark runs
    // unbound instead of failing.
    if (!ZavMachTopology || !ZavMachCpuset) return benchmark();

    // A copy, because singlify changes the set in place and ZavMachCpuset is needed whole to
    // restore the binding below. The owner frees it on every return.
    const Owned<hwloc_bitmap_s, hwloc_bitmap_free> unit(hwloc_bitmap_dup(ZavMachCpuset));
    // The order matters: the copy must exist before it is reduced, and be reduced before it is
    // bound. Of a set {2, 3, 6} one unit remains.
    if (!unit || hwloc_bitmap_singlify(unit.get()) < 0 ||
        hwloc_set_cpubind(ZavMachTopology, unit.get(), 0) < 0) {
        return fail(ZavSystemCallEC, "Cannot bind Zav process to a single core.");
    }
    // The outcome is kept, not returned at once, so that the binding is restored after a failed
    // benchmark too.
    const Error outcome = benchmark();
    if (hwloc_set_cpubind(ZavMachTopology, ZavMachCpuset, 0) >= 0) return outcome;
    // The process is still confined to one unit, so the call fails even if the benchmark
    // succeeded; the benchmark's outcome is passed along.
    return zavkl_error_compose_create(
        fail(ZavSystemCallEC, "Cannot bind Zav process to original set of cores."), outcome);
}

// ---- Memory

constexpr int32_t kDefaultIterations = 10;

// Shared by both memory benchmarks: the leading Integer is a buffer size for latency and a test
// number for bandwidth. The flag "singlify" takes any type, since only its truth is used.
constexpr zav_argdef_t kMemoryArguments[] = {
    {nullptr, {ZAV_DTYPE_INTEGER}, ZAV_ARG_REQUIRED},
    {"maxiter", {ZAV_DTYPE_INTEGER}},
    {"singlify", {ZAV_ARG_ANY_TYPE}},
};

Result<std::vector<Value>> make_floats(std::initializer_list<double> numbers) {
    std::vector<Value> floats;
    for (const double number : numbers) floats.push_back(ZAV_TRY(make<Float>(number)));
    return floats;
}

Result<std::vector<Value>> measure_latency(Call& call) {
    const auto [buffer, maxiter, singlify] = ZAV_TRY(call.match(kMemoryArguments));
    const long long size = *buffer->as<Integer>();
    if (size < 1) return failf(ZavInvalidArgumentEC, "Invalid buffer size %lld.", size);
    // The record carries the iteration limit in and the figures out, so maxiter must be set before
    // the run.
    zavml_membench_latency_t record{};
    record.maxiter = ZAV_TRY(count_or(maxiter, "maxiter", kDefaultIterations));
    ZAV_TRY(run(singlify, [&] { return zavml_membench_latency(size, &record); }));
    return make_floats(
        {record.single_ns, record.single_deviation_ns, record.dual_ns, record.dual_deviation_ns});
}

Result<std::vector<Value>> measure_bandwidth(Call& call) {
    const auto [number, maxiter, singlify] = ZAV_TRY(call.match(kMemoryArguments));
    const long long test = *number->as<Integer>();
    // Tests count from 1, and scripts can read the upper limit as Platform::MBANDWIDTH_MAXTEST.
    if (test < 1 || test > ZAVML_MEMBENCH_MAXTEST)
        return failf(ZavInvalidArgumentEC, "Invalid test number %lld.", test);
    zavml_membench_bandwidth_t record{};
    record.maxiter = ZAV_TRY(count_or(maxiter, "maxiter", kDefaultIterations));
    ZAV_TRY(run(singlify, [&] { return zavml_membench_bandwidth(test, &record); }));
    std::vector<Value> figures = ZAV_TRY(make_floats({record.speed, record.deviation}));
    // The name is read only after the run, because nothing here sets it. The list is then speed,
    // deviation, name.
    figures.push_back(ZAV_TRY(make_symbol(record.name)));
    return figures;
}

// Makes a script function of a measuring function. The measure is a template argument, so each
// instance is a plain function that fits the method table.
template <auto measure>
Error memory_benchmark(Call& call) {
    return call.answer(Value::list(ZAV_TRY(measure(call), "Memory benchmark error.")));
}

// ---- SciMark2

struct Problem {
    // The key that preset_for looks up; the sizes below are defaults that a call may replace one
    // by one.
    std::string_view name;
    int32_t fft;
    int32_t sor;
    int32_t sparse_rows;
    int32_t sparse_elements;
    int32_t lu;
};

// The sparse matrices average 10, 5 and 5 elements a row: 1'000'000 / 100'000, 5000 / 1000 and 50
// / 10.
constexpr Problem kPresets[] = {
    {"large", 1'048'576, 1000, 100'000, 1'000'000, 1000},
    {"small", 1024, 100, 1000, 5000, 100},
    {"tiny", 16, 10, 10, 50, 10},
};

// The library writes into these arrays directly. They are indexed by the ZAVML_SCIMARK constants,
// and the composite slot holds the average score.
struct Scores {
    double mflops[ZAVML_SCIMARK_COUNT];
    double checksums[ZAVML_SCIMARK_COUNT];
    uint32_t cycles[ZAVML_SCIMARK_COUNT];
};

Result<Problem> preset_for(Value& symbol) {
    const char* name = nullptr;
    ZAV_TRY(zav_symbc_get_str(symbol.object(), &name));
    // Compares contents, not pointers, since the names in the table are string views. Case counts:
    // "Tiny" finds nothing.
    const Problem* preset = std::ranges::find(kPresets, name, &Problem::name);
    if (preset == std::end(kPresets))
        return failf(ZavInvalidArgumentEC, "Invalid normal argument '%s'.", name);
    // A copy, so the caller can replace sizes without touching the presets.
    return *preset;
}

void print_scores(const Problem& problem, const Scores& scores) {
    constexpr size_t kRuleLength = 102;
    const std::string rule = std::string(kRuleLength, '=') + '\n';
    Text table;
    const auto add_row = [&](const char* kernel, int index, const char* size_format, auto... sizes) {
        table.appendf("%-15s Mflops: %9.2f  ", kernel, scores.mflops[index]);
        // Monte Carlo has no size, so its empty format is never used.
        if constexpr (sizeof...(sizes) > 0) table.appendf(size_format, sizes...);
        table.appendf("[chks=%.14e cyc=%u]\n", scores.checksums[index], scores.cycles[index]);
    };
    table.append(rule);
    add_row("FFT", ZAVML_SCIMARK_FFT, "(N=%d) ", problem.fft);
    add_row("SOR", ZAVML_SCIMARK_SOR, "(%d x %d) ", problem.sor, problem.sor);
    add_row("Monte Carlo", ZAVML_SCIMARK_MONTE_CARLO, "");
    add_row("Sparse matmult", ZAVML_SCIMARK_SPARSE, "(M=%d, nz=%d) ", problem.sparse_rows,
            problem.sparse_elements);
    add_row("LU", ZAVML_SCIMARK_LU, "(M=%d, N=%d) ", problem.lu, problem.lu);
    table.append(rule);
    table.appendf("Average score:          %9.2f [chks=%.14e]\n", scores.mflops[ZAVML_SCIMARK_COMPOSITE],
                  scores.checksums[ZAVML_SCIMARK_COMPOSITE]);
    print(table.view());
}

Result<double> measure_scimark(Call& call) {
    constexpr double kDefaultSeconds = 2;
    static constexpr zav_argdef_t kArguments[] = {
        {nullptr, {ZAV_DTYPE_SYMBOL}, ZAV_ARG_REQUIRED},
        {"min_time", {ZAV_DTYPE_FLOAT}},
        {"fft_size", {ZAV_DTYPE_INTEGER}},
        {"sor_size", {ZAV_DTYPE_INTEGER}},
        {"sparse_size_m", {ZAV_DTYPE_INTEGER}},
        {"sparse_size_nz", {ZAV_DTYPE_INTEGER}},
        {"lu_size", {ZAV_DTYPE_INTEGER}},
        {"run_mc", {ZAV_ARG_ANY_TYPE}},
        {"verbose", {ZAV_ARG_ANY_TYPE}},
        {"singlify", {ZAV_ARG_ANY_TYPE}},
    };
    const auto [preset, min_time, fft, sor, rows, elements, lu, run_mc, verbose, singlify] =
        ZAV_TRY(call.match(kArguments));
    // The preset comes first because its sizes are the fallbacks below. "tiny" with an fft_size of
    // 64 runs with 64, 10, 10, 50 and 10.
    Problem problem = ZAV_TRY(preset_for(*preset));
    problem.fft = ZAV_TRY(count_or(fft, "fft_size", problem.fft));
    problem.sor = ZAV_TRY(count_or(sor, "sor_size", problem.sor));
    problem.sparse_rows = ZAV_TRY(count_or(rows, "sparse_size_m", problem.sparse_rows));
    problem.sparse_elements = ZAV_TRY(count_or(elements, "sparse_size_nz", problem.sparse_elements));
    problem.lu = ZAV_TRY(count_or(lu, "lu_size", problem.lu));
    const double seconds = min_time ? *min_time->as<Float>() : kDefaultSeconds;
    // Unlike the other flags, this one is on when it is not given; only a value that is not truthy
    // turns Monte Carlo off.
    const bool monte_carlo = !run_mc || is_set(run_mc);

    if (is_set(verbose)) print("SciMark2 numerical benchmark\n");
    Scores scores{};
    // Capturing by reference is sound because run() calls the closure before it returns, while the
    // problem and scores still live.
    ZAV_TRY(run(singlify, [&] {
        return zavml_scimark_all(seconds, problem.fft, problem.sor, problem.sparse_rows,
                                 problem.sparse_elements, problem.lu, monte_carlo, scores.mflops,
                                 scores.checksums, scores.cycles);
    }));
    // Printed after run() has returned, so the output is no part of what is measured.
    if (is_set(verbose)) print_scores(problem, scores);
    return scores.mflops[ZAVML_SCIMARK_COMPOSITE];
}

Error scimark(Call& call) {
    return call.answer<Float>(ZAV_TRY(measure_scimark(call), "Scimark benchmark error."));
}

// ---- The machine

void describe_topology(Text& text, hwloc_topology_t topology) {
    constexpr size_t kTypeNameSize = 128;
    for (int depth = 0; depth < hwloc_topology_get_depth(topology); ++depth) {
        text.appendf("*** Objects at level %d\n", depth);
        // The count bounds the index, so the lookup below finds an object for each one.
        for (unsigned index = 0; index < hwloc_get_nbobjs_by_depth(topology, depth); ++index) {
            char type[kTypeNameSize];
            hwloc_obj_type_snprintf(type, sizeof type, hwloc_get_obj_by_depth(topology, depth, index), 0);
            text.appendf("Index %u: %s\n", index, type);
        }
    }
}

Error hwinfo(Call& call) {
    // Must come before the globals are read. The topology may still be null afterwards; then only
    // the processor's lines are printed.
    zav_machine_describe();
    Text text;
    if (ZavMachTopology) describe_topology(text, ZavMachTopology);
    text.appendf("Vendor string: %s\n", ZavCpuData.vendor_str);
    text.appendf("Code name: %s\n", ZavCpuData.cpu_codename);
    text.appendf("Brand string: %s\n", ZavCpuData.brand_str);
    print(text.view());
    return call.answer_nil();
}

constexpr Method kFunctions[] = {
    {"scimark", scimark},
    {"mbandwidth", memory_benchmark<measure_bandwidth>},
    {"mlatency", memory_benchmark<measure_latency>},
    {"hwinfo", hwinfo},
};

// The family is a set of bits, so the order decides. Linux, Darwin and BSD are told apart only
// once the Unix bit is found: Unix with Linux gives "Linux", Unix alone "UNIX", and no known bit
// "Unknown".
const char* os_family_name(uint32_t family) {
    if (family & ZAVKL_OS_OS2) return "OS/2";
    if (family & ZAVKL_OS_WINDOWS) return "Windows";
    if (!(family & ZAVKL_OS_UNIX)) return "Unknown";
    if (family & ZAVKL_OS_LINUX) return "Linux";
    if (family & ZAVKL_OS_DARWIN) return "Darwin";
    return family & ZAVKL_OS_BSD ? "BSD" : "UNIX";
}

Error define_platform() {
    // Sets ZavPlatformPackage, which the steps below add to, so it must come first.
    ZAV_TRY(define_package(&ZavPlatformPackage, "Platform"));
    ZAV_TRY(add_functions(ZavPlatformPackage, kFunctions));
    ZAV_TRY(add_constant(ZavPlatformPackage, "OS", make_symbol(os_family_name(zavkl_mach_os()))));
    ZAV_TRY(add_constant(ZavPlatformPackage, "OS_VERSION", make_symbol(ZavOsStr)));
    return add_constant(ZavPlatformPackage, "MBANDWIDTH_MAXTEST", make<Integer>(ZAVML_MEMBENCH_MAXTEST));
}

}  // namespace

zavkl_error_t* zav_platformpkg_engine_init(apr_pool_t*) {
    return define_platform().wrap("Cannot initialize Platform package.");
}
