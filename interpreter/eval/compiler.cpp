// Which node each type of syntax-tree node becomes, and the nodes that wrap others for checks and traces.
#include "interpreter/eval/compiler.hpp"

#include <zav/config.h>

#include <algorithm>

#include "interpreter/eval/control.hpp"
#include "interpreter/syntax/tree.hpp"

namespace zav::eval {
namespace {

// Between two guards evaluation goes this many levels down, which the stack's reserve easily holds.
constexpr unsigned kLevelsPerGuard = 32;

// The shape lets other code recognise this node without evaluating it. required() puts one where
// the tree has no child, so its callers need no null test.
class Nothing final : public Node {
public:
    Nothing() { shape = Shape::Nothing; }

    Value evaluate(Parser&) override { return {}; }
};

// Without a node inside, it stands where the tree was too deep even to compile.
class StackGuard final : public Node {
public:
    // The wrapper does not take over the shape of the node inside. Code that sees Shape::Local
    // casts the node to Read<LocalPlace>, which a wrapper is not.
    StackGuard(Node* node, const Location& at) : node_(node), at_(at) {}

    Value evaluate(Parser& parser) override {
        // The function name is read when the guard is evaluated, so the error names the function
        // running then. A guard without a node raises however much stack is left.
        return !node_ || stack_exhausted() ? raise(too_deep(), at_, parser.func_name)
                                           : node_->evaluate(parser);
    }

private:
    Node* node_;
    Location at_;
};

class Traced final : public Node {
public:
    Traced(Node* node, const zav_ast_t& tree) : node_(node), tree_(tree) {}

    Value evaluate(Parser& parser) override {
        // Written before the node runs, so a tree's line comes ahead of those its children write
        // during evaluation.
        trace_node(tree_, ZAV_TRAVERSE_EVALUATE);
        return node_->evaluate(parser);
    }

private:
    Node* node_;
    const zav_ast_t& tree_;
};

// Sweeps as if a loop had run before and after the node.
class Sweeping final : public Node {
public:
    explicit Sweeping(Node* node) : node_(node) {}

    Value evaluate(Parser& parser) override {
        emit_loop_signal(parser);
        // Failures come back as values, so the second signal is emitted after a raised result too.
        Value result = node_->evaluate(parser);
        emit_loop_signal(parser);
        return result;
    }

private:
    Node* node_;
};

// Compiling such a tree succeeds; the malfunction waits until the node is evaluated, so a branch
// that is not reached does no harm.
class Impossible final : public Node {
public:
    Impossible(std::string message, bool as_cause) : message_(std::move(message)), as_cause_(as_cause) {}

