/* The grammar of the language, and the trees that it builds (see zav/ast.h for their shapes).
 *
 * One call of yyparse takes one top-level line and leaves its tree in the parser context. It reads no
 * token beyond the line's end, and has no error recovery: after an error the next call starts with the
 * token behind the offending one. */

%require "3.8"
%define api.pure full
%define parse.error verbose
%define parse.trace
%locations
%parse-param {zav_parser_t* parser}
%param {void* scanner}

/* "return if" begins an if expression, not a modifier. */
%expect 1

%code top {
// Ahead of Bison's own declaration of yydebug, which would get C++ linkage.
#include <zav/parser.h>
}

%code requires {
#include <zav/ast.h>
#include <zav/parser.h>

// Only stacks of a trivial type can grow.
#define YYLTYPE zav_location_t
#define YYLTYPE_IS_TRIVIAL 1
}

%code provides {
int yylex(YYSTYPE* value, zav_location_t* location, void* scanner);
}

%code {
// Token names contain '%'.
#define yyerror(location, parser, scanner, message) yyerror(location, parser, scanner, "%s", message)

#define YYLLOC_DEFAULT(result, parts, count) result = span_of(parts, count)

// Ends the parse as a syntax error does.
#define REFUSE(location, message)                     \
    do {                                              \
        yyerror(&location, parser, scanner, message); \
        YYERROR;                                      \
    } while (false)

namespace {

// The location of parts 1 to `count`. An empty rule stands at the end of part 0, the one before it.
zav_location_t span_of(const zav_location_t* parts, int count) {
    const zav_location_t& last = parts[count];
    if (count == 0) return {last.last_line, last.last_column, last.last_line, last.last_column, last.input_name};
    return {parts[1].first_line, parts[1].first_column, last.last_line, last.last_column, parts[1].input_name};
}

// Makes the nodes of one line.
struct Builder {
    apr_pool_t* pool;

    zav_ast_t* node(uint32_t type, void* value = nullptr, zav_ast_t* child1 = nullptr,
                    zav_ast_t* child2 = nullptr) const {
        return zav_ast_newast(type, value, child1, child2, pool);
    }

    zav_ast_t* at(const zav_location_t& place, uint32_t type, void* value = nullptr,
                  zav_ast_t* child1 = nullptr, zav_ast_t* child2 = nullptr) const {
        return zav_ast_newlocast(type, value, place.input_name, place.first_line, place.first_column,
                                 place.last_column, child1, child2, pool);
    }

    zav_ast_t* pair(const zav_location_t& place, uint32_t type, zav_ast_t* left, zav_ast_t* right) const {
        return at(place, type, nullptr, left, right);
    }

    zav_ast_t* prefix(const zav_location_t& place, uint32_t type, zav_ast_t* operand) const {
        return pair(place, type, nullptr, operand);
    }

    zav_ast_t* cell(uint32_t type, zav_ast_t* earlier, zav_ast_t* element) const {
        return node(type, nullptr, earlier, element);
    }

    zav_ast_t* assignment(const zav_location_t& place, zav_ast_t* target, zav_ast_t* value) const {
        if (target->type == AST_TYPE_VAR) zav_ast_symbflag(target, ZAV_SYMBOL_FLAG_CREATE);
        return pair(place, AST_TYPE_ASGN, target, value);
    }

    zav_ast_t* root_variable(const zav_location_t& place, zav_ast_symbol_t* name) const {
        return at(place, AST_TYPE_SCOPED_VAR, name, at(place, AST_TYPE_ROOT_SCOPE));
    }
};

Builder in(const zav_parser_t* parser) {
    return {parser->cycle_pool};
}

}  // namespace
}

%initial-action { @$ = {}; }

%union {
    zav_ast_symbol_t* symbol;
    zav_ast_t* node;
}

%printer { fputs($$ ? $$->name : "", yyo); } <symbol>

