// The language's error codes, and the two places where error chains meet MPI.
#include "engine/runtime/errors.hpp"

#include <zav/config.h>

#include <string>
#include <zavxx/owners.hpp>

int32_t ZavInternalEC;
int32_t ZavObjectDataEC;
int32_t ZavObjectVarEC;
int32_t ZavScopeEC;
int32_t ZavMPIErrorEC;
int32_t ZavMPISynchEC;
int32_t ZavNumericInvArgEC;
int32_t ZavNumericOverflowEC;
int32_t ZavNumericZeroDivEC;
int32_t ZavNumericTooLongExpEC;
int32_t ZavModuleEC;
int32_t ZavModuleNotFoundEC;
int32_t ZavWrongObjTypeEC;
int32_t ZavNoMethodEC;
int32_t ZavNoVariableEC;
int32_t ZavNumArgIncorrectEC;
int32_t ZavArgTypeIncorrectEC;
int32_t ZavToDoEC;
int32_t ZavSystemCallEC;
int32_t ZavFileEC;
int32_t ZavOutOfRangeEC;
int32_t ZavInvalidArgumentEC;
int32_t ZavAlreadyImportedLibEC;
int32_t ZavImportLibIsEmptyEC;
int32_t ZavWrappedExcEC;

namespace zav {
namespace {

struct Message {
    int32_t* code;
    const char* text;
};

// The order gives the codes, which are printed and sent between processes.
constexpr Message kMessages[] = {
    {&ZavInternalEC, "Internal error."},
    {&ZavObjectDataEC, "Error in object data handling."},
    {&ZavObjectVarEC, "Error in object variable handling."},
    {&ZavScopeEC, "Scope error."},
    {&ZavMPIErrorEC, "MPI error."},
    {&ZavMPISynchEC, "MPI synchronization error."},
    {&ZavNumericInvArgEC, "Invalid numeric argument."},
    {&ZavNumericOverflowEC, "Overflow in math operation."},
    {&ZavNumericZeroDivEC, "Division by zero."},
    {&ZavNumericTooLongExpEC, "Exponent is too long."},
    {&ZavModuleEC, "Module error."},
    {&ZavModuleNotFoundEC, "Module has not been found."},
    {&ZavWrongObjTypeEC, "Wrong type of Zav object."},
    {&ZavNoMethodEC, "Method not found."},
    {&ZavNoVariableEC, "Variable not found."},
    {&ZavNumArgIncorrectEC, "Incorrect number of arguments."},
    {&ZavArgTypeIncorrectEC, "Incorrect argument type."},
    {&ZavToDoEC, "To be implemented."},
    {&ZavSystemCallEC, "System call error."},
    {&ZavFileEC, "File error."},
    {&ZavOutOfRangeEC, "Out of range."},
    {&ZavInvalidArgumentEC, "Invalid argument."},
    {&ZavAlreadyImportedLibEC, "Cannot import already imported library."},
    {&ZavImportLibIsEmptyEC, "Cannot import empty library."},
    {&ZavWrappedExcEC, "Wrapped exception."},
};

Error broadcast_chain(zavkl_error_t** chain, int root, zavmpiw_comm_t comm) {
    ZAV_TRY(check_mpi(ZAVMPIW_MPI_Barrier(comm)));

    const bool sending = ZavMpiRank == root;
    void* bytes = nullptr;
    size_t size = 0;
    if (sending && *chain) zavkl_error_serialize(*chain, &bytes, &size);
    Malloced<void> image(bytes);

    int length = static_cast<int>(size);
    ZAV_TRY(check_mpi(ZAVMPIW_MPI_Bcast(&length, 1, zavmpiw_mpi_int, root, comm)));
    if (length == 0) return {};

    if (!sending) image.reset(std::malloc(length));
    if (!image) return fail(ZAVKL_EC_MEM_ALLOC);
    ZAV_TRY(check_mpi(ZAVMPIW_MPI_Bcast(image.get(), length, zavmpiw_mpi_byte, root, comm)));
    if (!sending) {
        zavkl_error_clear(*chain);
        zavkl_error_deserialize(chain, image.get(), length);
    }
    return {};
}

}  // namespace

Error parting_error() {
    const char* parting = zavmpiw_parting();
    return failf(ZavMPISynchEC, "The processes have parted ways: %s.", parting ? parting : "unknown");
}

}  // namespace zav

using namespace zav;

zavkl_error_t* zav_err_engine_init(void) {
    for (const auto& [code, text] : kMessages) {
        ZAV_TRY(zavkl_error_register(code, text), "Cannot initialize errors engine.");
    }
    return nullptr;
}

zavkl_error_t* zav_err_mpiwrap_i(int mpi_result, uint32_t line, const char* file, const char* func) {
    std::string text(zavmpiw_mpi_max_error_string, '\0');
    int length = 0;
    ZAVMPIW_MPI_Error_string(mpi_result, text.data(), &length);
    return zavkl_error_createf_i(ZAVKL_ERROR_TYPE_ERROR, ZavMPIErrorEC, static_cast<int32_t>(line), file,
                                 func, nullptr, "MPI error %d: %s", mpi_result, text.c_str());
}

void zav_err_mpisynch(zavkl_error_t** chain, int root, zavmpiw_comm_t comm) {
    if (ZavMpiSize <= 1) return;
    Error error = broadcast_chain(chain, root, comm);
    // After a parting, the next collective or line ends the session; until then each keeps its own chain.
    if (error && error->code == ZavMPISynchEC) return static_cast<void>(error.clear());
    if (error) malfunction(error, "Cannot synchronize Zav errors.");
}
