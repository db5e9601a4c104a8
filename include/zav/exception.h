/* Exceptions: instances of the class Exception and its subclasses.
 *
 * An exception has a message, the place in the script where it arose, a place in C code, and a backtrace.
 * A C function raises one by answering with an AST_TYPE_EXCEPTION node; an error chain that it returns is
 * turned into one by the evaluator. All texts are copied. The functions that take an exception do nothing
 * to an object without exception data. */
#ifndef ZAV_EXCEPTION_H
#define ZAV_EXCEPTION_H

#include <zav/types.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavExceptionClass;
extern zavkl_obj_t* ZavInternalErrorClass;
extern zavkl_obj_t* ZavStandardErrorClass;
extern zavkl_obj_t* ZavNumericErrorClass;
extern zavkl_obj_t* ZavZeroDivisionErrorClass;
extern zavkl_obj_t* ZavExpTooLongErrorClass;
extern zavkl_obj_t* ZavInvalidNumArgErrorClass;
extern zavkl_obj_t* ZavOverflowErrorClass;
extern zavkl_obj_t* ZavNameErrorClass;
extern zavkl_obj_t* ZavNoMethodErrorClass;
extern zavkl_obj_t* ZavArgumentErrorClass;
extern zavkl_obj_t* ZavRuntimeErrorClass;
extern zavkl_obj_t* ZavSystemCallErrorClass; /* SysCallError */
extern zavkl_obj_t* ZavScopeErrorClass;

zavkl_error_t* zav_exc_engine_init(apr_pool_t* temporary);

/* The place in C code is stored only together with a message. A class that does not descend from Exception
 * fails with ZavWrongObjTypeEC. */
zavkl_error_t* zav_exc_instance_create_i(zavkl_obj_t** out, const char* message, zavkl_obj_t* klass,
                                         uint32_t flags, zav_parser_t* parser, apr_pool_t* pool,
                                         apr_pool_t* temporary, uint32_t line, const char* file,
                                         const char* func);

/* The exception for a chain: the code at its head picks the class, and its lines become the message. A
 * ZavWrappedExcEC chain gives the exception that it carries; a ZavMPISynchEC chain is refused. The chain
 * may be NULL; it stays the caller's, with every link of type ZAVKL_ERROR_TYPE_PLAIN. */
zavkl_error_t* zav_exc_instance_create_err(zavkl_obj_t** out, zavkl_error_t* chain, uint32_t flags,
                                           zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);

/* The place in the script, and the place in C code. A NULL text leaves the old one. */
void zav_exc_set_uloc(zavkl_obj_t* exception, const char* file, const char* text, uint32_t line,
                      uint32_t first_column, uint32_t last_column);
void zav_exc_set_sloc(zavkl_obj_t* exception, uint32_t line, const char* file, const char* func);

/* Appends a line to the backtrace. Always returns NULL. */
zavkl_error_t* zav_exc_backtrace_add(zavkl_obj_t* exception, const char* file, const char* text,
                                     uint32_t line, uint32_t first_column, uint32_t last_column);

/* Prints what "to_s" gives and the backtrace on the parser's session, on process 0. */
zavkl_error_t* zav_exc_sesprint(zavkl_obj_t* exception, zav_parser_t* parser, apr_pool_t* pool);

ZAVKL_END_API

#endif
