// The deep copy of a tree. It works from a list of pending subtrees, because a long statement list or sum
// is as deep as it is long.
#include "interpreter/syntax/tree.hpp"

#include <zav/config.h>
#include <zav/session.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>
#include <zavxx/owners.hpp>

namespace zav {
namespace {

// What a node's value points to.
enum class Holds { Nothing, Object, Symbol, Subtree, Formal, Rescue, Body };

struct Shape {
    Holds holds;
    bool has_child1 = true;
    bool has_child2 = true;
};

// Nothing for a type that has no place in a tree.
std::optional<Shape> shape_of(uint32_t type) {
    // clang-format off
    switch (type) {
        case AST_TYPE_OBJECT: case AST_TYPE_EXCEPTION: case AST_TYPE_VALUES:
            return Shape{Holds::Object};
        case AST_TYPE_FUNC: case AST_TYPE_METHOD: case AST_TYPE_VAR: case AST_TYPE_FARG: case AST_TYPE_NARG:
        case AST_TYPE_FARG_REST: case AST_TYPE_ATTR_LHS: case AST_TYPE_ATTR: case AST_TYPE_SCOPED_VAR:
        case AST_TYPE_CPATH: case AST_TYPE_METHOD_CALL:
            return Shape{Holds::Symbol};
        case AST_TYPE_STRING: case AST_TYPE_INTEGER: case AST_TYPE_FLOAT: case AST_TYPE_SYMBOL:
            return Shape{Holds::Symbol, false, false};
        case AST_TYPE_WHILE: case AST_TYPE_IF: case AST_TYPE_COND: case AST_TYPE_CLASS: case AST_TYPE_PACKAGE:
        case AST_TYPE_OBJBLOCK:
            return Shape{Holds::Subtree};
        case AST_TYPE_FARG_BOUND:
            return Shape{Holds::Formal};
        case AST_TYPE_RESCUE:
            return Shape{Holds::Rescue, true, false};
        case AST_TYPE_BODY:
            return Shape{Holds::Body, false, false};
        case AST_TYPE_BNOT: case AST_TYPE_UMINUS: case AST_TYPE_UPLUS: case AST_TYPE_SPLAT: case AST_TYPE_NOT:
            return Shape{Holds::Nothing, false, true};
        case AST_TYPE_NIL: case AST_TYPE_SELF: case AST_TYPE_TRUE: case AST_TYPE_FALSE:
            return Shape{Holds::Nothing, false, false};
        case AST_TYPE_REM: case AST_TYPE_BAND: case AST_TYPE_MULT: case AST_TYPE_PLUS: case AST_TYPE_MINUS:
        case AST_TYPE_DIV: case AST_TYPE_LT: case AST_TYPE_GT: case AST_TYPE_BXOR: case AST_TYPE_BOR:
        case AST_TYPE_POW: case AST_TYPE_LSHIFT: case AST_TYPE_RSHIFT:
        case AST_TYPE_CMP ... AST_TYPE_CMP_NEQ: case AST_TYPE_OR: case AST_TYPE_AND:
        case AST_TYPE_ASGN: case AST_TYPE_PLUS_ASGN ... AST_TYPE_RSHIFT_ASGN: case AST_TYPE_MLHS:
        case AST_TYPE_STMTS: case AST_TYPE_FARGS: case AST_TYPE_ARRAY: case AST_TYPE_VARREF:
        case AST_TYPE_ROOT_SCOPE: case AST_TYPE_AREF: case AST_TYPE_AREF_LHS: case AST_TYPE_CALL:
        case AST_TYPE_SUPER: case AST_TYPE_BLOCK: case AST_TYPE_SUPERCLASS: case AST_TYPE_IF_MOD:
        case AST_TYPE_RETURN: case AST_TYPE_BREAK:
            return Shape{Holds::Nothing};
        default:
            return std::nullopt;
    }
    // clang-format on
}

class Copier {
public:
    explicit Copier(apr_pool_t* pool) : pool_(pool) {}

    zav_ast_t* copy(const zav_ast_t* root) {
        zav_ast_t* result = nullptr;
        schedule(root, &result);
        while (!pending_.empty()) {
            const Pending next = pending_.back();
            pending_.pop_back();
            const size_t waiting = pending_.size();
            zav_ast_t* node = copy_node(*next.source);
            if (!node) continue;
            // Turned round, the node's parts are taken in the order they were scheduled.
            std::reverse(pending_.begin() + waiting, pending_.end());
            node->parent = next.parent;
            if (next.link) *next.link = node;
            if (next.holder) next.holder->value = node;
        }
        return result;
    }

private:
    // A subtree whose copy goes into `link`, or becomes the value of `holder`.
    struct Pending {
        const zav_ast_t* source;
        zav_ast_t** link;
        zav_ast_t* parent;
        zav_ast_t* holder;
    };

