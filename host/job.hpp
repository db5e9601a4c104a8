// This process's part in an MPI job. Without a launcher the job is this process alone.
#pragma once

#include <zavmpiw/mpiw.h>

#include <string>

namespace zav {

struct Outcome {
    bool failed = false;
    std::string reason;  // whole lines
    bool shown = false;  // whether the session has printed the reason, which it does on process 0 only
};

class Job {
public:
    Job() = default;
    Job(const Job&) = delete;
    ~Job();

    // Starts MPI and sets the library's variables for it; false if that fails.
    bool join(int& argc, char**& argv);

    // Collective, and the last: waits for the other processes and says on standard error what must be said
    // about a failure. If the processes have parted ways, the exit status becomes a failure.
    void conclude(const Outcome& outcome) const;

private:
    bool joined_ = false;
};

}  // namespace zav
