/* Error chains.
 *
 * A function that can fail returns a chain, and NULL for success. The head of a chain is the outermost
 * context and its last link the root cause. A chain has one owner, who passes it on (by returning,
 * wrapping or composing it) or clears it exactly once. Any thread may make and handle chains of its own.
 *
 * The functions whose names end in _i take a source location: line, file and function, or 0, NULL and
 * NULL for none. */
#ifndef ZAVKL_ERROR_H
#define ZAVKL_ERROR_H

#include <apr_pools.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <zavkl/api.h>
#include <zavkl/error_codes.h>

ZAVKL_BEGIN_API

enum {
    ZAVKL_ERROR_TYPE_ERROR = 0,
    ZAVKL_ERROR_TYPE_WARNING = 1,
    ZAVKL_ERROR_TYPE_MALFUNCTION = 2,
    ZAVKL_ERROR_TYPE_ASSERT = 3,
    ZAVKL_ERROR_TYPE_PLAIN = 4 /* printed without label and code */
};

/* One link. All links of a chain and their texts live in one pool. */
typedef struct zavkl_error_t {
    uint32_t type;
    int32_t code;        /* 0 for none */
    const char* message; /* NULL: the code's text is printed */
    const char* file;    /* base name, or NULL */
    int32_t line;
    const char* func;
    void* data; /* the user's; not owned */
    apr_pool_t* pool;
    struct zavkl_error_t* cause;
} zavkl_error_t;

/* What a walk callback returns to end the walk early. Compared by address. It outlives the clearing of a
 * chain that wraps it. */
extern zavkl_error_t* ZavklDLlistStopWalking;

/* ---- Making chains. Texts are copied; a cause passes into the new chain. ---- */

zavkl_error_t* zavkl_error_create_i(uint32_t type, int32_t code, int32_t line, const char* file,
                                    const char* func, zavkl_error_t* cause, const char* message);
zavkl_error_t* zavkl_error_createf_i(uint32_t type, int32_t code, int32_t line, const char* file,
                                     const char* func, zavkl_error_t* cause, const char* format, ...)
    ZAVKL_PRINTF(7, 8);
zavkl_error_t* zavkl_error_vcreatef_i(uint32_t type, int32_t code, int32_t line, const char* file,
                                      const char* func, zavkl_error_t* cause, const char* format,
                                      va_list arguments);

/* A root link with APR's text for the status. */
zavkl_error_t* zavkl_error_aprwrap_i(apr_status_t status, int32_t line, const char* file, const char* func);

/* A root link with the expanded format, ": " and APR's text; without a format, no message. */
zavkl_error_t* zavkl_error_aprwrapf_i(apr_status_t status, int32_t line, const char* file, const char* func,
                                      const char* format, ...) ZAVKL_PRINTF(5, 6);

/* Puts a context sentence in front of a chain, keeping its type and code. */
zavkl_error_t* zavkl_error_quick_wrap_i(int32_t line, const char* file, const char* func,
                                        zavkl_error_t* cause, const char* message);

/* Moves the links of `second` (which may be NULL) behind the root cause of `first`. */
void zavkl_error_compose(zavkl_error_t* first, zavkl_error_t* second);

/* The same where either chain may be NULL; returns the chain that results. */
zavkl_error_t* zavkl_error_compose_create(zavkl_error_t* first, zavkl_error_t* second);

/* An independent copy; NULL for NULL. */
zavkl_error_t* zavkl_error_dup(const zavkl_error_t* chain);

/* Frees every link; NULL is allowed. */
void zavkl_error_clear(zavkl_error_t* chain);

/* ---- Reading and changing chains. All but zavkl_error_set_type accept NULL. ---- */

typedef void (*zavkl_error_walk_fn)(int32_t code, const char* message, const char* file, int32_t line,
                                    const char* func, void* user);

zavkl_error_t* zavkl_error_root_cause(zavkl_error_t* chain);
void zavkl_error_walk(const zavkl_error_t* chain, zavkl_error_walk_fn visit, void* user);
void zavkl_error_set_type(zavkl_error_t* link, uint32_t type);
void zavkl_error_set_type_all(zavkl_error_t* chain, uint32_t type);
void zavkl_error_set_data(zavkl_error_t* chain, void* data);
void* zavkl_error_get_data(const zavkl_error_t* chain);

/* The user pointer nearest to the head that is not NULL. */
void* zavkl_error_get_data_first(const zavkl_error_t* chain);

/* ---- Printing ---- */

/* Receives one line, without a line end, for each printed link. */
typedef void (*zavkl_error_handler_fn)(const char* line, void* data);

/* Prints the chain head first and returns it. Of several links that have the same code and no message,
 * only the first is printed. */
zavkl_error_t* zavkl_error_handle(zavkl_error_t* chain, zavkl_error_handler_fn handler, void* data);

/* The line handler for a FILE*; NULL stands for standard error. */
void zavkl_error_stdhandler(const char* line, void* stream);

/* ---- Images: chains as bytes, for another process of the same build. User data is not carried. ---- */

/* The chain may be NULL. The image is the caller's to free with free. */
void zavkl_error_serialize(const zavkl_error_t* chain, void** image, size_t* length);

/* *chain is NULL for the image of no chain, and for one that is truncated or malformed. */
void zavkl_error_deserialize(zavkl_error_t** chain, const void* image, size_t length);

/* CRC-16/ARC over what an image would carry; 0 for NULL. */
uint16_t zavkl_error_crc16(const zavkl_error_t* chain);

/* ---- Codes registered at run time. Register before other threads print errors. ---- */

/* Gives the text the lowest free code from ZAVKL_ERROR_REGISTERED_BASE up. Always returns NULL. */
zavkl_error_t* zavkl_error_register(int32_t* code, const char* text);

/* Frees a registered code for reuse; any other code is ignored. */
zavkl_error_t* zavkl_error_deregister(int32_t code);

/* ---- States that must not happen ---- */

/* Owns the chain and is not expected to return. */
typedef void (*zavkl_malfunction_fn)(zavkl_error_t* chain);

/* Hands the chain to the current handler. The default one prints it to standard error and aborts. */
void zavkl_error_malfunction(zavkl_error_t* chain);

/* Returns the handler that was installed before. */
zavkl_malfunction_fn zavkl_error_set_malfunction_handler(zavkl_malfunction_fn handler);
zavkl_malfunction_fn zavkl_error_get_malfunction_handler(void);

/* ---- Start and stop; zavkl_initialize and zavkl_terminate call these. ---- */

/* Returns 0, 2 when the error pool cannot be created, or 4 when the mutex cannot. */
int zavkl_error_initialize(apr_pool_t* parent);
void zavkl_error_terminate(void);

ZAVKL_END_API

#endif
