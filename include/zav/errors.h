/* The error codes of the language, and errors in an MPI job.
 *
 * The code at the head of a chain decides which exception a script sees. */
#ifndef ZAV_ERRORS_H
#define ZAV_ERRORS_H

#include <zav/types.h>
#include <zavmpiw/mpiw.h>

ZAVKL_BEGIN_API

/* 0 until zav_err_engine_init has registered them, in this order. */
extern uint32_t ZavInternalEC;
extern uint32_t ZavObjectDataEC;
extern uint32_t ZavObjectVarEC;
extern uint32_t ZavScopeEC;
extern uint32_t ZavMPIErrorEC;
extern uint32_t ZavMPISynchEC;
extern uint32_t ZavNumericInvArgEC;
extern uint32_t ZavNumericOverflowEC;
extern uint32_t ZavNumericZeroDivEC;
extern uint32_t ZavNumericTooLongExpEC;
extern uint32_t ZavModuleEC;
extern uint32_t ZavModuleNotFoundEC;
extern uint32_t ZavWrongObjTypeEC;
extern uint32_t ZavNoMethodEC;
extern uint32_t ZavNoVariableEC;
extern uint32_t ZavNumArgIncorrectEC;
extern uint32_t ZavArgTypeIncorrectEC;
extern uint32_t ZavToDoEC;
extern uint32_t ZavSystemCallEC;
extern uint32_t ZavFileEC;
extern uint32_t ZavOutOfRangeEC;
extern uint32_t ZavInvalidArgumentEC;
extern uint32_t ZavAlreadyImportedLibEC;
extern uint32_t ZavImportLibIsEmptyEC;
extern uint32_t ZavWrappedExcEC;

/* After zavkl_initialize and before zav_obj_engine_init. The codes last until the kernel stops. */
zavkl_error_t* zav_err_engine_init(void);

/* A ZavMPIErrorEC error with MPI's text for one of its return codes. */
zavkl_error_t* zav_err_mpiwrap_i(int mpi_result, uint32_t line, const char* file, const char* func);

/* Collective: if `root` holds a chain, every other process clears its own and gets a copy of that one.
 * A failure of MPI is a malfunction. */
void zav_err_mpisynch(zavkl_error_t** chain, int root, zavmpiw_comm_t comm);

ZAVKL_END_API

#endif
