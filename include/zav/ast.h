/* Syntax trees, and the nodes in which arguments and results travel.
 *
 * Nodes and the records hung on them come from a pool and die with it. Every list is a chain linked
 * through child1 whose head is the LAST element in source order; from the end of a chain the parent links
 * lead through it in source order. */
#ifndef ZAV_AST_H
#define ZAV_AST_H

#include <zav/types.h>

ZAVKL_BEGIN_API

/* Node types. Each comment gives "value; child1; child2", with "-" for what is unused. */
enum {
    /* Results, which the grammar never builds. */
    AST_TYPE_OBJECT = 'O',      /* script object */
    AST_TYPE_EXCEPTION = 'X',   /* raised exception object */
    AST_TYPE_ERROR = 'E',       /* error chain */
    AST_TYPE_VAROBJ = 1600,     /* variable */
    AST_TYPE_FARG_BOUND = 1401, /* zav_ast_farg_t; earlier formal */

    /* List cells: -; earlier cell; element. In arguments and results a cell's value is its object. */
    AST_TYPE_STMTS = 'L',
    AST_TYPE_VALUES = 'A',
    AST_TYPE_FARGS = 'J',

    /* Literals. The first four hold a symbol record. */
    AST_TYPE_INTEGER = 'I',
    AST_TYPE_FLOAT = 'D',
    AST_TYPE_STRING = 'S',
    AST_TYPE_SYMBOL = 1304,
    AST_TYPE_NIL = 1300,
    AST_TYPE_SELF = 1301,
    AST_TYPE_TRUE = 1302,
    AST_TYPE_FALSE = 1303,
    AST_TYPE_ARRAY = 1500, /* -; items */

    /* Variables and other places */
    AST_TYPE_VAR = 'V',         /* name */
    AST_TYPE_SCOPED_VAR = 2200, /* name; scope */
    AST_TYPE_ROOT_SCOPE = 2300,
    AST_TYPE_VARREF = 'R',    /* -; variable */
    AST_TYPE_AREF = 1501,     /* -; receiver; indices */
    AST_TYPE_AREF_LHS = 1502, /* -; receiver; indices */
    AST_TYPE_ATTR_LHS = 2100, /* name; receiver */
    AST_TYPE_ATTR = 2101,     /* name; receiver */
    AST_TYPE_MLHS = 2000,     /* reserved */

    /* Unary operators: -; -; operand */
    AST_TYPE_BNOT = '~',
    AST_TYPE_UMINUS = 1000,
    AST_TYPE_UPLUS = 1001,
    AST_TYPE_SPLAT = 1900,
    AST_TYPE_NOT = 2800,

    /* Binary operators: -; left; right */
    AST_TYPE_REM = '%',
    AST_TYPE_BAND = '&',
    AST_TYPE_MULT = '*',
    AST_TYPE_PLUS = '+',
    AST_TYPE_MINUS = '-',
    AST_TYPE_DIV = '/',
    AST_TYPE_LT = '<',
    AST_TYPE_GT = '>',
    AST_TYPE_BXOR = '^',
    AST_TYPE_BOR = '|',
    AST_TYPE_POW = 1010,
    AST_TYPE_LSHIFT = 1030,
    AST_TYPE_RSHIFT = 1031,
    AST_TYPE_CMP = 1040,
    AST_TYPE_CMP_GTOE = 1041,
    AST_TYPE_CMP_LTOE = 1042,
    AST_TYPE_CMP_EQ = 1043,
    AST_TYPE_CMP_NEQ = 1044,
    AST_TYPE_OR = 2801,
    AST_TYPE_AND = 2802,

    /* Assignments: -; target; value */
    AST_TYPE_ASGN = '=',
    AST_TYPE_PLUS_ASGN = 1020,
    AST_TYPE_MINUS_ASGN = 1021,
    AST_TYPE_MULT_ASGN = 1022,
    AST_TYPE_DIV_ASGN = 1023,
    AST_TYPE_REM_ASGN = 1024,
    AST_TYPE_BAND_ASGN = 1025,
    AST_TYPE_BOR_ASGN = 1026,
    AST_TYPE_BXOR_ASGN = 1027,
    AST_TYPE_LSHIFT_ASGN = 1028,
    AST_TYPE_RSHIFT_ASGN = 1029,

