// Every call has two answers: MPI's while MPI runs, and otherwise that of a job of one process, in which a
// collective is at most a copy. The layer asks MPI which case holds. While it runs, every collective on the
// whole job is agreed on first (together.cpp), and once the processes have parted ways nothing is sent.
#include <mpi.h>
#include <unistd.h>
#include <zavmpiw/mpiw.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/mpi/together.hpp"

namespace {

// kNoComm is 0 and kWorld is 1. Handles from kFirstCopy upwards stand for copies, so one
// comparison tells what may be freed.
enum : zavmpiw_comm_t { kNoComm, kWorld, kFirstCopy };
// Starts at 1, so that 0, the default in agree_before(), is no datatype.
enum : zavmpiw_datatype_t { kByte = 1, kChar, kInt, kDouble };
enum : zavmpiw_op_t { kSum = 1 };

// What Open MPI, PMIx launchers and PMI launchers (MPICH, Slurm) put into the environment of a rank.
constexpr const char* kLauncherMarks[] = {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK"};

bool running() {
    int started = 0;
    int stopped = 0;
    MPI_Initialized(&started);
    MPI_Finalized(&stopped);
    // After MPI_Finalize() the answer is no again, and the calls return to those of a job of one
    // process.
    return started && !stopped;
}

// A copy's handle is made from its Fortran handle, which is an integer in every implementation.
zavmpiw_comm_t handle_of(MPI_Comm comm) {
    // native_comm() undoes this: a Fortran handle of 5 becomes 7 here and 5 again there. The
    // offset keeps copies apart from kNoComm and kWorld.
    return kFirstCopy + static_cast<uint32_t>(MPI_Comm_c2f(comm));
}

MPI_Comm native_comm(zavmpiw_comm_t comm) {
    if (comm == kNoComm) return MPI_COMM_NULL;
    return comm == kWorld ? MPI_COMM_WORLD : MPI_Comm_f2c(static_cast<MPI_Fint>(comm - kFirstCopy));
}

struct Datatype {
    MPI_Datatype native;
    size_t size;  // 0 for an unknown handle
    const char* name;
};

Datatype datatype(zavmpiw_datatype_t type) {
    switch (type) {
        case kByte: return {MPI_BYTE, 1, "byte"};
        case kChar: return {MPI_CHAR, sizeof(char), "char"};
        case kInt: return {MPI_INT, sizeof(int), "int"};
        case kDouble: return {MPI_DOUBLE, sizeof(double), "double"};
        default: return {MPI_DATATYPE_NULL, 0, "unknown"};
    }
}

// What the others are told that this process did, when they did otherwise.
int agree_before(zavmpiw_comm_t comm, const char* call, int count = 0, zavmpiw_datatype_t type = 0,
                 int root = 0) {
    char text[80];
    // `call` is a format that may use count, type name and root, in this order; printf ignores the
    // arguments left over. The texts of all processes are compared, so what goes into them must be
    // the same everywhere. If one rank broadcasts 4 ints and another 8, the texts differ and
    // neither enters the collective.
    std::snprintf(text, sizeof text, call, count, datatype(type).name, root);
    return zav::mpi::agree_before(native_comm(comm), text);
}

// ---- The job of one process ----

int check_comm(zavmpiw_comm_t comm) {
    // Without MPI, the world and each copy are the same single process, so only kNoComm is
    // refused.
    return comm == kNoComm ? MPI_ERR_COMM : MPI_SUCCESS;
}

int check_collective(int count, zavmpiw_datatype_t type, int root, zavmpiw_comm_t comm) {
    if (count < 0) return MPI_ERR_COUNT;
    if (datatype(type).size == 0) return MPI_ERR_TYPE;
    // The only process has rank 0, so no other root exists.
    return root == 0 ? check_comm(comm) : MPI_ERR_ROOT;
}

int deliver_to_self(const void* sent, void* received, int count, zavmpiw_datatype_t type, int root,
                    zavmpiw_comm_t comm) {
    const int code = check_collective(count, type, root, comm);
    // memmove allows both buffers to be the same or to overlap. With a count of 0 the pointers are
    // not touched. Three doubles of 8 bytes move 24 bytes.
    if (code == MPI_SUCCESS && count > 0) std::memmove(received, sent, count * datatype(type).size);
    return code;
}

// MPI gives its own texts only while it runs.
const char* error_text(int code) {
    switch (code) {
        case MPI_SUCCESS: return "no errors";
        case MPI_ERR_COMM: return "invalid communicator";
        case MPI_ERR_COUNT: return "invalid count argument";
        case MPI_ERR_OP: return "invalid reduce operation";
        case MPI_ERR_RANK: return "invalid rank";
        case MPI_ERR_ROOT: return "invalid root";
        case MPI_ERR_TRUNCATE: return "message truncated";
        case MPI_ERR_TYPE: return "invalid datatype";
        case zav::mpi::kParted: return "the processes have parted ways";
        default: return "unknown error";
    }
}

}  // namespace

const int zavmpiw_mpi_success = MPI_SUCCESS;
const zavmpiw_comm_t zavmpiw_mpi_comm_world = kWorld;
const zavmpiw_op_t zavmpiw_mpi_sum = kSum;
const zavmpiw_datatype_t zavmpiw_mpi_byte = kByte;
const zavmpiw_datatype_t zavmpiw_mpi_char = kChar;
const zavmpiw_datatype_t zavmpiw_mpi_int = kInt;
const zavmpiw_datatype_t zavmpiw_mpi_double = kDouble;
// The buffers that callers pass for names and texts must have at least these sizes, since the
// calls below write up to these limits and are not told the real length.
const int zavmpiw_mpi_max_processor_name = MPI_MAX_PROCESSOR_NAME;
const int zavmpiw_mpi_max_library_version_string = MPI_MAX_LIBRARY_VERSION_STRING;
const int zavmpiw_mpi_max_error_string = MPI_MAX_ERROR_STRING;
const int zavmpiw_mpi_thread_single = MPI_THREAD_SINGLE;
const int zavmpiw_mpi_thread_funneled = MPI_THREAD_FUNNELED;
const int zavmpiw_mpi_thread_serialized = MPI_THREAD_SERIALIZED;
const int zavmpiw_mpi_thread_multiple = MPI_THREAD_MULTIPLE;

int zavmpiw_launched(void) {
    // It is enough that a mark is set; its value is not looked at.
    return std::ranges::any_of(kLauncherMarks, [](const char* name) { return std::getenv(name) != nullptr; });
}

int ZAVMPIW_MPI_Init_thread(int* argc, char*** argv, int required, int* provided) {
    *provided = required;
    // A program started without a launcher does not initialize MPI at all. running() then stays
    // false, and the calls below answer for one process.
    if (!zavmpiw_launched()) return MPI_SUCCESS;
    int code = MPI_Init_thread(argc, argv, required, provided);
    // By default MPI ends the job on an error. From here on errors on the world come back as
    // codes, which this layer's callers are given. This comes before begin_watching(), whose own
    // calls on the world can then report failures too.
    if (code == MPI_SUCCESS) code = MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
    return code == MPI_SUCCESS ? zav::mpi::begin_watching() : code;
}

int ZAVMPIW_MPI_Finalize(void) {
    if (!running()) return MPI_SUCCESS;
    // The layer's communicator has to be freed while MPI still runs.
    zav::mpi::end_watching();
    return MPI_Finalize();
}

int ZAVMPIW_MPI_Abort(zavmpiw_comm_t comm, int status) {
    // _Exit() runs no exit handlers and no destructors of static objects.
    if (!running()) std::_Exit(status);
    return MPI_Abort(native_comm(comm), status);
}

int ZAVMPIW_MPI_Comm_rank(zavmpiw_comm_t comm, int* rank) {
    *rank = 0;
    // Rank 0, set beforehand, is the answer without MPI.
    return running() ? MPI_Comm_rank(native_comm(comm), rank) : check_comm(comm);
}

int ZAVMPIW_MPI_Comm_size(zavmpiw_comm_t comm, int* size) {
    *size = 1;
    // As with the rank, the preset value is the answer for one process.
    return running() ? MPI_Comm_size(native_comm(comm), size) : check_comm(comm);
}

int ZAVMPIW_MPI_Comm_dup(zavmpiw_comm_t comm, zavmpiw_comm_t* copy) {
    MPI_Comm native = MPI_COMM_NULL;
    int code = running() ? agree_before(comm, "called MPI_Comm_dup()") : check_comm(comm);
    if (running() && code == MPI_SUCCESS) code = MPI_Comm_dup(native_comm(comm), &native);
    // Without MPI all copies share the handle kFirstCopy, as there is nothing to tell apart.
    // `copy` is written only on success.
    if (code == MPI_SUCCESS) *copy = running() ? handle_of(native) : kFirstCopy;
    return code;
}

int ZAVMPIW_MPI_Comm_free(zavmpiw_comm_t* comm) {
    // Refuses kNoComm, which also catches a second free through the same variable, and the world,
    // which must live until MPI stops.
    if (*comm < kFirstCopy) return MPI_ERR_COMM;
    if (running()) {
        MPI_Comm native = native_comm(*comm);
        // The handle is reset only after MPI has freed the communicator; on failure the caller
        // keeps it.
        if (const int code = MPI_Comm_free(&native); code != MPI_SUCCESS) return code;
    }
    *comm = kNoComm;
    return MPI_SUCCESS;
}

int ZAVMPIW_MPI_Barrier(zavmpiw_comm_t comm) {
    if (!running()) return check_comm(comm);
    const int code = agree_before(comm, "called MPI_Barrier()");
    return code == MPI_SUCCESS ? MPI_Barrier(native_comm(comm)) : code;
}

int ZAVMPIW_MPI_Bcast(void* buffer, int count, zavmpiw_datatype_t type, int root, zavmpiw_comm_t comm) {
    // The root already has the data and is the only receiver, so just the arguments are checked.
    if (!running()) return check_collective(count, type, root, comm);
    const int code = agree_before(comm, "called MPI_Bcast(%d %s from %d)", count, type, root);
    return code == MPI_SUCCESS ? MPI_Bcast(buffer, count, datatype(type).native, root, native_comm(comm))
                               : code;
}

int ZAVMPIW_MPI_Allreduce(const void* sent, void* received, int count, zavmpiw_datatype_t type,
                          zavmpiw_op_t operation, zavmpiw_comm_t comm) {
    // The sum is the only operation, which is why the call below passes MPI_SUM outright. This
    // test applies with and without MPI.
    if (operation != kSum) return MPI_ERR_OP;
    // The sum over one process is its own contribution.
    if (!running()) return deliver_to_self(sent, received, count, type, 0, comm);
    const int code = agree_before(comm, "called MPI_Allreduce(%d %s, sum)", count, type);
    return code == MPI_SUCCESS
               ? MPI_Allreduce(sent, received, count, datatype(type).native, MPI_SUM, native_comm(comm))
               : code;
}

int ZAVMPIW_MPI_Gather(const void* sent, int sent_count, zavmpiw_datatype_t sent_type, void* received,
                       int received_count, zavmpiw_datatype_t received_type, int root, zavmpiw_comm_t comm) {
    if (running()) {
        // Only the sending side and the root go into the text. MPI reads the receiving arguments
        // at the root alone, so the other ranks may pass anything there, and comparing them would
        // report differences that do not matter.
        const int code = agree_before(comm, "called MPI_Gather(%d %s to %d)", sent_count, sent_type, root);
        if (code != MPI_SUCCESS) return code;
        return MPI_Gather(sent, sent_count, datatype(sent_type).native, received, received_count,
                          datatype(received_type).native, root, native_comm(comm));
    }
    if (received_type != sent_type) return MPI_ERR_TYPE;
    // The received count is that for one process. Sending 4 into room for 2 is refused, while room
    // for 8 receives 4.
    if (received_count < sent_count) return MPI_ERR_TRUNCATE;
    return deliver_to_self(sent, received, sent_count, sent_type, root, comm);
}

int ZAVMPIW_MPI_Send(const void* buffer, int count, zavmpiw_datatype_t type, int destination, int tag,
                     zavmpiw_comm_t comm) {
    // One process has no partner, so any destination is an invalid rank, 0 included.
    if (!running()) return MPI_ERR_RANK;
    // A message concerns two processes and is not agreed on. But after a parting the partner may
    // no longer be there to receive it, so it is not sent.
    if (zav::mpi::parted()) return zav::mpi::kParted;
    return MPI_Send(buffer, count, datatype(type).native, destination, tag, native_comm(comm));
}

int ZAVMPIW_MPI_Recv(void* buffer, int count, zavmpiw_datatype_t type, int source, int tag,
                     zavmpiw_comm_t comm, zavmpiw_status_t* status) {
    if (!running()) return MPI_ERR_RANK;
    // Refused for the same reason as sending: the wait might have no end.
    if (zav::mpi::parted()) return zav::mpi::kParted;
    MPI_Status native{};
    const int code = MPI_Recv(buffer, count, datatype(type).native, source, tag, native_comm(comm), &native);
    // A caller that passes null does not want the status. It is filled in whatever MPI_Recv()
    // answered, from a struct that was zeroed beforehand.
    if (status) *status = {native.MPI_SOURCE, native.MPI_TAG};
    return code;
}

int ZAVMPIW_MPI_Get_processor_name(char* name, int* length) {
    if (running()) return MPI_Get_processor_name(name, length);
    // The same limit as MPI's, so one buffer size serves both cases.
    if (gethostname(name, MPI_MAX_PROCESSOR_NAME) != 0) return MPI_ERR_OTHER;
    *length = static_cast<int>(std::strlen(name));
    return MPI_SUCCESS;
}

// The standard allows the two version queries at any time.
int ZAVMPIW_MPI_Get_library_version(char* text, int* length) {
    return MPI_Get_library_version(text, length);
}

int ZAVMPIW_MPI_Get_version(int* version, int* subversion) {
    return MPI_Get_version(version, subversion);
}

int ZAVMPIW_MPI_Error_string(int code, char* text, int* length) {
    // The layer's own text is used when MPI is not running or refuses the code. Either way the
    // caller gets a text and MPI_SUCCESS.
    if (running() && MPI_Error_string(code, text, length) == MPI_SUCCESS) return MPI_SUCCESS;
    *length = std::snprintf(text, MPI_MAX_ERROR_STRING, "%s", error_text(code));
    return MPI_SUCCESS;
}
