/*
 * Converts between engine values and the nodes, chains and errors that C functions exchange, and
 * manages the pins and pools this takes. A call from C pins the receiver and the arguments, runs
 * the callback and turns its Value into a result node in the caller's pool; from_result_node goes
 * the other way. Exceptions cross as errors: carry puts the object into an error chain with a pin
 * tied to that chain's pool, and passing_exception takes it out again. The idle pools and the heap
 * generation are file-wide state, which forget_heap resets together.
 */
#include "engine/native/border.hpp"

#include <zav/errors.h>

#include <algorithm>
#include <zavxx/owners.hpp>

namespace zav {
namespace {

// Cleared pools waiting for reuse. They are children of ZavObjectsPool and end with it, so
// forget_heap drops the pointers without destroying anything.
std::vector<apr_pool_t*> idle_pools;

// Raised each time the objects' memory is given back, for chains that are cleared later than that.
uint64_t heap_generation = 0;

// These bits are copied between a Value's flow and a node's flags without translation, which works
// only while both sides use equal numbers.
constexpr uint8_t kPendingFlows = Value::kReturn | Value::kBreak;
static_assert(+Value::kReturn == +ZAV_AST_FLAG_RETURN && +Value::kBreak == +ZAV_AST_FLAG_BREAK);

// The pin that an error chain has on its exception; it ends with the chain's pool.
struct Carried {
    Object* exception;
    uint64_t generation;