    /* Calls */
    AST_TYPE_CALL = 'C',         /* -; callee; arguments */
    AST_TYPE_METHOD_CALL = 2600, /* name; receiver; arguments */
    AST_TYPE_SUPER = 1800,       /* -; -; arguments */
    AST_TYPE_NARG = 1402,        /* label; -; value */

    /* Definitions */
    AST_TYPE_FUNC = 'F',       /* name; formals; body */
    AST_TYPE_METHOD = 'M',     /* name; formals; body */
    AST_TYPE_BLOCK = 2700,     /* -; formals; statements */
    AST_TYPE_FARG = 1400,      /* name or label; -; default value */
    AST_TYPE_FARG_REST = 1403, /* name */
    AST_TYPE_CLASS = 'K',      /* body; path; superclass */
    AST_TYPE_SUPERCLASS = 'Z', /* -; expression */
    AST_TYPE_PACKAGE = 'P',    /* body; path */
    AST_TYPE_CPATH = 2500,     /* last name; scope */
    AST_TYPE_OBJBLOCK = 2400,  /* -; object; body */

    /* Control flow */
    AST_TYPE_IF = 1200,     /* condition; statements; elif node or else statements */
    AST_TYPE_IF_MOD = 1201, /* -; statement; condition */
    AST_TYPE_COND = 2803,   /* condition; value if true; value if false */
    AST_TYPE_WHILE = 'W',   /* -; condition; statements */
    AST_TYPE_RETURN = 1700, /* -; value or values */
    AST_TYPE_BREAK = 1701,
    AST_TYPE_BODY = 'B',   /* zav_ast_bodystmt_t */
    AST_TYPE_RESCUE = 1100 /* zav_ast_rescue_t; next clause */
};

/* The flags of a node */
enum {
    ZAV_AST_FLAG_RETURN = 1 << 0,   /* a return is pending */
    ZAV_AST_FLAG_BREAK = 1 << 1,    /* a break is pending */
    ZAV_AST_FLAG_NAMED = 1 << 2,    /* a named argument; child2 holds the name */
    ZAV_AST_FLAG_CONSUMED = 1 << 3, /* an argument that a formal has taken */
    ZAV_AST_FLAG_UNLOCATED = 1 << 4 /* an exception from C whose script location is still to be set */
};

struct zav_ast_t {
    uint32_t type;
    uint32_t flags;
    void* value;
    zav_ast_t* child1;
    zav_ast_t* child2;
    zav_ast_t* parent;
    char* input_name; /* NULL, and the numbers 0, in a node without a location */
    uint32_t line;
    int32_t first_column;
    int32_t last_column;
};

/* What kind of token a symbol record was made from */
enum {
    ZAV_SYMBOL_IDENTIFIER = 1,
    ZAV_SYMBOL_GVAR = 2,
    ZAV_SYMBOL_IVAR = 3,
    ZAV_SYMBOL_CVAR = 4,
    ZAV_SYMBOL_CONSTANT = 5,
    ZAV_SYMBOL_STRING = 6,
    ZAV_SYMBOL_INTEGER = 7,
    ZAV_SYMBOL_FLOAT = 8,
    ZAV_SYMBOL_SYMBOL = 9,
    ZAV_SYMBOL_LABEL = 10
};

/* The flag of a symbol record that has a missing variable created */
enum { ZAV_SYMBOL_FLAG_CREATE = 1 };

/* A name without its sigil, or the text of a literal. */
typedef struct zav_ast_symbol_t {
    char* name;
    uint32_t kind;
    uint32_t flags;
} zav_ast_symbol_t;

enum { ZAV_FARG_NORMAL = 1, ZAV_FARG_NAMED = 2, ZAV_FARG_REST = 3 };

/* One formal argument of an evaluated list. */
typedef struct zav_ast_farg_t {
    uint32_t kind;
    char* name;
    uint32_t name_length;
    uint32_t mark;       /* reset whenever arguments are bound */
    void* default_value; /* a tree before evaluation, an object after it; NULL for none */
} zav_ast_farg_t;

typedef struct zav_ast_rescue_t {
    zav_ast_t* classes; /* NULL, one expression, or an AST_TYPE_VALUES list */
    zav_ast_t* variable;
    zav_ast_t* body;
    zav_ast_t* next; /* NULL in a parsed tree, where clauses are chained through their nodes */
} zav_ast_rescue_t;

