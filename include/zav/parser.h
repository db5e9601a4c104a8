/* The parser context and the read-parse-evaluate-print cycle.
 *
 * A parser is the state of one pass over one input, and the context that every method receives. Its life
 * is zav_parse_init, zav_parse_set_inpsrc_str, zav_parse_main, zav_parse_terminate. */
#ifndef ZAV_PARSER_H
#define ZAV_PARSER_H

#include <zav/types.h>

ZAVKL_BEGIN_API

enum { ZAV_PARSER_RUNNING = 0, ZAV_PARSER_EOF = 1, ZAV_PARSER_READERR = 2 };

enum { ZAV_PARSER_LINE_SIZE = 1000 };

struct zav_parser_t {
    uint32_t state;
    uint32_t column;   /* where the next token starts, from 1 */
    uint32_t line_pos; /* the first byte of `line` that the scanner has not taken */
    uint32_t line_len;
    char line[ZAV_PARSER_LINE_SIZE]; /* with its line feed; a longer line comes in pieces */
    uint32_t stop;                   /* ends the cycle loop */
    char* input_name;
    zav_ast_t* root; /* the tree of the current top-level line */

    zavkl_obj_t* local_scope;   /* where assignments create variables */
    zavkl_obj_t* current_class; /* the class of the running method */
    zavkl_obj_t* self;
    zavkl_obj_t* defining_func;      /* the function whose formal arguments are being evaluated */
    struct zavkl_stk_t* scope_stack; /* the enclosing scope objects */
    const char* method_name;
    const char* func_name;
    uint32_t in_class;
    uint32_t in_package;
    uint32_t in_object;

    zavkl_obj_t* kobj; /* emits ZavParserEocSignal */
    uint32_t printed;  /* results printed in this cycle */
    zav_session_t* session;
    apr_pool_t* cycle_pool; /* cleared before each top-level line */
    apr_pool_t* pool;

    /* One synchronisation code per MPI process; NULL in a job of one. */
    int* synch_recv;
    int* synch_sent;

    uint32_t id; /* private; never 0, and different for every parser */

    /* private, of the line that `line` is a piece of: its bytes in the pieces before, the errors shown and
     * passed over in it, and its number */
    uint64_t line_offset;
    uint64_t line_errors;
    int32_t line_number;
};

/* Where a token, or a run of tokens, stands in its input. */
typedef struct zav_location_t {
    int first_line;
    int first_column;
    int last_line;
    int last_column;
    const char* input_name;
} zav_location_t;

/* Emitted at the end of every cycle, with the parser as its data. */
extern uint32_t ZavParserEocSignal;

/* When not 0, the grammar traces its work on standard error. */
extern int yydebug;

/* Before the first session, and after the object engine has stopped. */
zavkl_error_t* zav_parse_engine_init(apr_pool_t* parent);
zavkl_error_t* zav_parse_engine_terminate(void);

/* A parser for the session's current input. The caller must terminate it. */
zavkl_error_t* zav_parse_init(zav_session_t* session, zav_parser_t** out);
zavkl_error_t* zav_parse_terminate(zav_parser_t* parser);

/* Names the input, also in the script global $0. Every MPI process gets the name of process 0. */
zavkl_error_t* zav_parse_set_inpsrc_str(zav_parser_t* parser, const char* name);

/* Runs the cycle until the input ends or something stops it. Errors of the script are printed; the one
 * that is returned is a failed MPI synchronisation. */
zavkl_error_t* zav_parse_main(zav_parser_t* parser);

/* Gives the scanner at most `size` bytes, and never more than one line; 0 at the end of the input. */
uint32_t zav_parse_get_next_chars(zav_parser_t* parser, char* buffer, uint32_t size);

/* Shows the current line with a marker under the location, and then the message. */
void yyerror(const zav_location_t* location, zav_parser_t* parser, void* scanner, const char* format, ...)
    ZAVKL_PRINTF(4, 5);

/* Traces a token on standard output; a debugging aid. */
void zav_parse_begin_token(const zav_location_t* location, void* unused, const char* text);

zav_session_t* zav_parse_get_sesh(const zav_parser_t* parser);

/* Follows a path such as "A::B" from `scope`, or "::A::B" from the main object. `out` may be NULL. */
zavkl_error_t* zav_parse_get_obj_from_path(const char* path, zavkl_obj_t* scope, zavkl_obj_t** out);

ZAVKL_END_API

#endif
