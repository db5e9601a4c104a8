// Telling the value of a call at a glance, without making it.
//
// A routine whose statements are one calculation on its formals and its receiver's variables, say
// `@first + @second`, `(hash * 31 + value) % 1000003` or `a % 10 < b % 10 or a > b`, gives for any arguments
// that can be glimpsed what a glimpse of that expression shows, with the arguments' glimpses for the formals
// and the receiver as `self`. No scope is made and nothing else of the parser changes, which nobody can see
// while a glimpse runs: it calls nothing and makes nothing. The expression is compiled a second time for
// this, each formal read becoming the argument's glimpse. Where the glimpse cannot tell (an operand that is
// no number, a variable missing, an overflow), the caller makes the call after all.
#include <algorithm>

#include "interpreter/eval/compiler.hpp"

namespace zav::eval {
namespace {

const zav_ast_t* variable_read(const zav_ast_t& tree) {
    const zav_ast_t* variable = tree.type == AST_TYPE_VARREF ? tree.child1 : nullptr;
    return variable && variable->type == AST_TYPE_VAR ? variable : nullptr;
}

bool is_field(const zav_ast_t& tree) {
    const zav_ast_t* variable = variable_read(tree);
    return variable && Compiler::symbol_of(*variable).kind == ZAV_SYMBOL_IVAR;
}

bool is_formal(const zav_ast_t& tree, const std::vector<Formal>& formals) {
    const zav_ast_t* variable = variable_read(tree);
    if (!variable || Compiler::symbol_of(*variable).kind != ZAV_SYMBOL_IDENTIFIER) return false;
    return std::ranges::find(formals, Compiler::name_of(*variable), &Formal::name) != formals.end();
}

// `and`, `or` and `not`, which answer a new truth whatever their operands are.
bool is_logical(const zav_ast_t& tree) {
    return tree.type == AST_TYPE_AND || tree.type == AST_TYPE_OR || tree.type == AST_TYPE_NOT;
}

// Made of the formals, the receiver's variables, number literals, true, false and nil, through operators
// that a glimpse calculates.
bool is_calculation(const zav_ast_t* tree, const std::vector<Formal>& formals) {
    if (!tree || Compiler::traced(tree)) return false;
    switch (tree->type) {
        case AST_TYPE_INTEGER:
        case AST_TYPE_FLOAT:
        case AST_TYPE_TRUE:
        case AST_TYPE_FALSE:
        case AST_TYPE_NIL: return true;
        case AST_TYPE_VARREF: return is_field(*tree) || is_formal(*tree, formals);
        case AST_TYPE_UMINUS:
        case AST_TYPE_NOT: return is_calculation(tree->child2, formals);
        case AST_TYPE_COND:
            return is_calculation(static_cast<const zav_ast_t*>(tree->value), formals) &&
                   is_calculation(tree->child1, formals) && is_calculation(tree->child2, formals);
        case AST_TYPE_PLUS:
        case AST_TYPE_MINUS:
        case AST_TYPE_MULT:
        case AST_TYPE_DIV:
        case AST_TYPE_REM:
        case AST_TYPE_LT:
        case AST_TYPE_GT:
        case AST_TYPE_CMP ... AST_TYPE_CMP_NEQ:
        case AST_TYPE_AND:
        case AST_TYPE_OR:
            return is_calculation(tree->child1, formals) && is_calculation(tree->child2, formals);
        default: return false;
    }
}

}  // namespace

Node* Compiler::glance(const zav_ast_t* statements, const std::vector<Formal>& formals, bool& field,
                       bool& at_return) {
    if (!statements || statements->type != AST_TYPE_STMTS || statements->child1 || traced(statements))
        return nullptr;
    if (formals.size() > glanced_arguments.size() ||
        !std::ranges::all_of(formals, [](const Formal& formal) { return formal.role == Formal::kNormal; }))
        return nullptr;
    const zav_ast_t* expression = statements->child2;
    // `return x * x` gives what `x * x` as the last statement gives, but for a closure.
    at_return = expression && expression->type == AST_TYPE_RETURN && !traced(expression);
    if (at_return) expression = expression->child1;
    if (!expression || traced(expression)) return nullptr;
    field = formals.empty() && is_field(*expression);
    // A formal alone would be the argument's own object, which a glimpse does not give.
    if (!field && (expression->type == AST_TYPE_VARREF || !is_calculation(expression, formals)))
        return nullptr;
    const Override glanced(glanced_formals_, &formals);
    Node* node = compile(expression);
    return field || node->makes_numbers || is_logical(*expression) ? node : nullptr;
}

Node* Compiler::glanced_formal(const zav_ast_t& variable) {
    if (variable.type != AST_TYPE_VAR || symbol_of(variable).kind != ZAV_SYMBOL_IDENTIFIER) return nullptr;
    const auto found = std::ranges::find(*glanced_formals_, name_of(variable), &Formal::name);
    return found != glanced_formals_->end() ? make<GlancedFormal>(found - glanced_formals_->begin())
                                            : nullptr;
}

}  // namespace zav::eval
