// The border between Values and the C API: result nodes, argument chains, objects handed out, and
// exceptions that travel inside error chains.
#pragma once

#include <zav/ast.h>

#include "engine/objects/value.hpp"

namespace zav {

// A pool that is cleared and kept for the next user when this one goes out of scope.
class ScratchPool {
public:
    ScratchPool() = default;
    ScratchPool(const ScratchPool&) = delete;
    ~ScratchPool() {
        if (pool_) give_back();
    }

    apr_pool_t* get();

private:
    void give_back();

    apr_pool_t* pool_ = nullptr;
};

// C code is about to have the only reference, so the object must outlast the Value that it comes in.
inline Object* hand_out(Object* object) {
    object->marks &= ~Object::kTestPutOff;
    return expose(object);
}

// Pins an object that C code lends for the length of a call. The caller still has it afterwards, even if
// the call ran a deletion test on it.
class Borrowed {
public:
    explicit Borrowed(zavkl_obj_t* object) : value_(Value::of(object)), object_(as_object(object)) {
        if (object_) pin(object_);
    }
    Borrowed(Borrowed&& other) noexcept
        : value_(std::move(other.value_)), object_(std::exchange(other.object_, nullptr)) {}
    ~Borrowed();

    Value& value() { return value_; }

private:
    Value value_;
    Object* object_;
};

// An argument chain from C, as Arguments.
class BorrowedArguments {
public:
    explicit BorrowedArguments(zav_ast_t* chain);
    Arguments get() { return arguments_; }

private:
    std::vector<Borrowed> loans_;
    std::vector<Argument> arguments_;
};

// The elements of a chain, whose head is the last of them.
std::vector<zav_ast_t*> in_source_order(zav_ast_t* chain);

zav_ast_t* to_argument_chain(Arguments arguments, apr_pool_t* pool);

// The result node for a value; null for nothing.
zav_ast_t* to_result_node(Value value, apr_pool_t* pool);

// The value of a result node. An error node gives its error.
Result<Value> from_result_node(zav_ast_t* node);

// The body of a C function that calls into the language: converts on the way in and on the way out.
Error call_from_c(zavkl_obj_t* self, zav_ast_t* arguments, zav_ast_t** result, zav_parser_t* parser,
                  apr_pool_t* pool,
                  const std::function<Error(Value& self, Arguments arguments, Value& result)>& call);

// Ends a C function that creates an object:
//
//     return Creation(out, flags, parser, pool).deliver(make<Time>(time)).wrap("Cannot create time.");
class Creation {
public:
    Creation(zavkl_obj_t** out, uint32_t flags, zav_parser_t* parser, apr_pool_t* pool)
        : scope_(parser), out_(out), flags_(flags), parser_(parser), pool_(pool) {}

    Error deliver(Result<Value> created);

private:
    ParserScope scope_;
    zavkl_obj_t** out_;  // may be null
    uint32_t flags_;
    zav_parser_t* parser_;
    apr_pool_t* pool_;
};

// A ZavWrappedExcEC error that keeps the exception alive. With a message, converting the error back
// replaces the exception's message by the chain's text. Without one the exception is only passing
// through native code, and comes out as it went in.
Error carry(Value raised, const char* message = nullptr);

// The exception that is passing through in this chain, raised again; nothing for any other chain.
Value passing_exception(zavkl_error_t* chain);

// The objects and their pool are gone, and with them the scratch pools and all carried exceptions.
void forget_heap();

}  // namespace zav
