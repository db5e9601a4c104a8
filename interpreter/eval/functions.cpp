// Defining functions, methods and blocks. The body is compiled once, with the code around it; each
// evaluation of the definition only evaluates the default values and makes a Func.
#include <algorithm>

#include "engine/core/package.hpp"
#include "engine/native/border.hpp"
#include "interpreter/eval/compiler.hpp"
#include "interpreter/eval/control.hpp"
#include "interpreter/eval/routine.hpp"
#include "interpreter/syntax/tree.hpp"

namespace zav::eval {

CompiledRoutine::CompiledRoutine(const zav_ast_t* body, std::vector<Formal> formal_list) {
    // Traces show the tree itself, which therefore has to outlive its line.
    if (Compiler::traced(body)) {
        tree_pool_ = std::move(create_pool(ZavObjectsPool).value());
        body = copy_tree(body, tree_pool_.get());
    }
    Compiler compiler(code_);
    // A body without rescue, else or ensure does no more than yield nil in place of nothing.
    yields_nil_ = body && Compiler::is_plain_body(*body);
    body_ = compiler.required(yields_nil_ ? static_cast<const zav_ast_bodystmt_t*>(body->value)->statements
                                          : body);
    body_->place_last_in_function(true);
    set_formals(std::move(formal_list));
    glance_ =
        compiler.glance(yields_nil_ ? static_cast<const zav_ast_bodystmt_t*>(body->value)->statements : body,
                        formals, glances_field_, glances_at_return);
    glances = glance_;

    // A call shows in a trace as the evaluation of its bound formals, followed by that of the body.
    static constexpr zav_ast_t kBoundFormal{AST_TYPE_FARG_BOUND};
    for (size_t i = 0; i < formals.size(); ++i) body_ = compiler.after_trace(kBoundFormal, body_);
    run_ = run_of_body(body_, compiler);
}

namespace {

// Yields a new Func that is bound to nothing.
class Block final : public Node {
public:
    Block(Compiler& compiler, const zav_ast_t* formals, const zav_ast_t* body, const Location& at)
        : body_(body), at_(at) {
        if (formals && formals->type == AST_TYPE_FARG_BOUND) {
            for (const zav_ast_t* cell = formals; cell; cell = cell->child1) add_bound(compiler, *cell);
            std::ranges::reverse(formals_);
            std::ranges::reverse(defaults_);
        } else {
            for (const zav_ast_t* formal : Compiler::elements_of(formals)) add_written(compiler, *formal);
            // A trace shows all the list's cells before the first formal.
            for (const zav_ast_t* cell = formals; cell && well_formed_; cell = cell->child1)
                defaults_.front() = compiler.after_trace(*cell, defaults_.front());
        }
        if (!Compiler::traced(body))
            routine_ = Counted<Routine>(new CompiledRoutine(std::exchange(body_, nullptr), formals_));
    }

    Value evaluate(Parser& parser) override {
        if (!well_formed_)
            return raise(ZavArgumentErrorClass, "Incorrect type of function argument", {}, parser);
        // Without defaults, every Func of the block shares one script, made with the first.
        if (script_without_defaults_)
            return or_raise(make_func({.script = script_without_defaults_}), at_, parser);
        Value func = or_raise(make_func({}), at_, parser);
        if (func.is_raised()) return func;
        if (body_) routine_ = Counted<Routine>(new CompiledRoutine(body_, formals_));

        const Override defining(parser.defining_func, func.object());
        std::vector<Held> values;
        for (size_t i = 0; i < formals_.size(); ++i) {
            Value value = defaults_[i]->evaluate(parser);
            if (value.is_raised()) return value;
            values.emplace_back(formals_[i].has_default ? value.object() : nullptr);
        }
        Counted<Script> script(new Script(routine_, std::move(values)));
        if (!body_ && std::ranges::none_of(formals_, &Formal::has_default)) script_without_defaults_ = script;
        func.as<Func>()->script = std::move(script);
        return func;
    }

private:
    void add_written(Compiler& compiler, const zav_ast_t& formal) {
        const bool is_rest = formal.type == AST_TYPE_FARG_REST;
        const uint32_t kind = is_rest || formal.type == AST_TYPE_FARG ? Compiler::symbol_of(formal).kind : 0;
        if (kind != ZAV_SYMBOL_IDENTIFIER && (kind != ZAV_SYMBOL_LABEL || is_rest)) {
            well_formed_ = false;
            return;
        }
        const Formal::Role role = is_rest                    ? Formal::kRest
                                  : kind == ZAV_SYMBOL_LABEL ? Formal::kNamed
                                                             : Formal::kNormal;
        formals_.push_back({Compiler::name_of(formal), role, formal.child2 != nullptr});
        defaults_.push_back(compiler.compile(&formal));
    }

