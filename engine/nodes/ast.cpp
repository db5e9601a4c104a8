// Making nodes and their records, and walking along chains of them.
#include <apr_strings.h>
#include <zav/ast.h>
#include <zav/datatype.h>
#include <zav/object.h>

#include <cstring>
#include <zavxx/owners.hpp>

using namespace zav;

namespace {

using Link = zav_ast_t* zav_ast_t::*;

void walk(zav_ast_t* node, Link link, zav_ast_walk_fn visit, void* data) {
    // The link is read after the visit, so the callback must leave the node readable, and changing
    // its link changes the path.
    for (; node; node = node->*link) visit(node, data);
}

Error walk_to_error(zav_ast_t* node, Link link, zav_ast_walk_err_fn visit, void* data) {
    // The first error ends the walk and is returned; the nodes behind it are not visited.
    for (; node; node = node->*link) ZAV_TRY(visit(node, data));
    return {};
}

template <typename Record>
Record* in_pool(const Record& record, apr_pool_t* pool) {
    // The copy is shallow: pointers in the record must live at least as long as the pool, which is
    // why the callers below duplicate their names into it.
    return &(*pool_new<Record>(pool) = record);
}

zavkl_obj_t* value_if(const zav_ast_t* node, uint32_t type) {
    // The type says what the untyped value pointer refers to, so it is checked before the cast.
    return node && node->type == type ? static_cast<zavkl_obj_t*>(node->value) : nullptr;
}

}  // namespace

zav_ast_t* zav_ast_newast(uint32_t type, void* value, zav_ast_t* child1, zav_ast_t* child2,
                          apr_pool_t* pool) {
    // Only the fields that zav_ast_set writes are filled in here; flags, parent and location stay
    // as pool_new leaves them.
    return zav_ast_set(pool_new<zav_ast_t>(pool), type, value, child1, child2);
}

zav_ast_t* zav_ast_newlocast(uint32_t type, void* value, const char* input_name, uint32_t line,
                             int32_t first_column, int32_t last_column, zav_ast_t* child1, zav_ast_t* child2,
                             apr_pool_t* pool) {
    zav_ast_t* node = zav_ast_newast(type, value, child1, child2, pool);
    // The name is copied, so the caller's buffer may go away; `value` is stored as a bare pointer.
    node->input_name = apr_pstrdup(pool, input_name);
    node->line = line;
    node->first_column = first_column;
    node->last_column = last_column;
    return node;
}

zav_ast_t* zav_ast_set(zav_ast_t* node, uint32_t type, void* value, zav_ast_t* child1, zav_ast_t* child2) {
    node->type = type;
    node->value = value;
    node->child1 = child1;
    node->child2 = child2;
    // These back links are what source-order iteration and the parent walks follow. A node has one
    // parent, so putting it under a second node redirects the link, and the parents of replaced
    // children are not reset.
    if (child1) child1->parent = node;
    if (child2) child2->parent = node;
    return node;
}

// The name hangs in child2 as a symbol node, and the flag tells readers to look for it there.
// `next` becomes child1, so for a call it is the chain of the arguments before this one.
zav_ast_t* zav_ast_newnarg(uint32_t type, const char* name, void* value, zav_ast_t* next, apr_pool_t* pool) {
    zav_ast_t* label = zav_ast_newast(AST_TYPE_NARG, zav_ast_symbol(name, 0, pool), nullptr, nullptr, pool);
    zav_ast_t* element = zav_ast_newast(type, value, next, label, pool);
    element->flags = ZAV_AST_FLAG_NAMED;
    return element;
}

zav_ast_farg_t* zav_ast_newfarg(uint32_t kind, const char* name, uint32_t mark, void* default_value,
                                apr_pool_t* pool) {
    // The name must not be null. The length leaves out the terminating zero, and the default value
    // is kept by pointer.
    const auto length = static_cast<uint32_t>(std::strlen(name));
    return in_pool(zav_ast_farg_t{kind, apr_pstrdup(pool, name), length, mark, default_value}, pool);
}

zav_ast_symbol_t* zav_ast_symbol(const char* name, uint32_t kind, apr_pool_t* pool) {
    return in_pool(zav_ast_symbol_t{apr_pstrdup(pool, name), kind}, pool);
}

zav_ast_symbol_t* zav_ast_symboln(const char* text, size_t length, uint32_t kind, apr_pool_t* pool) {
    // For text that is part of a longer buffer: "foo+1" with length 3 gives "foo", with a
    // terminating zero added by APR.
    return in_pool(zav_ast_symbol_t{apr_pstrmemdup(pool, text, length), kind}, pool);
}

zav_ast_t* zav_ast_symbflag(zav_ast_t* node, uint32_t flags) {
    // The node's type is not checked, so the value must be a symbol record. The flags are
    // replaced, not added to.
    if (node && node->value) static_cast<zav_ast_symbol_t*>(node->value)->flags = flags;
    return node;
}