/* Error messages list the expected tokens in this order. */
%token <symbol> tIDENTIFIER tFID tGVAR tIVAR tCONSTANT tCVAR tSTRING tINTEGER tFLOAT tSYMBOL tLABEL
%token keyword_object keyword_class keyword_package keyword_method keyword_func keyword_do keyword_begin
       keyword_end keyword_if keyword_then keyword_elif keyword_else keyword_rescue keyword_ensure
       keyword_while keyword_break keyword_nil keyword_self keyword_true keyword_false keyword_return
       keyword_super keyword_or keyword_and keyword_not
%token tLSHIFT tRSHIFT tEOL tCMP tCMP_LTOE tCMP_GTOE tCMP_EQ tCMP_NEQ tASSOC tDCOLON tEND_BLOCK_PRMS tLOWEST
%token '=' tPLUS_ASGN tMINUS_ASGN tMULT_ASGN tDIV_ASGN tREM_ASGN tBOR_ASGN tBXOR_ASGN tBAND_ASGN
       tLSHIFT_ASGN tRSHIFT_ASGN
%token '?' ':' '|' '^' '&' '<' '>' '+' '-' '*' '/' '%' tUMINUS tUPLUS '~' tPOW
%token ';' '[' ']' '.' ',' '(' ')' '{' '}'

%nterm <symbol> cname fname f_bad_arg f_norm_arg operation
%nterm <node> top_compstmt top_stmts top_stmt stmt ret_stmt expr lhs mrhs rhs_item arg arg_value opt_arg
              primary command_call command compstmt stmts bodystmt opt_rescue if_tail opt_else opt_ensure
              exc_list exc_var expr_value command_args opt_call_args call_args args arg_item rsplat
              aref_args brace_block cpath superclass opt_block_param f_arglist opt_f_args f_arg_item f_args
              literal method_call var_ref variable none

/* From the loosest to the tightest. */
%left keyword_or keyword_and
%right keyword_not
%right '=' tPLUS_ASGN tMINUS_ASGN tMULT_ASGN tDIV_ASGN tREM_ASGN tBOR_ASGN tBXOR_ASGN tBAND_ASGN
       tLSHIFT_ASGN tRSHIFT_ASGN
%right '?' ':'
%left '|'
%left '^'
%left '&'
%nonassoc tCMP tCMP_EQ tCMP_NEQ
%left '<' '>' tCMP_LTOE tCMP_GTOE
%left tLSHIFT tRSHIFT
%left '+' '-'
%left '*' '/' '%'
%right tUMINUS tUPLUS '~'
%right tPOW

%%

/* ---- Lines and statements */

program
    : {} top_compstmt                   { parser->root = $2; YYACCEPT; }
    | %empty                            { if (parser->state == ZAV_PARSER_READERR) YYABORT; YYACCEPT; }
    ;

top_compstmt
    : top_stmts tEOL
    ;

top_stmts
    : none
    | top_stmt                          { $$ = in(parser).cell(AST_TYPE_STMTS, nullptr, $1); }
    | top_stmts ';' top_stmt            { $$ = in(parser).cell(AST_TYPE_STMTS, $1, $3); }
    ;

top_stmt
    : stmt
    ;

stmt
    : expr
    | ret_stmt
    | lhs '=' mrhs                      { $$ = in(parser).assignment(@2, $1, $3); }
    | lhs '=' rsplat                    { $$ = in(parser).assignment(@2, $1, $3); }
    | stmt keyword_if expr_value        { $$ = in(parser).pair(@2, AST_TYPE_IF_MOD, $1, $3); }
    | keyword_break                     { $$ = in(parser).at(@1, AST_TYPE_BREAK); }
    ;

ret_stmt
    : keyword_return opt_arg            { $$ = in(parser).node(AST_TYPE_RETURN, nullptr, $2); }
    | keyword_return mrhs               { $$ = in(parser).node(AST_TYPE_RETURN, nullptr, $2); }
    ;

/* ---- Expressions */