typedef struct zav_ast_bodystmt_t {
    zav_ast_t* statements;
    zav_ast_t* rescue; /* the first clause */
    zav_ast_t* else_part;
    zav_ast_t* ensure_part;
} zav_ast_bodystmt_t;

/* ---- Constructors. Texts are copied, and children get the node as their parent. ---- */

zav_ast_t* zav_ast_newast(uint32_t type, void* value, zav_ast_t* child1, zav_ast_t* child2, apr_pool_t* pool);
zav_ast_t* zav_ast_newlocast(uint32_t type, void* value, const char* input_name, uint32_t line,
                             int32_t first_column, int32_t last_column, zav_ast_t* child1, zav_ast_t* child2,
                             apr_pool_t* pool);

/* Overwrites a node in place; its flags, parent and location stay. */
zav_ast_t* zav_ast_set(zav_ast_t* node, uint32_t type, void* value, zav_ast_t* child1, zav_ast_t* child2);

/* A named argument in front of the chain `next`. */
zav_ast_t* zav_ast_newnarg(uint32_t type, const char* name, void* value, zav_ast_t* next, apr_pool_t* pool);

zav_ast_farg_t* zav_ast_newfarg(uint32_t kind, const char* name, uint32_t mark, void* default_value,
                                apr_pool_t* pool);
zav_ast_symbol_t* zav_ast_symbol(const char* name, uint32_t kind, apr_pool_t* pool);
zav_ast_symbol_t* zav_ast_symboln(const char* text, size_t length, uint32_t kind, apr_pool_t* pool);

/* Replaces the flags of the symbol record that the node holds, if there is a node and a record. */
zav_ast_t* zav_ast_symbflag(zav_ast_t* node, uint32_t flags);

zav_ast_rescue_t* zav_ast_rescue(zav_ast_t* classes, zav_ast_t* variable, zav_ast_t* body, apr_pool_t* pool);
zav_ast_bodystmt_t* zav_ast_bodystmt(zav_ast_t* statements, zav_ast_t* rescue, zav_ast_t* else_part,
                                     zav_ast_t* ensure_part, apr_pool_t* pool);

/* ---- Tests and walks. All accept NULL. ---- */

/* Whether this is an AST_TYPE_VAROBJ node that holds a variable. */
int zav_ast_isvar(const zav_ast_t* node);

/* Whether this is an AST_TYPE_OBJECT node whose object is an exception. */
int zav_ast_isexc(const zav_ast_t* node);

typedef void (*zav_ast_walk_fn)(zav_ast_t* node, void* data);
typedef zavkl_error_t* (*zav_ast_walk_err_fn)(zav_ast_t* node, void* data);

/* Along child1. The _err_first walks end at the first error and return it. */
int zav_ast_llist_count(const zav_ast_t* chain);
zav_ast_t* zav_ast_llist_last(zav_ast_t* chain);
void zav_ast_llist_walk(zav_ast_t* chain, zav_ast_walk_fn visit, void* data);
zavkl_error_t* zav_ast_llist_walk_err_first(zav_ast_t* chain, zav_ast_walk_err_fn visit, void* data);

/* Along the parent links, beginning with the node itself. */
void zav_ast_pwalk(zav_ast_t* node, zav_ast_walk_fn visit, void* data);
zavkl_error_t* zav_ast_pwalk_err_first(zav_ast_t* node, zav_ast_walk_err_fn visit, void* data);

/* The name of the method behind an operator node; "unknown" for any other type. */
const char* op_to_ms(int type);

/* ---- Whole trees ---- */

enum { ZAV_TRAVERSE_EVALUATE = 1, ZAV_TRAVERSE_COPY = 2 };

/* Evaluates a tree and returns its result node (NULL for no result), or makes a deep copy of it. Either
 * is allocated in `pool`. `reserved` is not read; any other mode gives NULL. */
zav_ast_t* zav_ast_traverse(zav_ast_t* node, void* reserved, int mode, zav_parser_t* parser,
                            apr_pool_t* pool);

/* Draws a tree's types and children on standard error. */
void zav_ast_print_ascii_tree(const zav_ast_t* root);

ZAVKL_END_API

#endif