    void schedule(const zav_ast_t* source, zav_ast_t** link, zav_ast_t* parent = nullptr) {
        if (source) pending_.push_back({source, link, parent});
    }

    zav_ast_t* copy_node(const zav_ast_t& source) {
        if (ZavDebugParser) trace_node(source, ZAV_TRAVERSE_COPY);
        if (ZavDebugParser && source.type == AST_TYPE_BODY) trace_body(source);
        if (source.type == AST_TYPE_ERROR) malfunction({}, "Cannot copy AST 'E'-node.");
        const std::optional<Shape> shape = shape_of(source.type);
        if (!shape) return nullptr;

        zav_ast_t* node = zav_ast_newlocast(source.type, nullptr, source.input_name, source.line,
                                            source.first_column, source.last_column, nullptr, nullptr, pool_);
        node->flags = source.flags;
        if (source.value) node->value = copy_value(shape->holds, source.value, node);
        if (shape->has_child1) schedule(source.child1, &node->child1, node);
        if (shape->has_child2) schedule(source.child2, &node->child2, node);
        return node;
    }

    void* copy_value(Holds holds, void* value, zav_ast_t* holder) {
        switch (holds) {
            case Holds::Nothing: break;
            case Holds::Object: return value;
            case Holds::Symbol: return copy_record(*static_cast<zav_ast_symbol_t*>(value));
            case Holds::Formal: return copy_record(*static_cast<zav_ast_farg_t*>(value));
            case Holds::Rescue: return copy_record(*static_cast<zav_ast_rescue_t*>(value));
            case Holds::Body: return copy_record(*static_cast<zav_ast_bodystmt_t*>(value));
            case Holds::Subtree:
                pending_.push_back({.source = static_cast<zav_ast_t*>(value), .holder = holder});
        }
        return nullptr;
    }

    void* copy_record(const zav_ast_symbol_t& source) {
        zav_ast_symbol_t* symbol = zav_ast_symbol(source.name, source.kind, pool_);
        symbol->flags = source.flags;
        return symbol;
    }

    void* copy_record(const zav_ast_farg_t& source) {
        return zav_ast_newfarg(source.kind, source.name, source.mark, source.default_value, pool_);
    }

    void* copy_record(const zav_ast_rescue_t& source) {
        auto* clause = pool_new<zav_ast_rescue_t>(pool_);
        schedule(source.body, &clause->body);
        schedule(source.classes, &clause->classes);
        schedule(source.variable, &clause->variable);
        return clause;
    }

    void* copy_record(const zav_ast_bodystmt_t& source) {
        auto* body = pool_new<zav_ast_bodystmt_t>(pool_);
        schedule(source.statements, &body->statements);
        schedule(source.rescue, &body->rescue);
        schedule(source.else_part, &body->else_part);
        schedule(source.ensure_part, &body->ensure_part);
        return body;
    }

    apr_pool_t* pool_;
    std::vector<Pending> pending_;
};

}  // namespace

zav_ast_t* copy_tree(const zav_ast_t* root, apr_pool_t* pool) {
    return Copier(pool).copy(root);
}

void trace_body(const zav_ast_t& body) {
    zav_ses_flush(nullptr);
    const auto draw = [](const char* heading, const zav_ast_t* part) {
        if (!part) return;
        std::fputs(heading, stderr);
        zav_ast_print_ascii_tree(part);
    };
    const auto& parts = *static_cast<const zav_ast_bodystmt_t*>(body.value);
    draw("B-AST, Compstmt:\n", parts.statements);
    draw("B-AST, Rescue:\n", parts.rescue);
    draw("B-AST, Else:\n", parts.else_part);
    draw("B-AST, Ensure:\n", parts.ensure_part);
}

void trace_node(const zav_ast_t& node, int mode) {
    zav_ses_flush(nullptr);
    std::fprintf(stderr, "AST-%c (%d) [inp=%s line=%d pos=%d-%d] Flag=%d\n", printable_or_mark(node.type),
                 node.type, node.input_name ? node.input_name : "undefined", node.line, node.first_column,
                 node.last_column, mode);
}

}  // namespace zav
