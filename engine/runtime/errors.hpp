// MPI's return codes as errors.
#pragma once

#include <zav/errors.h>

#include <zavxx/error.hpp>

namespace zav {

inline Error check_mpi(int result) {
    return result == zavmpiw_mpi_success ? nullptr : zav_err_mpiwrap_i(result, 0, nullptr, nullptr);
}

}  // namespace zav