    static apr_status_t drop(void* record) {
        const auto* carried = static_cast<Carried*>(record);
        // If the chain was made in generation 0 and forget_heap has since raised the counter to 1,
        // the object's memory is gone and must not be touched.
        if (carried->generation == heap_generation) unpin(hand_out(carried->exception));
        return APR_SUCCESS;
    }
};

}  // namespace

apr_pool_t* ScratchPool::get() {
    if (pool_) return pool_;
    if (idle_pools.empty()) {
        if (Error error = check_apr(apr_pool_create(&pool_, ZavObjectsPool))) malfunction(error);
    } else {
        pool_ = idle_pools.back();
        idle_pools.pop_back();
    }
    return pool_;
}

void ScratchPool::give_back() {
    // Clearing runs the pool's cleanups, so it comes before the pool is offered to another user.
    apr_pool_clear(pool_);
    idle_pools.push_back(pool_);
}

void forget_heap() {
    idle_pools.clear();
    ++heap_generation;
}

Borrowed::~Borrowed() {
    if (!object_) return;
    // The Value lets go while the pin still holds the object; only then may the pin end. A
    // moved-from Borrowed has a null object_ and does neither.
    value_ = {};
    unpin(hand_out(object_));
}

BorrowedArguments::BorrowedArguments(zav_ast_t* chain) {
    for (const zav_ast_t* node : in_source_order(chain)) {
        Argument& argument = arguments_.emplace_back();
        // The Value moves into the Argument and the loan stays behind for its pin. Since
        // arguments_ is declared after loans_, it is destroyed first, so the Values go before the
        // pins end.
        argument.value = std::move(loans_.emplace_back(static_cast<zavkl_obj_t*>(node->value)).value());
        argument.value.make_single();
        if ((node->flags & ZAV_AST_FLAG_NAMED) && node->child2) {
            argument.name = intern(static_cast<const zav_ast_symbol_t*>(node->child2->value)->name);
        }
    }
}

std::vector<zav_ast_t*> in_source_order(zav_ast_t* chain) {
    std::vector<zav_ast_t*> nodes;
    // For f(1, 2, 3) the head holds 3, so this collects 3, 2, 1 and the reversal gives 1, 2, 3.
    for (; chain; chain = chain->child1) nodes.push_back(chain);
    std::ranges::reverse(nodes);
    return nodes;
}

zav_ast_t* to_argument_chain(Arguments arguments, apr_pool_t* pool) {
    zav_ast_t* chain = nullptr;
    for (Argument& argument : arguments) {
        zavkl_obj_t* object = argument.value.object();
        // Each node takes the chain so far as its child1, which makes the last argument the head.
        // No arguments give null.
        chain = argument.name ? zav_ast_newnarg(AST_TYPE_VALUES, argument.name->c_str(), object, chain, pool)
                              : zav_ast_newast(AST_TYPE_VALUES, object, chain, nullptr, pool);
    }
    return chain;
}

zav_ast_t* to_result_node(Value value, apr_pool_t* pool) {
    if (value.kind() == Kind::Error) {
        return zav_ast_newast(AST_TYPE_ERROR, static_cast<zavkl_error_t*>(value.take_error()), nullptr,
                              nullptr, pool);
    }
    const uint32_t type = value.is_raised()            ? AST_TYPE_EXCEPTION
                          : value.kind() == Kind::List ? AST_TYPE_VALUES
                                                       : AST_TYPE_OBJECT;
    zav_ast_t* node = nullptr;
    for (Value& element : value.values()) {
        // The Value dies when this function returns, so each object is handed out to outlive it.
        zavkl_obj_t* object = hand_out(element.object());
        node = zav_ast_newast(type, object, node, nullptr, pool);
    }
    // Only the head carries the flow, and from_result_node reads it there. Without elements there
    // is no node to mark.
    if (node)
        node->flags =
            (value.flow() & kPendingFlows) | (value.flow() & Value::kUnlocated ? ZAV_AST_FLAG_UNLOCATED : 0);
    return node;
}

Result<Value> from_result_node(zav_ast_t* node) {
    if (!node) return Value();
    if (node->type == AST_TYPE_ERROR && node->value) return Error(static_cast<zavkl_error_t*>(node->value));

    const auto value_of = [](const zav_ast_t* element) {
        auto* object = static_cast<zavkl_obj_t*>(element->value);
        return zav_cnt_if_object(object) ? Value::of(object) : Value::nil();
    };
    if (node->type == AST_TYPE_EXCEPTION)
        return Value::raised(value_of(node), !(node->flags & ZAV_AST_FLAG_UNLOCATED));

    Value result;
    if (node->type == AST_TYPE_VALUES) {
        std::vector<Value> values;
        for (const zav_ast_t* element : in_source_order(node)) values.push_back(value_of(element));
        result = Value::list(std::move(values));
    } else {
        result = value_of(node);
    }
    // The mask keeps unrelated node flags out of the flow.
    result.set_flow(node->flags & kPendingFlows);
    return result;
}

Error call_from_c(zavkl_obj_t* self, zav_ast_t* arguments, zav_ast_t** result, zav_parser_t* parser,
                  apr_pool_t* pool,
                  const std::function<Error(Value& self, Arguments arguments, Value& result)>& call) {
    const ParserScope scope(parser);
    Borrowed receiver(self);
    BorrowedArguments borrowed(arguments);
    receiver.value().make_single();

    Value value;
    if (Error error = call(receiver.value(), borrowed.get(), value)) {
        // An exception that is only passing through becomes a raised Value again, so the C caller
        // gets an exception node and no error. It is read before the chain is cleared, because the
        // chain holds the pointer.
        value = passing_exception(error);
        if (value.is_nothing()) return error;
        error.clear();
    }
    if (result) *result = to_result_node(std::move(value), pool);
    return {};
}

Error Creation::deliver(Result<Value> created) {
    Value value = ZAV_TRY(created);
    Object* object = value.object();
    // On failure here the function returns before *out_ is written.
    if (pool_ && pool_ != ZavObjectsPool) ZAV_TRY(zavkl_obj_set_home(object, pool_));
    object->flags |= flags_;
    object->parser_id = parser_ ? parser_->id : 0;
    hand_out(object);
    if (out_) *out_ = object;
    return {};
}

Error carry(Value raised, const char* message) {
    if (raised.kind() == Kind::Error) return raised.take_error();
    const Error error = fail(ZavWrappedExcEC, message);
    // The record lives in the error's own pool, so it is still there when that pool's cleanup
    // reads it.
    auto* carried = pool_new<Carried>(error->pool);
    *carried = {raised.object(), heap_generation};
    // Pinning comes before the registration, so that drop has a pin to end whenever it runs.
    pin(carried->exception);
    apr_pool_cleanup_register(error->pool, carried, Carried::drop, apr_pool_cleanup_null);
    zavkl_error_set_data(error, static_cast<zavkl_obj_t*>(carried->exception));
    return error;
}

Value passing_exception(zavkl_error_t* chain) {
    // Looking at the root cause lets wrappers be added on top: carry(e) wrapped with more text
    // still yields e, while carry(e, "text") has a message at the root and yields nothing.
    const zavkl_error_t* root = zavkl_error_root_cause(chain);
    if (!root || root->code != static_cast<int32_t>(ZavWrappedExcEC) || root->message || !root->data)
        return {};
    return Value::raised(Value::of(static_cast<zavkl_obj_t*>(root->data)));
}

}  // namespace zav