    // A formal that C code gives with its default value already an object.
    void add_bound(Compiler& compiler, const zav_ast_t& cell) {
        const auto& record = *static_cast<const zav_ast_farg_t*>(cell.value);
        formals_.push_back(formal_from(record));
        defaults_.push_back(record.default_value
                                ? compiler.given_result({AST_TYPE_OBJECT, 0, record.default_value})
                                : compiler.required(nullptr));
    }

    const zav_ast_t* body_;  // kept only for a routine that is compiled when the definition is traced
    Location at_;
    std::vector<Formal> formals_;
    std::vector<Node*> defaults_;  // one for each formal; it yields nothing where there is none
    bool well_formed_ = true;
    Counted<Routine> routine_;
    Counted<Script> script_without_defaults_;
};

// `{ |x|: ... }.closure()`. While Func's "closure" and its other lifecycle methods are the built-ins, the
// block's own Func becomes the closure: nobody else has seen it, so making a second Func and dropping the
// first would change nothing but the cost. A block with default values goes the general way, so that what
// the defaults make is still made before the closure.
class BlockClosure final : public Node {
public:
    BlockClosure(Node* block, bool has_defaults, Name name, const Location& at)
        : block_(block), has_defaults_(has_defaults), message_(name, at) {}

    Value evaluate(Parser& parser) override {
        Value func = block_->evaluate(parser);
        if (func.is_raised()) return func;
        const Found& method = message_.find(key_of(func));
        if (!runtime.shortcuts || has_defaults_ || !is_builtin_closure(method.function)) {
            return message_.send(parser, func, Arguments());
        }
        enclose(*func.as<Func>(), &parser);
        return func;
    }

private:
    Node* block_;  // the block literal, perhaps wrapped for checks and traces
    bool has_defaults_;
    Message message_;
};

// `func` makes the Func a variable of self; `method` gives it to the innermost body's target.
class NamedFunction final : public Node {
public:
    NamedFunction(Node* block, Name name, bool is_method, const Location& at)
        : block_(block), name_(name), is_method_(is_method), at_(at) {}

    Value evaluate(Parser& parser) override {
        Value func = block_->evaluate(parser);
        if (func.is_raised()) return func;
        Object* self = as_object(parser.self ? parser.self : ZavMainObject);
        return or_raise(is_method_
                            ? add_new_method(audience_of(&parser), self, name_, std::move(func), "def-method")
                            : bind_function(self, name_, std::move(func)),
                        at_, parser);
    }

private:
    Node* block_;
    Name name_;
    bool is_method_;
    Location at_;
};

}  // namespace

Node* Compiler::closure_of_block(const zav_ast_t& call) {
    const zav_ast_t& block = *call.child1;
    bool has_defaults = block.child1 && block.child1->type == AST_TYPE_FARG_BOUND;
    for (const zav_ast_t* formal : elements_of(has_defaults ? nullptr : block.child1))
        has_defaults |= formal->child2 != nullptr;
    return make<BlockClosure>(required(&block), has_defaults, name_of(call), location_of(call));
}

Node* Compiler::function(const zav_ast_t& tree) {
    const Location at = location_of(tree);
    Node* block = make<Block>(*this, tree.child1, tree.child2, at);
    if (tree.type == AST_TYPE_BLOCK) return block;
    return make<NamedFunction>(block, name_of(tree), tree.type == AST_TYPE_METHOD, at);
}

}  // namespace zav::eval

namespace zav {

Result<Value> compile_function(zav_ast_t* body, zav_ast_t* formals) {
    if (formals && formals->type != AST_TYPE_FARGS && formals->type != AST_TYPE_FARG_BOUND) {
        malfunction({}, "Invalid argument AST in function definition!");
        formals = nullptr;
    }
    eval::Code code;
    eval::Compiler compiler(code);
    Value func = eval::Block(compiler, formals, body, {}).evaluate(*runtime.parser);
    if (func.is_raised()) return carry(std::move(func));
    return func;
}

}  // namespace zav
