// The package MPI. Its functions are collective on the session's communicator. Each is first agreed on
// under its name and classes, so that processes that make other calls fail together, with an error that
// says who did what, instead of waiting for each other. A failure of MPI itself is a malfunction, because
// the processes could not agree on what happened.

#include <zav/config.h>
#include <zav/float.h>
#include <zav/mpi.h>
#include <zav/session.h>
#include <zav/symbol.h>

#include <cstdio>

#include "engine/native/call.hpp"
#include "engine/runtime/errors.hpp"

zavkl_obj_t* ZavMPIPackage;

using namespace zav;

namespace {

zavmpiw_comm_t communicator_of(Call& call) {
    return call.parser() ? zav_parse_get_mpicomm(call.parser()) : zavmpiw_mpi_comm_world;
}

// Only a parting of the processes comes back.
Error insist_on(int mpi_result) {
    Error error = check_mpi(mpi_result);
    if (error && error->code != static_cast<int32_t>(ZavMPISynchEC)) malfunction(error);
    return error;
}

Error barrier(Call& call) {
    zavmpiw_name_next("called MPI::barrier()");
    return insist_on(ZAVMPIW_MPI_Barrier(communicator_of(call)));
}

// A call that fails on one process must fail on all, so the processes agree on what each was given before
// any of them refuses it.
Error allreduce(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {{nullptr, {ZAV_ARG_ANY_TYPE}, ZAV_ARG_REQUIRED},
                                                  {nullptr, {ZAV_DTYPE_SYMBOL}, ZAV_ARG_REQUIRED}};
    auto matched = call.match(kArguments);
    if (Error error = matched.error()) {
        ZAV_TRY(insist_on(zavmpiw_agree("called MPI::allreduce() with wrong arguments")));
        return error;
    }
    const auto [value, symbol] = matched.value();
    const char* operation = nullptr;
    ZAV_TRY(zav_symbc_get_str(symbol->object(), &operation));
    char what[96];
    std::snprintf(what, sizeof what, "called MPI::allreduce(%s, '%s')", class_name_of(value->object()),
                  operation);

    const double* share = value->as<Float>();
    Error refusal;
    if (std::string_view(operation) != "sum") {
        refusal = failf(ZavArgTypeIncorrectEC, "Invalid normal argument '%s'.", operation);
    } else if (!share) {
        refusal = fail(ZavArgTypeIncorrectEC, "Invalid normal argument #1.");
    }
    if (refusal) {
        if (Error parting = insist_on(zavmpiw_agree(what))) {
            refusal.clear();
            return parting;
        }
        return refusal;
    }

    // The sum goes into the argument's own object.
    double sum = *share;
    zavmpiw_name_next(what);
    ZAV_TRY(insist_on(
        ZAVMPIW_MPI_Allreduce(share, &sum, 1, zavmpiw_mpi_double, zavmpiw_mpi_sum, communicator_of(call))));
    return zav_floatc_set_data(value->object(), sum);
}

constexpr Method kFunctions[] = {{"barrier", barrier}, {"allreduce", allreduce}};

Error define_mpi() {
    ZAV_TRY(define_package(&ZavMPIPackage, "MPI"));
    ZAV_TRY(add_functions(ZavMPIPackage, kFunctions));
    ZAV_TRY(add_constant(ZavMPIPackage, "Rank", make<Integer>(ZavMpiRank)));
    return add_constant(ZavMPIPackage, "Size", make<Integer>(ZavMpiSize));
}

}  // namespace

zavkl_error_t* zav_mpipkg_engine_init(apr_pool_t*) {
    return define_mpi().wrap("Cannot initialize MPI package.");
}