expr
    : arg
    | keyword_not expr                  { $$ = in(parser).prefix(@1, AST_TYPE_NOT, $2); }
    | expr keyword_and expr             { $$ = in(parser).pair(@2, AST_TYPE_AND, $1, $3); }
    | expr keyword_or expr              { $$ = in(parser).pair(@2, AST_TYPE_OR, $1, $3); }
    ;

lhs
    : variable
    | primary '[' opt_call_args ']'     { $$ = in(parser).node(AST_TYPE_AREF_LHS, nullptr, $1, $3); }
    | primary '.' tIDENTIFIER           { $$ = in(parser).node(AST_TYPE_ATTR_LHS, $3, $1); }
    ;

mrhs
    : rhs_item ',' rhs_item
        { $$ = in(parser).cell(AST_TYPE_VALUES, in(parser).cell(AST_TYPE_VALUES, nullptr, $1), $3); }
    | mrhs ',' rhs_item                 { $$ = in(parser).cell(AST_TYPE_VALUES, $1, $3); }
    ;

rhs_item
    : arg_value
    | rsplat
    ;

arg
    : lhs '=' arg                       { $$ = in(parser).assignment(@2, $1, $3); }
    | lhs tPLUS_ASGN arg                { $$ = in(parser).pair(@2, AST_TYPE_PLUS_ASGN, $1, $3); }
    | lhs tMINUS_ASGN arg               { $$ = in(parser).pair(@2, AST_TYPE_MINUS_ASGN, $1, $3); }
    | lhs tMULT_ASGN arg                { $$ = in(parser).pair(@2, AST_TYPE_MULT_ASGN, $1, $3); }
    | lhs tDIV_ASGN arg                 { $$ = in(parser).pair(@2, AST_TYPE_DIV_ASGN, $1, $3); }
    | lhs tREM_ASGN arg                 { $$ = in(parser).pair(@2, AST_TYPE_REM_ASGN, $1, $3); }
    | lhs tBOR_ASGN arg                 { $$ = in(parser).pair(@2, AST_TYPE_BOR_ASGN, $1, $3); }
    | lhs tBAND_ASGN arg                { $$ = in(parser).pair(@2, AST_TYPE_BAND_ASGN, $1, $3); }
    | lhs tBXOR_ASGN arg                { $$ = in(parser).pair(@2, AST_TYPE_BXOR_ASGN, $1, $3); }
    | lhs tLSHIFT_ASGN arg              { $$ = in(parser).pair(@2, AST_TYPE_LSHIFT_ASGN, $1, $3); }
    | lhs tRSHIFT_ASGN arg              { $$ = in(parser).pair(@2, AST_TYPE_RSHIFT_ASGN, $1, $3); }
    | arg '+' arg                       { $$ = in(parser).pair(@2, AST_TYPE_PLUS, $1, $3); }
    | arg '-' arg                       { $$ = in(parser).pair(@2, AST_TYPE_MINUS, $1, $3); }
    | arg '*' arg                       { $$ = in(parser).pair(@2, AST_TYPE_MULT, $1, $3); }
    | arg '/' arg                       { $$ = in(parser).pair(@2, AST_TYPE_DIV, $1, $3); }
    | arg '%' arg                       { $$ = in(parser).pair(@2, AST_TYPE_REM, $1, $3); }
    | arg '<' arg                       { $$ = in(parser).pair(@2, AST_TYPE_LT, $1, $3); }
    | arg '>' arg                       { $$ = in(parser).pair(@2, AST_TYPE_GT, $1, $3); }
    | arg '|' arg                       { $$ = in(parser).pair(@2, AST_TYPE_BOR, $1, $3); }
    | arg '&' arg                       { $$ = in(parser).pair(@2, AST_TYPE_BAND, $1, $3); }
    | arg '^' arg                       { $$ = in(parser).pair(@2, AST_TYPE_BXOR, $1, $3); }
    | '-' arg %prec tUMINUS             { $$ = in(parser).prefix(@1, AST_TYPE_UMINUS, $2); }
    | '+' arg %prec tUPLUS              { $$ = in(parser).prefix(@1, AST_TYPE_UPLUS, $2); }
    | '~' arg                           { $$ = in(parser).prefix(@1, AST_TYPE_BNOT, $2); }
    | arg tPOW arg                      { $$ = in(parser).pair(@2, AST_TYPE_POW, $1, $3); }
    | arg tCMP arg                      { $$ = in(parser).pair(@2, AST_TYPE_CMP, $1, $3); }
    | arg tCMP_GTOE arg                 { $$ = in(parser).pair(@2, AST_TYPE_CMP_GTOE, $1, $3); }
    | arg tCMP_LTOE arg                 { $$ = in(parser).pair(@2, AST_TYPE_CMP_LTOE, $1, $3); }
    | arg tCMP_EQ arg                   { $$ = in(parser).pair(@2, AST_TYPE_CMP_EQ, $1, $3); }
    | arg tCMP_NEQ arg                  { $$ = in(parser).pair(@2, AST_TYPE_CMP_NEQ, $1, $3); }
    | arg tLSHIFT arg                   { $$ = in(parser).pair(@2, AST_TYPE_LSHIFT, $1, $3); }
    | arg tRSHIFT arg                   { $$ = in(parser).pair(@2, AST_TYPE_RSHIFT, $1, $3); }
    | primary
    | primary '.' tIDENTIFIER           { $$ = in(parser).at(@2, AST_TYPE_ATTR, $3, $1); }
    | arg '?' arg opt_nl ':' arg        { $$ = in(parser).at(@2, AST_TYPE_COND, $1, $3, $6); }
    ;

