// MPI's return codes as errors.
#pragma once

#include <zav/errors.h>

#include <zavxx/error.hpp>

namespace zav {

// The synchronisation error that says who did what, once the processes of the job have parted ways.
Error parting_error();

// Parting is no failure of MPI's: it ends the session on every process alike.
inline Error check_mpi(int result) {
    if (result == zavmpiw_mpi_success) [[likely]] {
        return nullptr;
    }
    return result == zavmpiw_err_parted ? parting_error()
                                        : Error(zav_err_mpiwrap_i(result, 0, nullptr, nullptr));
}

}  // namespace zav
