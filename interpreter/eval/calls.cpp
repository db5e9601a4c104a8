// Calls of functions, of methods and of the superclass's method.
#include "interpreter/eval/compiler.hpp"

namespace zav::eval {
namespace {

class FunctionCall final : public Node {
public:
    FunctionCall(Node* callee, Name name, ExpressionList arguments, const Location& at)
        : callee_(callee), name_(name), arguments_(std::move(arguments)), at_(at) {}

    Value evaluate(Parser& parser) override {
        Value result;
        Value callee = callee_->evaluate(parser);
        if (callee.is_raised()) [[unlikely]] {
            result = std::move(callee);
        } else if (name_) [[likely]] {
            call(parser, callee.object(), name_->c_str(), result);
        } else {
            call(parser, callee.object(), AddressName(callee.object()).text, result);
        }
        return result;
    }

private:
    [[gnu::always_inline]] void call(Parser& parser, Object* func, const char* name, Value& result) {
        ArgumentList arguments;
        if (!arguments_.evaluate(parser, arguments, result)) return;
        Value self = Value::of(parser.self ? parser.self : ZavNilObject);
        const Error error = run_function({func, data_of<Func>(func)}, name, self, arguments.get(), result);
        if (error || result.is_raised()) [[unlikely]] {
            fail_with(error, parser, name, result);
        }
    }

    void fail_with(Error error, Parser& parser, const char* name, Value& result) {
        if (result.flow() & Value::kUnlocated) {
            set_location(result.object(), at_, name);
            result.set_flow(Value::kRaise);
        }
        leave_call(error, result, at_, name, parser);
    }

    Node* callee_;
    Name name_;  // null when the callee is not a variable
    ExpressionList arguments_;
    Location at_;
};

class MethodCall final : public Node {
public:
    MethodCall(Node* receiver, Name name, ExpressionList arguments, const Location& at)
        : receiver_(receiver), arguments_(std::move(arguments)), message_(name, at) {}

    Value evaluate(Parser& parser) override {
        Value receiver = receiver_->evaluate(parser);
        if (receiver.is_raised()) return receiver;
        receiver.make_single();
        ArgumentList arguments;
        if (Value failure; !arguments_.evaluate(parser, arguments, failure)) return failure;
        return message_.send(parser, receiver, arguments.get());
    }

private:
    Node* receiver_;
    ExpressionList arguments_;
    Message message_;
};

class SuperCall final : public Node {
public:
    SuperCall(ExpressionList arguments, const Location& at) : arguments_(std::move(arguments)), at_(at) {}

    Value evaluate(Parser& parser) override {
        ArgumentList arguments;
        if (Value failure; !arguments_.evaluate(parser, arguments, failure)) return failure;
        if (!parser.self) return raise(ZavScopeErrorClass, "Instance scope is not defined.", at_, parser);
        if (!parser.method_name)
            return raise(ZavScopeErrorClass, "Cannot call super() outside of method.", at_, parser);

        if (!last_method_ || last_method_->c_str() != parser.method_name)
            last_method_ = intern(parser.method_name);
        const Name method = last_method_;
        Value self = Value::of(parser.self);
        Value result;
        const Error error = send_to_super(self, method, arguments.get(), result);
        if (error || result.is_raised()) leave_call(error, result, at_, method->c_str(), parser);
        return result;
    }

private:
    ExpressionList arguments_;
    Location at_;
    Name last_method_ = nullptr;
};

}  // namespace

Node* Compiler::call(const zav_ast_t& tree) {
    const zav_ast_t* callee = tree.child1;
    const Name name = callee && callee->type == AST_TYPE_VARREF ? name_of(*callee->child1) : nullptr;
    return make<FunctionCall>(required(callee), name, list(tree.child2), location_of(tree));
}

Node* Compiler::method_call(const zav_ast_t& tree) {
    return make<MethodCall>(required(tree.child1), name_of(tree), list(tree.child2), location_of(tree));
}

Node* Compiler::super_call(const zav_ast_t& tree) {
    return make<SuperCall>(list(tree.child2), location_of(tree));
}

}  // namespace zav::eval
