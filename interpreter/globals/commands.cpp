// The global functions that start other programs: system, and two drivers that have the quantum-chemistry
// program g09 compute carbon monoxide with the bond length `rco`, in the current directory.
#include <cstdio>
#include <zavxx/owners.hpp>

#include "interpreter/globals/functions.hpp"
#include "platform/os/command.hpp"

namespace zav::globals {
namespace {

using File = Owned<FILE, fclose>;

Result<int> run(Call& call, const char* command) {
    flush_session(call);
    if (const std::optional<int> code = os::run_command(command)) return *code;
    return fail(ZavSystemCallEC, "Cannot run system().");
}

Result<double> bond_length() {
    Entry* variable = as_object(ZavMainObject)->variables.find(intern("rco"));
    Value value = variable ? variable->cell.get() : Value();
    if (const double* length = value.as<Float>()) return *length;
    return fail(ZavArgTypeIncorrectEC, "Expecting float number in variable 'rco'.");
}

Error write_job(double length) {
    const File file(std::fopen("e.com", "w"));
    constexpr const char* kJob = "# HF/6-31G(d) Force\n\ntest\n\n0 1\nC\nO 1 R\n Variables:\nR %f\n\n\n";
    if (!file || std::fprintf(file.get(), kJob, length) < 0 || std::fflush(file.get()) != 0) {
        return fail(ZavSystemCallEC, "Cannot create e.com.");
    }
    return {};
}

Result<double> read_number(const char* name) {
    const File file(std::fopen(name, "r"));
    if (!file) return failf(ZavSystemCallEC, "Cannot open %s.", name);
    double number = 0;
    if (std::fscanf(file.get(), "%lf", &number) != 1) {
        return failf(ZavSystemCallEC, "Cannot find a number in %s.", name);
    }
    return number;
}

// The first number with a point on the lines of g09's log that contain `marker`; it passes through the
// file `extract`.
Result<double> compute(Call& call, const std::string& marker, const char* extract) {
    ZAV_TRY(write_job(ZAV_TRY(bond_length())));

    // Or what an earlier run left could pass for this one's result.
    std::remove("e.log");
    std::remove(extract);

    if (const int code = ZAV_TRY(run(call, "g09 e.com e.log"))) {
        return failf(ZavSystemCallEC, "g09 failed with exit code %d.", code);
    }
    const std::string extraction =
        "cat e.log | grep '" + marker + "' | grep -Eo '[+-]?[0-9]+[.]+([0-9]+)?' > " + extract;
    ZAV_TRY(run(call, extraction.c_str()));
    return read_number(extract);
}

}  // namespace

Error system(Call& call) {
    const std::string command =
        ZAV_TRY(string_argument(call, call.count() - 1, "Expecting string as the input parameter."));
    if (command.empty()) return fail(ZavArgTypeIncorrectEC, "Input string in empty.");
    return call.answer<Integer>(ZAV_TRY(run(call, command.c_str())));
}

// The energy.
Error test_calce(Call& call) {
    return call.answer<Float>(ZAV_TRY(compute(call, "SCF Done:", "en.log")));
}

// The energy's derivative, which is the negated force.
Error test_calcdere(Call& call) {
    return call.answer<Float>(-ZAV_TRY(compute(call, "      2  O        1", "der.log")));
}

}  // namespace zav::globals
