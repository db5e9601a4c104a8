// Keeping the errors that a process meets and carries on from, for its job to tell once.
#pragma once

namespace zav {

// What the session prints for process 0 while one lives, in an MPI job, is the text of an error. If the
// process carries on after it, the outermost one keeps the error among those met (zav_ses_errors_met).
class ErrorShown {
public:
    explicit ErrorShown(bool carries_on);
    ErrorShown(const ErrorShown&) = delete;
    ~ErrorShown();

private:
    bool carries_on_;
};

// At the start of a session.
void forget_errors_met();

}  // namespace zav
