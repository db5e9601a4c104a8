/* Reading the argument chain that a zav_cfunc_t receives.
 *
 * The head of the chain is the last argument, and each element's value is the argument's object. A call
 * without arguments has a NULL chain, which every function here accepts. */
#ifndef ZAV_ARGUMENTS_H
#define ZAV_ARGUMENTS_H

#include <zav/ast.h>

ZAVKL_BEGIN_API

/* ---- By position. Named arguments count like any other. ---- */

int zav_ast_arg_num(const zav_ast_t* chain);

/* The last argument's object; NULL when there are no arguments. */
zavkl_obj_t* zav_ast_arg_getobj(const zav_ast_t* chain);

/* The object of argument `index` in source order, or NULL. `*count` caches the chain's length from call
 * to call; start it at 0. */
zavkl_obj_t* zav_ast_arg_getobjn(const zav_ast_t* chain, uint32_t index, int* count);

/* The same, storing the name of a named argument in `*name` unless that pointer is NULL. */
zavkl_obj_t* zav_ast_arg_getobjnamen(const zav_ast_t* chain, uint32_t index, int* count, const char** name);

/* ---- One by one ---- */

enum { ZAV_ITER_SOURCE_ORDER = 1, ZAV_ITER_CHAIN_ORDER = 2 };
enum { ZAV_ITER_POSITIONAL = 1 << 0, ZAV_ITER_NAMED = 1 << 1 };

typedef struct zav_ast_iter_t {
    zav_ast_t* head;
    zav_ast_t* current; /* NULL before the first step */
    zav_ast_t* last;    /* the end of the chain, which is the first argument */
    uint32_t mode;
    uint32_t filter;
} zav_ast_iter_t;

/* Returns how many arguments the filter selects. */
int zav_ast_arg_iter_init(zav_ast_iter_t* iterator, zav_ast_t* chain, uint32_t mode, uint32_t filter);

/* The next selected element; NULL at the end and from then on. */
zav_ast_t* zav_ast_arg_iter_next(zav_ast_iter_t* iterator);

/* Walks in chain order up to the first error, and returns that. */
zavkl_error_t* zav_ast_arg_walk_err_first(zav_ast_t* chain, zav_ast_walk_err_fn visit, void* data);

/* ---- By definition ---- */

#define ZAV_ARG_ANY_TYPE 0xFFFFFFFFu

enum { ZAV_ARG_MAX_TYPES = 25 };

enum {
    ZAV_ARG_REQUIRED = 1 << 0,
    ZAV_ARG_REPEAT = 1 << 1 /* takes all the following positional arguments that match */
};

typedef struct zav_argdef_t {
    const char* name;                  /* NULL for a positional argument */
    uint32_t types[ZAV_ARG_MAX_TYPES]; /* data types in order of preference, ended by a 0 */
    uint32_t flags;
    zavkl_obj_t* object; /* output: the argument, or NULL */
    void* data;          /* output: its data of the matched type */
} zav_argdef_t;

/* Matches the arguments against `count` definitions. Each entry of `out` receives the object, its data
 * and, in types[0], the type that matched. Every error has the code ZavNumArgIncorrectEC. */
zavkl_error_t* zav_arg_get_defined(zav_ast_t* chain, int count, const zav_argdef_t* definitions,
                                   zav_argdef_t* out);

#define ZAV_ARG_TYPES_EXHAUSTED 0xFFFFFFFFu

/* Takes one data type per argument, in source order. Returns 0 when all match, the number (from 1) of the
 * first argument that does not, or ZAV_ARG_TYPES_EXHAUSTED when a 0 ends the types too early. */
uint32_t zav_ast_check_args_types(zav_ast_t* chain, ...);

/* ---- Binding to formal arguments ---- */

/* Assigns the arguments to the variables that `scope` holds for a chain of AST_TYPE_FARG_BOUND nodes.
 * The arguments that were taken, and only those, are left marked as consumed. */
zavkl_error_t* zav_ast_llist_setfargs(zavkl_obj_t* scope, zav_ast_t* formals, zav_ast_t* arguments,
                                      zav_parser_t* parser, apr_pool_t* pool);

/* Going from `element` along the parent links, these mark the first positional argument (or the first of
 * that name) that is not yet consumed, and return its object; NULL when there is none. */
zavkl_obj_t* zav_ast_llist_get_next_norm_farg_val(zav_ast_t* element);
zavkl_obj_t* zav_ast_llist_get_next_named_farg_val(zav_ast_t* element, const char* name);

ZAVKL_END_API

#endif