arg_value
    : arg
    ;

opt_arg
    : none
    | arg
    ;

primary
    : literal
    | var_ref
    | method_call
    | command_call
    | '(' expr_value ')'                { $$ = $2; }
    | brace_block
    | keyword_begin bodystmt keyword_end
        { $$ = $2; }
    | '[' aref_args ']'                 { $$ = in(parser).at(@1, AST_TYPE_ARRAY, nullptr, $2); }
    | primary '[' opt_call_args ']'     { $$ = in(parser).pair(@1, AST_TYPE_AREF, $1, $3); }
    | '{' assoc_list '}'                { $$ = in(parser).node(AST_TYPE_NIL); }
    | keyword_object primary term bodystmt keyword_end
        { $$ = in(parser).pair(@1, AST_TYPE_OBJBLOCK, $2, $4); }
    | keyword_method fname f_arglist bodystmt keyword_end
        { $$ = in(parser).at(@1, AST_TYPE_METHOD, $2, $3, $4); }
    | keyword_func fname f_arglist bodystmt keyword_end
        { $$ = in(parser).at(@1, AST_TYPE_FUNC, $2, $3, $4); }
    | keyword_class cpath superclass bodystmt keyword_end
        { $$ = in(parser).at(@1, AST_TYPE_CLASS, $4, $2, $3); }
    | keyword_package cpath term bodystmt keyword_end
        { $$ = in(parser).at(@1, AST_TYPE_PACKAGE, $4, $2); }
    | keyword_if expr_value then compstmt if_tail keyword_end
        { $$ = in(parser).at(@1, AST_TYPE_IF, $2, $4, $5); }
    | keyword_while expr_value tEOL compstmt keyword_end
        { $$ = in(parser).pair(@1, AST_TYPE_WHILE, $2, $4); }
    ;

command_call
    : command
    ;

command
    : primary '(' command_args ')'          { $$ = in(parser).pair(@1, AST_TYPE_CALL, $1, $3); }
    | keyword_super '(' command_args ')'    { $$ = in(parser).prefix(@1, AST_TYPE_SUPER, $3); }
    ;

/* ---- Bodies */

compstmt
    : stmts opt_terms
    ;

stmts
    : stmt                              { $$ = in(parser).cell(AST_TYPE_STMTS, nullptr, $1); }
    | stmts terms stmt                  { $$ = in(parser).cell(AST_TYPE_STMTS, $1, $3); }
    | none
    ;

