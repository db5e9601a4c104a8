/* A thin layer over MPI, so that nothing else in Zav depends on one implementation's types.
 *
 * Each ZAVMPIW_MPI_ function is the MPI standard's function of that name, and returns its code:
 * zavmpiw_mpi_success or a failure. Starting MPI takes a third of a second, so it is started only in a
 * process that a launcher such as mpiexec created. While MPI is not running, the layer answers for a job of
 * one process itself; no call needs ZAVMPIW_MPI_Init_thread first. In such a job there is nobody to send to
 * or receive from, and trying fails. */
#ifndef ZAVMPIW_MPIW_H
#define ZAVMPIW_MPIW_H

#include <stdint.h>
#include <zavkl/api.h>

ZAVKL_BEGIN_API

/* Handles. None that is valid is 0. */
typedef uint64_t zavmpiw_comm_t;
typedef uint64_t zavmpiw_datatype_t;
typedef uint64_t zavmpiw_op_t;

typedef struct zavmpiw_status_t {
    int source;
    int tag;
} zavmpiw_status_t;

extern const int zavmpiw_mpi_success;

extern const zavmpiw_comm_t zavmpiw_mpi_comm_world;
extern const zavmpiw_op_t zavmpiw_mpi_sum;

extern const zavmpiw_datatype_t zavmpiw_mpi_byte;
extern const zavmpiw_datatype_t zavmpiw_mpi_char;
extern const zavmpiw_datatype_t zavmpiw_mpi_int;
extern const zavmpiw_datatype_t zavmpiw_mpi_double;

/* The sizes of the buffers that receive texts. */
extern const int zavmpiw_mpi_max_processor_name;
extern const int zavmpiw_mpi_max_library_version_string;
extern const int zavmpiw_mpi_max_error_string;

extern const int zavmpiw_mpi_thread_single;
extern const int zavmpiw_mpi_thread_funneled;
extern const int zavmpiw_mpi_thread_serialized;
extern const int zavmpiw_mpi_thread_multiple;

/* ---- Start and stop, for the host ---- */

/* Non-zero when an MPI launcher started this process. */
int zavmpiw_launched(void);

/* Starts MPI if a launcher started this process; failures of later calls then come back as codes and do not
 * end the job. Without a launcher the level provided is the one required. */
int ZAVMPIW_MPI_Init_thread(int* argc, char*** argv, int required, int* provided);
int ZAVMPIW_MPI_Finalize(void);

/* Ends every process of the job with that exit status. Streams are not flushed. */
int ZAVMPIW_MPI_Abort(zavmpiw_comm_t comm, int status);

/* ---- Communicators ---- */

int ZAVMPIW_MPI_Comm_rank(zavmpiw_comm_t comm, int* rank);
int ZAVMPIW_MPI_Comm_size(zavmpiw_comm_t comm, int* size);
int ZAVMPIW_MPI_Comm_dup(zavmpiw_comm_t comm, zavmpiw_comm_t* copy);

/* Sets the handle to 0. */
int ZAVMPIW_MPI_Comm_free(zavmpiw_comm_t* comm);

/* ---- Messages ---- */

int ZAVMPIW_MPI_Barrier(zavmpiw_comm_t comm);
int ZAVMPIW_MPI_Bcast(void* buffer, int count, zavmpiw_datatype_t type, int root, zavmpiw_comm_t comm);
int ZAVMPIW_MPI_Allreduce(const void* sent, void* received, int count, zavmpiw_datatype_t type,
                          zavmpiw_op_t operation, zavmpiw_comm_t comm);
int ZAVMPIW_MPI_Gather(const void* sent, int sent_count, zavmpiw_datatype_t sent_type, void* received,
                       int received_count, zavmpiw_datatype_t received_type, int root, zavmpiw_comm_t comm);
int ZAVMPIW_MPI_Send(const void* buffer, int count, zavmpiw_datatype_t type, int destination, int tag,
                     zavmpiw_comm_t comm);

/* The status may be NULL. */
int ZAVMPIW_MPI_Recv(void* buffer, int count, zavmpiw_datatype_t type, int source, int tag,
                     zavmpiw_comm_t comm, zavmpiw_status_t* status);

/* ---- Keeping the job together ----
 *
 * MPI pairs the collectives of the processes by their order alone, so one process that leaves, or makes
 * another call than the others, would leave them waiting for ever. While MPI runs with more than one
 * process, every collective on a communicator of the whole job is therefore agreed on first: each process
 * tells the others what it is about to do. If they differ, none goes on. The processes have then parted
 * ways: the call fails with zavmpiw_err_parted on every process, and so does every later collective, send
 * or receive. A process that waits lets the others have the processor. All this needs MPI started by
 * ZAVMPIW_MPI_Init_thread; otherwise the calls below answer as in a job of one process. */

extern const int zavmpiw_err_parted;

/* Names the next collective, which is then agreed on as this text instead of its MPI name: a verb phrase
 * such as "called MPI::barrier()". Longer texts are cut to 55 bytes. */
void zavmpiw_name_next(const char* call);

/* Agrees on a call that makes no collective, as when it fails on every process alike. Success or
 * zavmpiw_err_parted. */
int zavmpiw_agree(const char* call);

/* Who did what when the processes parted ways, as in "rank 2 ended, while ranks 0 and 1 called
 * MPI::barrier()"; NULL while they keep together. */
const char* zavmpiw_parting(void);

/* For input that process 0 reads and forwards to the others. Process 0 calls zavmpiw_input_line for each
 * line that it has forwarded, the others for each line received. A process that waits for such a line
 * calls zavmpiw_input_wait every few milliseconds with the time it has waited so far: while the wait may
 * go on it answers success. It answers zavmpiw_err_parted when others wait in a collective that this
 * process has passed over, so that the line cannot come. */
void zavmpiw_input_line(void);
int zavmpiw_input_wait(int waited_ms);

/* Collective, and the last one: tells the others that this process is done and waits until all are. The
 * outcome is the caller's own, `count` numbers with the same count on every process; outcomes receives
 * everybody's, count numbers per process in rank order. Answers zavmpiw_err_parted if the processes
 * parted ways before or while they left; the outcomes are exchanged all the same. */
int zavmpiw_leave(const int* outcome, int count, int* outcomes);

/* ---- Descriptions. Every text is terminated. ---- */

int ZAVMPIW_MPI_Get_processor_name(char* name, int* length);
int ZAVMPIW_MPI_Get_library_version(char* text, int* length);
int ZAVMPIW_MPI_Get_version(int* version, int* subversion);
int ZAVMPIW_MPI_Error_string(int code, char* text, int* length);

ZAVKL_END_API

#endif
