// What the calls of the layer need of keeping a job together (together.cpp).
#pragma once

#include <mpi.h>

namespace zav::mpi {

// The code of every call once the processes have parted ways. It is none of MPI's.
constexpr int kParted = MPI_ERR_LASTCODE + 1;

// Collective, right after MPI has started and right before it stops.
int begin_watching();
void end_watching();

// Agrees with the others that each is about to make the collective that `call` names, on a communicator
// like `comm`. A communicator that is not the whole job is not watched, and nor is a job of one.
int agree_before(MPI_Comm comm, const char* call);

// Zero while the processes keep together.
int parted();

}  // namespace zav::mpi