bodystmt
    : compstmt opt_rescue opt_else opt_ensure
        { $$ = in(parser).node(AST_TYPE_BODY, zav_ast_bodystmt($1, $2, $3, $4, parser->cycle_pool)); }
    ;

opt_rescue
    : keyword_rescue exc_list exc_var tEOL compstmt opt_rescue
        { $$ = in(parser).node(AST_TYPE_RESCUE, zav_ast_rescue($2, $3, $5, parser->cycle_pool), $6); }
    | none
    ;

if_tail
    : opt_else
    | keyword_elif expr_value then compstmt if_tail
        { $$ = in(parser).node(AST_TYPE_IF, $2, $4, $5); }
    ;

opt_else
    : keyword_else tEOL compstmt        { $$ = $3; }
    | none
    ;

opt_ensure
    : keyword_ensure tEOL compstmt      { $$ = $3; }
    | none
    ;

exc_list
    : '(' arg_value ')'                 { $$ = $2; }
    | '(' mrhs ')'                      { $$ = $2; }
    | none
    ;

exc_var
    : tASSOC variable                   { $$ = zav_ast_symbflag($2, ZAV_SYMBOL_FLAG_CREATE); }
    | none
    ;

expr_value
    : expr
    ;

/* ---- Pairs in braces are parsed and dropped. */

assoc_list
    : none
    | assocs trailer
    ;

assocs
    : assoc
    | assocs ',' assoc
    ;

assoc
    : arg_value tASSOC arg_value
    ;

/* ---- Arguments */

command_args
    : opt_call_args
    ;

opt_call_args
    : none
    | call_args
    ;

call_args
    : args
    ;

args
    : arg_item                          { $$ = in(parser).cell(AST_TYPE_VALUES, nullptr, $1); }
    | args aterm arg_item               { $$ = in(parser).cell(AST_TYPE_VALUES, $1, $3); }
    ;

arg_item
    : arg_value
    | rsplat
    | tLABEL arg_value                  { $$ = in(parser).node(AST_TYPE_NARG, $1, nullptr, $2); }
    ;

rsplat
    : '*' arg_value                     { $$ = in(parser).node(AST_TYPE_SPLAT, nullptr, nullptr, $2); }
    ;

aref_args
    : none
    | args trailer
    ;

aterm
    : ','
    | ',' tEOL
    | tEOL ','
    ;

/* ---- Definitions */

brace_block
    : '{' opt_block_param compstmt '}'  { $$ = in(parser).node(AST_TYPE_BLOCK, nullptr, $2, $3); }
    ;

cname
    : tIDENTIFIER                       { REFUSE(@1, "class/package name must be constant."); }
    | tCONSTANT
    ;

cpath
    : cname                             { $$ = in(parser).at(@1, AST_TYPE_CPATH, $1); }
    | tDCOLON cname
        { $$ = in(parser).at(@1, AST_TYPE_CPATH, $2, in(parser).node(AST_TYPE_ROOT_SCOPE)); }
    | primary tDCOLON cname             { $$ = in(parser).at(@2, AST_TYPE_CPATH, $3, $1); }
    ;

superclass
    : term                              { $$ = nullptr; }
    | '<' expr term                     { $$ = in(parser).node(AST_TYPE_SUPERCLASS, nullptr, $2); }
    ;

fname
    : tIDENTIFIER
    | tCONSTANT
    | tFID
    ;

opt_block_param
    : '|' opt_f_args tEND_BLOCK_PRMS    { $$ = $2; }
    ;

f_arglist
    : '(' opt_f_args ')' term           { $$ = $2; }
    ;

opt_f_args
    : f_args
    | %empty                            { $$ = nullptr; }
    ;