zav_ast_rescue_t* zav_ast_rescue(zav_ast_t* classes, zav_ast_t* variable, zav_ast_t* body, apr_pool_t* pool) {
    // The nodes are only stored in the record. Their parent links are not set here, unlike for
    // children given to zav_ast_set; the same holds for zav_ast_bodystmt.
    return in_pool(zav_ast_rescue_t{classes, variable, body}, pool);
}

zav_ast_bodystmt_t* zav_ast_bodystmt(zav_ast_t* statements, zav_ast_t* rescue, zav_ast_t* else_part,
                                     zav_ast_t* ensure_part, apr_pool_t* pool) {
    return in_pool(zav_ast_bodystmt_t{statements, rescue, else_part, ensure_part}, pool);
}

int zav_ast_isvar(const zav_ast_t* node) {
    const zavkl_obj_t* variable = value_if(node, AST_TYPE_VAROBJ);
    return variable && zav_cnt_if_variable(variable);
}

int zav_ast_isexc(const zav_ast_t* node) {
    zavkl_obj_t* object = value_if(node, AST_TYPE_OBJECT);
    // The pointer is confirmed to be an object before its data is asked for. A node of type
    // AST_TYPE_EXCEPTION does not count, as value_if accepts only AST_TYPE_OBJECT here.
    return object && zav_cnt_if_object(object) && zav_obj_get_data(object, ZAV_DTYPE_EXCEPTION);
}

int zav_ast_llist_count(const zav_ast_t* chain) {
    int count = 0;
    // Follows child1 alone, so the name labels in child2 are not counted; a null chain gives 0.
    for (; chain; chain = chain->child1) ++count;
    return count;
}

zav_ast_t* zav_ast_llist_last(zav_ast_t* chain) {
    while (chain && chain->child1) chain = chain->child1;
    return chain;
}

void zav_ast_llist_walk(zav_ast_t* chain, zav_ast_walk_fn visit, void* data) {
    // Visits an argument chain from its head, which means from the last argument to the first.
    walk(chain, &zav_ast_t::child1, visit, data);
}

zavkl_error_t* zav_ast_llist_walk_err_first(zav_ast_t* chain, zav_ast_walk_err_fn visit, void* data) {
    return walk_to_error(chain, &zav_ast_t::child1, visit, data);
}

void zav_ast_pwalk(zav_ast_t* node, zav_ast_walk_fn visit, void* data) {
    // The walk begins with the node itself and goes up until a node has no parent.
    walk(node, &zav_ast_t::parent, visit, data);
}

zavkl_error_t* zav_ast_pwalk_err_first(zav_ast_t* node, zav_ast_walk_err_fn visit, void* data) {
    return walk_to_error(node, &zav_ast_t::parent, visit, data);
}

const char* op_to_ms(int type) {
    // clang-format off
    switch (type) {
        // A compound assignment shares the method of its plain operator, so a += b looks up "+"
        // just as a + b does.
        case AST_TYPE_PLUS:   case AST_TYPE_PLUS_ASGN:   return "+";
        case AST_TYPE_MINUS:  case AST_TYPE_MINUS_ASGN:  return "-";
        case AST_TYPE_MULT:   case AST_TYPE_MULT_ASGN:   return "*";
        case AST_TYPE_DIV:    case AST_TYPE_DIV_ASGN:    return "/";
        case AST_TYPE_REM:    case AST_TYPE_REM_ASGN:    return "%";
        case AST_TYPE_BAND:   case AST_TYPE_BAND_ASGN:   return "&";
        case AST_TYPE_BOR:    case AST_TYPE_BOR_ASGN:    return "|";
        case AST_TYPE_BXOR:   case AST_TYPE_BXOR_ASGN:   return "^";
        case AST_TYPE_LSHIFT: case AST_TYPE_LSHIFT_ASGN: return "<<";
        case AST_TYPE_RSHIFT: case AST_TYPE_RSHIFT_ASGN: return ">>";
        case AST_TYPE_LT:       return "<";
        case AST_TYPE_GT:       return ">";
        // The "@" keeps unary operators apart from binary ones of the same sign: "-@" negates and
        // "-" subtracts.
        case AST_TYPE_BNOT:     return "~@";
        case AST_TYPE_UMINUS:   return "-@";
        case AST_TYPE_UPLUS:    return "+@";
        case AST_TYPE_POW:      return "**";
        case AST_TYPE_CMP:      return "<=>";
        case AST_TYPE_CMP_GTOE: return ">=";
        case AST_TYPE_CMP_LTOE: return "<=";
        case AST_TYPE_CMP_EQ:   return "==";
        case AST_TYPE_CMP_NEQ:  return "!=";
        case AST_TYPE_AREF:     return "[]";
        case AST_TYPE_SPLAT:    return "*@";
        // Other types give a real string and not null, so the result can be printed without a
        // check.
        default:                return "unknown";
    }
    // clang-format on
}
