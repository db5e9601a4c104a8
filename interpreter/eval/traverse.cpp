// The evaluator's C entry: compiles a tree, evaluates it and turns the value into a result node.
#include "engine/native/border.hpp"
#include "engine/objects/variable.hpp"
#include "interpreter/eval/compiler.hpp"
#include "interpreter/syntax/tree.hpp"

using namespace zav;
using namespace zav::eval;

namespace {

// A variable node yields the variable itself.
zav_ast_t* evaluate_variable(const zav_ast_t& tree, Compiler& compiler, Parser& parser, apr_pool_t* pool) {
    Value held;
    const Slot slot = compiler.place(tree)->resolve(parser, held);
    if (!slot.entry) return to_result_node(std::move(held), pool);
    expose(slot.owner);
    return zav_ast_newast(AST_TYPE_VAROBJ, variable_of(slot.owner->variables, *slot.entry), nullptr, nullptr,
                          pool);
}

zav_ast_t* chain_of(ArgumentList& arguments, apr_pool_t* pool) {
    for (Argument& argument : arguments.get()) hand_out(argument.value.object());
    return to_argument_chain(arguments.get(), pool);
}

// A value list yields an argument chain, with its labels.
zav_ast_t* evaluate_list(const zav_ast_t& tree, Compiler& compiler, Parser& parser, apr_pool_t* pool) {
    ArgumentList arguments;
    if (Value failure; !compiler.list(&tree).evaluate(parser, arguments, failure))
        return to_result_node(std::move(failure), pool);
    return chain_of(arguments, pool);
}

// An element as the target of an assignment yields its receiver, with the chain of indices as child 2.
zav_ast_t* evaluate_target(const zav_ast_t& tree, Compiler& compiler, Parser& parser, apr_pool_t* pool) {
    ArgumentList indices;
    if (Value failure; !compiler.list(tree.child2).evaluate(parser, indices, failure))
        return to_result_node(std::move(failure), pool);
    Value receiver = compiler.required(tree.child1)->evaluate(parser);
    if (receiver.is_raised()) return to_result_node(std::move(receiver), pool);
    return zav_ast_newast(AST_TYPE_OBJECT, static_cast<zavkl_obj_t*>(hand_out(receiver.object())), nullptr,
                          chain_of(indices, pool), pool);
}

// A formal list as written yields a chain of formal records whose default values are objects.
zav_ast_t* evaluate_formals(zav_ast_t& tree, Parser& parser, apr_pool_t* pool) {
    Value func = or_raise(compile_function(nullptr, &tree), {}, parser);
    if (func.is_raised()) return to_result_node(std::move(func), pool);

    if (parser.defining_func) pool = zavkl_obj_get_pool(parser.defining_func);
    const Script& script = *func.as<Func>()->script;
    zav_ast_t* chain = nullptr;
    for (size_t i = 0; const Formal& formal : script.routine->formals) {
        zavkl_obj_t* value = script.defaults[i++].get();
        chain = zav_ast_newast(AST_TYPE_FARG_BOUND,
                               zav_ast_newfarg(formal.role, formal.name->c_str(), 0, value, pool), chain,
                               nullptr, pool);
    }
    hand_out(func.object());  // it holds the default values until the next sweep
    return chain;
}

// Such a chain makes a local variable for each formal.
zav_ast_t* declare_formals(zav_ast_t& tree, Parser& parser, apr_pool_t* pool) {
    for (const zav_ast_t* cell : in_source_order(&tree)) {
        const auto& record = *static_cast<const zav_ast_farg_t*>(cell->value);
        auto* value = static_cast<zavkl_obj_t*>(record.default_value);
        if (const Error error =
                zav_obj_add_variable(parser.local_scope, record.name, value, nullptr, &parser)) {
            return to_result_node(raise(error, {}, parser.func_name), pool);
        }
    }
    return nullptr;
}

zav_ast_t* evaluate(zav_ast_t& tree, Parser& parser, apr_pool_t* pool) {
    Code code;
    Compiler compiler(code);
    switch (tree.type) {
        case AST_TYPE_OBJECT:
        case AST_TYPE_ERROR:
        case AST_TYPE_EXCEPTION: return &tree;
        case AST_TYPE_VAR:
        case AST_TYPE_SCOPED_VAR: return evaluate_variable(tree, compiler, parser, pool);
        case AST_TYPE_VALUES: return evaluate_list(tree, compiler, parser, pool);
        case AST_TYPE_AREF_LHS: return evaluate_target(tree, compiler, parser, pool);
        case AST_TYPE_SELF:
            return zav_ast_newlocast(AST_TYPE_OBJECT, parser.self, tree.input_name, tree.line,
                                     tree.first_column, tree.last_column, nullptr, nullptr, pool);
        case AST_TYPE_FARGS: return evaluate_formals(tree, parser, pool);
        case AST_TYPE_FARG_BOUND: return declare_formals(tree, parser, pool);
        default: return to_result_node(compiler.compile(&tree)->evaluate(parser), pool);
    }
}

}  // namespace

zav_ast_t* zav_ast_traverse(zav_ast_t* node, void*, int mode, zav_parser_t* parser, apr_pool_t* pool) {
    if (!node) return nullptr;
    const ParserScope scope(parser);
    if (mode == ZAV_TRAVERSE_COPY) return copy_tree(node, pool);
    if (mode != ZAV_TRAVERSE_EVALUATE || !runtime.parser) return nullptr;

    // A parser that has not begun its first line has no scope yet.
    Parser& context = *runtime.parser;
    const Override local_scope(context.local_scope,
                               context.local_scope ? context.local_scope : ZavMainObject);
    return evaluate(*node, context, pool);
}