f_bad_arg
    : tCONSTANT                         { REFUSE(@1, "Formal argument cannot be a constant"); }
    | tIVAR                             { REFUSE(@1, "Formal argument cannot be an instance variable"); }
    | tGVAR                             { REFUSE(@1, "Formal argument cannot be a global variable"); }
    | tCVAR                             { REFUSE(@1, "Formal argument cannot be a class variable"); }
    ;

f_norm_arg
    : tIDENTIFIER
    | f_bad_arg
    ;

f_arg_item
    : f_norm_arg                        { $$ = in(parser).node(AST_TYPE_FARG, $1); }
    | f_norm_arg '=' arg_value          { $$ = in(parser).node(AST_TYPE_FARG, $1, nullptr, $3); }
    | tLABEL                            { $$ = in(parser).node(AST_TYPE_FARG, $1); }
    | tLABEL arg_value                  { $$ = in(parser).node(AST_TYPE_FARG, $1, nullptr, $2); }
    | '*' f_norm_arg                    { $$ = in(parser).node(AST_TYPE_FARG_REST, $2); }
    ;

f_args
    : f_arg_item                        { $$ = in(parser).cell(AST_TYPE_FARGS, nullptr, $1); }
    | f_args ',' f_arg_item             { $$ = in(parser).cell(AST_TYPE_FARGS, $1, $3); }
    ;

/* ---- Literals and names */

literal
    : tSTRING                           { $$ = in(parser).at(@1, AST_TYPE_STRING, $1); }
    | tSYMBOL                           { $$ = in(parser).at(@1, AST_TYPE_SYMBOL, $1); }
    | tINTEGER                          { $$ = in(parser).at(@1, AST_TYPE_INTEGER, $1); }
    | tFLOAT                            { $$ = in(parser).at(@1, AST_TYPE_FLOAT, $1); }
    | keyword_nil                       { $$ = in(parser).at(@1, AST_TYPE_NIL); }
    | keyword_self                      { $$ = in(parser).at(@1, AST_TYPE_SELF); }
    | keyword_true                      { $$ = in(parser).at(@1, AST_TYPE_TRUE); }
    | keyword_false                     { $$ = in(parser).at(@1, AST_TYPE_FALSE); }
    ;

method_call
    : primary '.' operation '(' command_args ')'
        { $$ = in(parser).at(@3, AST_TYPE_METHOD_CALL, $3, $1, $5); }
    ;

var_ref
    : variable                          { $$ = in(parser).at(@1, AST_TYPE_VARREF, nullptr, $1); }
    ;

variable
    : tIDENTIFIER                       { $$ = in(parser).at(@1, AST_TYPE_VAR, $1); }
    | tIVAR                             { $$ = in(parser).at(@1, AST_TYPE_VAR, $1); }
    | tGVAR                             { $$ = in(parser).at(@1, AST_TYPE_VAR, $1); }
    | tCVAR                             { $$ = in(parser).at(@1, AST_TYPE_VAR, $1); }
    | tCONSTANT                         { $$ = in(parser).at(@1, AST_TYPE_VAR, $1); }
    | tDCOLON tIDENTIFIER               { $$ = in(parser).root_variable(@2, $2); }
    | tDCOLON tCONSTANT                 { $$ = in(parser).root_variable(@2, $2); }
    | primary tDCOLON tIDENTIFIER       { $$ = in(parser).at(@3, AST_TYPE_SCOPED_VAR, $3, $1); }
    | primary tDCOLON tCONSTANT         { $$ = in(parser).at(@3, AST_TYPE_SCOPED_VAR, $3, $1); }
    ;

operation
    : tIDENTIFIER
    | tCONSTANT
    | tFID
    ;

/* ---- Separators */

then
    : keyword_then
    | term keyword_then
    | term
    ;

opt_terms
    : terms
    | %empty
    ;

term
    : tEOL
    | ';'
    ;

terms
    : term
    | terms ';'
    | terms tEOL
    ;

trailer
    : %empty
    | tEOL
    | ','
    ;

opt_nl
    : %empty
    | tEOL
    ;

none
    : %empty                            { $$ = nullptr; }
    ;
