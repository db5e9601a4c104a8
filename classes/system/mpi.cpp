// The package MPI. Its functions are collective on the session's communicator. A failure of MPI itself is a
// malfunction, because the processes could not agree on what happened.

#include <zav/config.h>
#include <zav/float.h>
#include <zav/mpi.h>
#include <zav/session.h>
#include <zav/symbol.h>

#include "engine/native/call.hpp"

zavkl_obj_t* ZavMPIPackage;

using namespace zav;

namespace {

zavmpiw_comm_t communicator_of(Call& call) {
    return call.parser() ? zav_parse_get_mpicomm(call.parser()) : zavmpiw_mpi_comm_world;
}

void insist_on(int mpi_result) {
    if (mpi_result != zavmpiw_mpi_success) malfunction(zav_err_mpiwrap_i(mpi_result, 0, nullptr, nullptr));
}

Error barrier(Call& call) {
    insist_on(ZAVMPIW_MPI_Barrier(communicator_of(call)));
    return {};
}

// The sum goes into the argument's own object.
Error allreduce(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {{nullptr, {ZAV_ARG_ANY_TYPE}, ZAV_ARG_REQUIRED},
                                                  {nullptr, {ZAV_DTYPE_SYMBOL}, ZAV_ARG_REQUIRED}};
    const auto [value, symbol] = ZAV_TRY(call.match(kArguments));
    const char* operation = nullptr;
    ZAV_TRY(zav_symbc_get_str(symbol->object(), &operation));
    if (std::string_view(operation) != "sum")
        return failf(ZavArgTypeIncorrectEC, "Invalid normal argument '%s'.", operation);
    const double* share = value->as<Float>();
    if (!share) return fail(ZavArgTypeIncorrectEC, "Invalid normal argument #1.");

    double sum = *share;
    insist_on(
        ZAVMPIW_MPI_Allreduce(share, &sum, 1, zavmpiw_mpi_double, zavmpiw_mpi_sum, communicator_of(call)));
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
