// The language's error codes, and the two places where error chains meet MPI.
#include "engine/runtime/errors.hpp"

#include <zav/config.h>

#include <string>
#include <zavxx/owners.hpp>

// Zero until zav_err_engine_init has run, like the codes below it, so comparing an error's code
// with one of them means something only after that.
uint32_t ZavInternalEC;
uint32_t ZavObjectDataEC;
uint32_t ZavObjectVarEC;
uint32_t ZavScopeEC;
uint32_t ZavMPIErrorEC;
uint32_t ZavMPISynchEC;
uint32_t ZavNumericInvArgEC;
uint32_t ZavNumericOverflowEC;
uint32_t ZavNumericZeroDivEC;
uint32_t ZavNumericTooLongExpEC;
uint32_t ZavModuleEC;
uint32_t ZavModuleNotFoundEC;
uint32_t ZavWrongObjTypeEC;
uint32_t ZavNoMethodEC;
uint32_t ZavNoVariableEC;
uint32_t ZavNumArgIncorrectEC;
uint32_t ZavArgTypeIncorrectEC;
uint32_t ZavToDoEC;
uint32_t ZavSystemCallEC;
uint32_t ZavFileEC;
uint32_t ZavOutOfRangeEC;
uint32_t ZavInvalidArgumentEC;
uint32_t ZavAlreadyImportedLibEC;
uint32_t ZavImportLibIsEmptyEC;
uint32_t ZavWrappedExcEC;

namespace zav {
namespace {

// Ties a code variable to its text. The variable is held by address, so that registration can
// write the new code through a table that is itself constant.
struct Message {
    uint32_t* code;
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

// Gives every process root's chain, if root has one. This is collective: all processes of comm
// must call it with the same root, as they go together through a barrier, a length and, unless
// that is zero, the bytes.
Error broadcast_chain(zavkl_error_t** chain, int root, zavmpiw_comm_t comm) {
    ZAV_TRY(check_mpi(ZAVMPIW_MPI_Barrier(comm)));

    const bool sending = ZavMpiRank == root;
    void* bytes = nullptr;
    size_t size = 0;
    // Root may have no chain. Then bytes stays null and size 0, and the length sent next tells the
    // others so.
    if (sending && *chain) zavkl_error_serialize(*chain, &bytes, &size);
    // Owns root's buffer from here on, so that each return below frees it. On the other processes
    // it starts out null.
    Malloced<void> image(bytes);

    int length = static_cast<int>(size);
    ZAV_TRY(check_mpi(ZAVMPIW_MPI_Bcast(&length, 1, zavmpiw_mpi_int, root, comm)));
    // With nothing to take over from root, each receiver keeps the chain it already had.
    if (length == 0) return {};

    if (!sending) image.reset(std::malloc(length));
    if (!image) return fail(ZAVKL_EC_MEM_ALLOC);
    ZAV_TRY(check_mpi(ZAVMPIW_MPI_Bcast(image.get(), length, zavmpiw_mpi_byte, root, comm)));
    if (!sending) {
        // The receiver's old chain has to go first, because its pointer is about to be filled with
        // root's.
        zavkl_error_clear(*chain);
        zavkl_error_deserialize(chain, image.get(), length);
    }
    return {};
}

}  // namespace

// check_mpi turns zavmpiw_err_parted into this error, and zav_err_mpisynch later knows it by its
// code.
Error parting_error() {
    const char* parting = zavmpiw_parting();
    return failf(ZavMPISynchEC, "The processes have parted ways: %s.", parting ? parting : "unknown");
}

}  // namespace zav

using namespace zav;

zavkl_error_t* zav_err_engine_init(void) {
    // A failure part-way leaves the earlier codes set and the later ones at zero. An entry added
    // in the middle of the table would change the codes of those after it.
    for (const auto& [code, text] : kMessages) {
        int32_t registered = 0;
        ZAV_TRY(zavkl_error_register(&registered, text), "Cannot initialize errors engine.");
        *code = static_cast<uint32_t>(registered);
    }
    return nullptr;
}

zavkl_error_t* zav_err_mpiwrap_i(int mpi_result, uint32_t line, const char* file, const char* func) {
    // Sized for the longest text MPI may give and filled with NULs, so that c_str() ends where the
    // message does and the length need not be used.
    std::string text(zavmpiw_mpi_max_error_string, '\0');
    int length = 0;
    ZAVMPIW_MPI_Error_string(mpi_result, text.data(), &length);
    return zavkl_error_createf_i(ZAVKL_ERROR_TYPE_ERROR, ZavMPIErrorEC, static_cast<int32_t>(line), file,
                                 func, nullptr, "MPI error %d: %s", mpi_result, text.c_str());
}

void zav_err_mpisynch(zavkl_error_t** chain, int root, zavmpiw_comm_t comm) {
    // A process on its own has nobody to agree with, so no MPI call is made.
    if (ZavMpiSize <= 1) return;
    Error error = broadcast_chain(chain, root, comm);
    // After a parting, the next collective or line ends the session; until then each keeps its own chain.
    if (error && error->code == static_cast<int32_t>(ZavMPISynchEC)) return static_cast<void>(error.clear());
    // There is no return value to carry any other error, such as a failed broadcast or allocation.
    if (error) malfunction(error, "Cannot synchronize Zav errors.");
}
