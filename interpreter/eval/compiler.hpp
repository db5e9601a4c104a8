// Compiles syntax trees into the evaluator's nodes. Each group of methods is defined beside its nodes.
#pragma once

#include <zav/ast.h>

#include <array>
#include <memory>

#include "interpreter/eval/lists.hpp"
#include "interpreter/eval/places.hpp"

namespace zav::eval {

// Owns the nodes of one line or one function. They are kept side by side, so freeing them never recurses.
using Code = std::vector<std::unique_ptr<Part>>;

class Compiler {
public:
    explicit Compiler(Code& code) : code_(code) {}

    // Null for null. While the parser is being debugged, the tree must outlive the nodes.
    Node* compile(const zav_ast_t* tree);

    // The same, with a node that yields nothing for null.
    Node* required(const zav_ast_t* tree);

    // While the parser is being debugged, a node that first writes the tree's trace line; else `node`.
    Node* after_trace(const zav_ast_t& tree, Node* node);

    ExpressionList list(const zav_ast_t* tree);
    Place* place(const zav_ast_t& tree);

    // For an object, exception or error node that C code has put into a tree.
    Node* given_result(const zav_ast_t& tree);

    template <typename T, typename... Parameters>
    T* make(Parameters&&... parameters) {
        auto part = std::make_unique<T>(std::forward<Parameters>(parameters)...);
        T* made = part.get();
        code_.push_back(std::move(part));
        return made;
    }

    // Calls `use` with the place as its own class if that is one of the common two.
    template <typename Use>
    Node* with_place(const zav_ast_t& tree, Use use) {
        Place* made = place(tree);
        if (tree.type != AST_TYPE_VAR || traced(&tree)) return use(made);
        switch (symbol_of(tree).kind) {
            case ZAV_SYMBOL_GVAR:
            case ZAV_SYMBOL_CVAR: return use(made);
            case ZAV_SYMBOL_IVAR: return use(static_cast<InstancePlace*>(made));
            default: return use(static_cast<LocalPlace*>(made));
        }
    }

    static const zav_ast_symbol_t& symbol_of(const zav_ast_t& tree) {
        return *static_cast<const zav_ast_symbol_t*>(tree.value);
    }
    static Name name_of(const zav_ast_t& tree) { return intern(symbol_of(tree).name); }
    // The tree's own place, or else that of the nearest enclosing tree being compiled that has one.
    Location location_of(const zav_ast_t& tree);
    static bool has_location(const zav_ast_t& tree);

    // The elements of a list of cells, in source order.
    static std::vector<const zav_ast_t*> elements_of(const zav_ast_t* cells);

    // Whether this is a body without rescue, else and ensure parts, and is not to be traced.
    static bool is_plain_body(const zav_ast_t& tree);

    // glance.cpp
    // The node that tells a routine's value at a glance (Routine::glance), or null. The statements must be
    // one expression of the formals, the receiver's variables, number literals, true, false and nil and
    // the operators that glimpses calculate, which gives a new value; or, without formals, one variable of
    // the receiver (`field`); or a `return` of these (`at_return`).
    Node* glance(const zav_ast_t* statements, const std::vector<Formal>& formals, bool& field,
                 bool& at_return);

    // The tree while the parser is being debugged, else null.
    static const zav_ast_t* traced(const zav_ast_t* tree);

private:
    Node* dispatch(const zav_ast_t& tree);

    // A tree that the grammar cannot have built: a malfunction if it is ever evaluated.
    Node* impossible(std::string message, bool as_cause = false);

    // literals.cpp
    Node* literal(const zav_ast_t& tree);

    // lists.cpp
    Node* values(const zav_ast_t& tree);
    Node* array_literal(const zav_ast_t& tree);
    Node* splat(const zav_ast_t& tree);

    // places.cpp
    Node* read(const zav_ast_t& variable);
    // glance.cpp: while a glance is compiled, a formal's value
    Node* glanced_formal(const zav_ast_t& variable);
    Place* untraced_place(const zav_ast_t& tree);

    // operators.cpp
    Node* binary(const zav_ast_t& tree);
    Node* unary(const zav_ast_t& tree);
    // `number.to_s()`, whose general road is the call.
    Node* text_of_number(Node* number, Node* call);

    // access.cpp
    Node* index(const zav_ast_t& tree);
    Node* attribute(const zav_ast_t& tree);

    // assignment.cpp
    Node* assignment(const zav_ast_t& tree);
    Node* update(const zav_ast_t& tree);

    // calls.cpp
    Node* call(const zav_ast_t& tree);
    Node* method_call(const zav_ast_t& tree);
    Node* super_call(const zav_ast_t& tree);

    // construction.cpp
    Node* construction(const zav_ast_t& tree);

    // control.cpp
    Node* statements(const zav_ast_t& tree);
    Node* conditional(const zav_ast_t& tree);
    Node* logical(const zav_ast_t& tree);
    Node* loop(const zav_ast_t& tree);
    Node* jump(const zav_ast_t& tree);

    // rescue.cpp
    Node* body(const zav_ast_t& tree);

    // functions.cpp
    Node* function(const zav_ast_t& tree);
    Node* closure_of_block(const zav_ast_t& call);

    // bodies.cpp
    Node* definition(const zav_ast_t& tree);

    Code& code_;
    unsigned depth_ = 0;
    const zav_ast_t* located_ = nullptr;  // the innermost tree with a place that is being compiled
    Name last_input_ = nullptr;
    const std::vector<Formal>* glanced_formals_ = nullptr;  // while a glance is compiled
};

// What a routine's glance (Compiler::glance) shows for the receiver and the glanced arguments: a new
// number, truth or nil, or for a `field` the variable's own object, boxed in place as reading it boxes it.
// Nothing where the glimpse cannot tell.
inline Value glance_at(Node& glance, bool field, Parser& parser, zavkl_obj_t* self) {
    const Override receiver(parser.self, self);
    const Glimpse seen = glance.glimpse(parser);
    if (!field) return seen.kind != Kind::None && seen.kind <= Kind::Float ? Value::unboxed(seen) : Value();
    // The variable is there, so reading it cannot fail.
    return seen.kind != Kind::None ? glance.evaluate(parser) : Value();
}

}  // namespace zav::eval