    Value evaluate(Parser&) override {
        if (as_cause_) {
            malfunction(fail(0, message_.c_str()));
        } else {
            malfunction({}, message_.c_str());
        }
        return {};
    }

private:
    std::string message_;
    bool as_cause_;
};

}  // namespace

Node* Compiler::compile(const zav_ast_t* tree) {
    if (!tree) return nullptr;
    // The descent ends here: nothing below this tree is compiled, and the error is raised only if
    // evaluation gets to this node.
    if (stack_exhausted()) return make<StackGuard>(nullptr, location_of(*tree));

    const Override deeper(depth_, depth_ + 1);
    // A tree without a place leaves the outer one in force for its children.
    const Override nearest(located_, has_location(*tree) ? tree : located_);
    Node* node = dispatch(*tree);
    // The depth already counts this tree: the outermost has depth 1, so the first guard is at
    // depth 32 and the next at 64.
    if (depth_ % kLevelsPerGuard == 0) node = make<StackGuard>(node, location_of(*tree));
    // The trace goes around the guard, so the tree's line is written even when the guard then
    // raises.
    node = after_trace(*tree, node);
    if (kSweepEverywhere) node = make<Sweeping>(node);
    return node;
}

Node* Compiler::required(const zav_ast_t* tree) {
    return tree ? compile(tree) : make<Nothing>();
}

Node* Compiler::after_trace(const zav_ast_t& tree, Node* node) {
    return traced(&tree) ? make<Traced>(node, tree) : node;
}

Node* Compiler::dispatch(const zav_ast_t& tree) {
    switch (tree.type) {
        case AST_TYPE_INTEGER:
        case AST_TYPE_FLOAT:
        case AST_TYPE_STRING:
        case AST_TYPE_SYMBOL:
        case AST_TYPE_NIL:
        case AST_TYPE_TRUE:
        case AST_TYPE_FALSE:
        case AST_TYPE_SELF:
        case AST_TYPE_ROOT_SCOPE: return literal(tree);
        case AST_TYPE_OBJECT:
        case AST_TYPE_EXCEPTION:
        case AST_TYPE_ERROR: return given_result(tree);
        case AST_TYPE_VALUES: return values(tree);
        case AST_TYPE_ARRAY: return array_literal(tree);
        // The variable is read directly, not through compile(), so it adds no level and no guard
        // or trace of its own.
        case AST_TYPE_VARREF: return read(*tree.child1);
        case AST_TYPE_VAR:
        case AST_TYPE_SCOPED_VAR: return read(tree);

        case AST_TYPE_PLUS:
        case AST_TYPE_MINUS:
        case AST_TYPE_MULT:
        case AST_TYPE_DIV:
        case AST_TYPE_REM:
        case AST_TYPE_POW:
        case AST_TYPE_BAND:
        case AST_TYPE_BOR:
        case AST_TYPE_BXOR:
        case AST_TYPE_LSHIFT:
        case AST_TYPE_RSHIFT:
        case AST_TYPE_LT:
        case AST_TYPE_GT:
        // The range follows the order of the enumeration: a type inserted between its ends would
        // be compiled as a binary operator too.
        case AST_TYPE_CMP ... AST_TYPE_CMP_NEQ: return binary(tree);
        case AST_TYPE_UMINUS:
        case AST_TYPE_BNOT: return unary(tree);
        case AST_TYPE_SPLAT: return splat(tree);
        case AST_TYPE_AREF: return index(tree);
        case AST_TYPE_ATTR: return attribute(tree);
        case AST_TYPE_ASGN: return assignment(tree);
        case AST_TYPE_PLUS_ASGN ... AST_TYPE_RSHIFT_ASGN: return update(tree);

        case AST_TYPE_CALL: return call(tree);
        case AST_TYPE_METHOD_CALL:
            // Only the name decides here. Whether "new" is the built-in one is found out by the
            // construction node at evaluation.
            return name_of(tree)->text == "new" ? construction(tree) : method_call(tree);
        case AST_TYPE_SUPER: return super_call(tree);

        case AST_TYPE_STMTS: return statements(tree);
        case AST_TYPE_IF:
        case AST_TYPE_IF_MOD:
        case AST_TYPE_COND: return conditional(tree);
        case AST_TYPE_NOT:
        case AST_TYPE_AND:
        case AST_TYPE_OR: return logical(tree);
        case AST_TYPE_WHILE: return loop(tree);
        case AST_TYPE_RETURN:
        case AST_TYPE_BREAK: return jump(tree);
        case AST_TYPE_BODY: return body(tree);

        case AST_TYPE_FUNC:
        case AST_TYPE_METHOD:
        case AST_TYPE_BLOCK: return function(tree);
        case AST_TYPE_CLASS:
        case AST_TYPE_PACKAGE:
        case AST_TYPE_OBJBLOCK: return definition(tree);

        // These yield what one of their children yields.
        case AST_TYPE_UPLUS:
        case AST_TYPE_NARG:
        case AST_TYPE_FARG:
        // A missing child must become a node that yields nothing: a null wrapped in a StackGuard
        // would be taken for a tree too deep to compile.
        case AST_TYPE_FARG_REST: return required(tree.child2);
        case AST_TYPE_SUPERCLASS:
        case AST_TYPE_CPATH:
        case AST_TYPE_ATTR_LHS:
        case AST_TYPE_AREF_LHS: return required(tree.child1);

        case AST_TYPE_MLHS: return impossible("Implement AST_TYPE_MLHS.");
        default: {
            char message[64];
            std::snprintf(message, sizeof message, "Eval: invalid AST node (type=%d).",
                          static_cast<int>(tree.type));
            return impossible(message, true);
        }
    }
}

Node* Compiler::impossible(std::string message, bool as_cause) {
    return make<Impossible>(std::move(message), as_cause);
}

bool Compiler::has_location(const zav_ast_t& tree) {
    return tree.input_name || tree.line != 0;
}

// The grammar gives some nodes no place (a splat, a return, a block); what they raise is then told at the
// place of the nearest node around them that has one.
Location Compiler::location_of(const zav_ast_t& given) {
    const zav_ast_t& tree = has_location(given) || !located_ ? given : *located_;
    // The last name is kept, so consecutive trees of one input intern it once. The texts are
    // compared, so equal names at different addresses match.
    if (tree.input_name && !(last_input_ && last_input_->text == tree.input_name)) {
        last_input_ = intern(tree.input_name);
    }
    // A tree without an input name gets null here, not the input remembered from an earlier tree.
    return {tree.input_name ? last_input_ : nullptr, tree.line, tree.first_column, tree.last_column};
}

std::vector<const zav_ast_t*> Compiler::elements_of(const zav_ast_t* cells) {
    std::vector<const zav_ast_t*> elements;
    // The outermost cell holds the last element and child1 leads to the earlier ones: for 1, 2, 3
    // this collects 3, 2, 1, which is then reversed. Null gives an empty list.
    for (; cells; cells = cells->child1) elements.push_back(cells->child2);
    std::ranges::reverse(elements);
    return elements;
}

const zav_ast_t* Compiler::traced(const zav_ast_t* tree) {
    // Read while compiling: switching the flag later neither adds trace nodes to finished code nor
    // removes them.
    return ZavDebugParser ? tree : nullptr;
}

}  // namespace zav::eval
