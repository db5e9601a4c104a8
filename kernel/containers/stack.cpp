// Singly linked lists of pool nodes, and the counted stack on top of them.

#include <zavkl/stack.h>

#include "kernel/containers/nodes.hpp"

using namespace zav;

namespace {

using Node = zavkl_sl_node_t;

// Puts a new node where the link points, in front of what was there.
void insert(Node** link, uint32_t tag, void* data, apr_pool_t* pool) {
    Node* node = pool_new<Node>(pool);
    *node = {.tag = tag, .next = *link, .data = data};
    *link = node;
}

Node* top_of(const zavkl_stk_t* stack) {
    return stack ? stack->top : nullptr;
}

}  // namespace

zavkl_error_t* zavkl_sl_front(Node** list, uint32_t tag, void* data, apr_pool_t* pool) {
    insert(list, tag, data, pool);
    return nullptr;
}

zavkl_error_t* zavkl_sl_add(Node** list, uint32_t tag, void* data, apr_pool_t* pool) {
    return zavkl_sl_front(*list ? &(*list)->next : list, tag, data, pool);
}

zavkl_error_t* zavkl_sl_append(Node** list, uint32_t tag, void* data, apr_pool_t* pool) {
    return zavkl_sl_front(*list ? &last_of(*list)->next : list, tag, data, pool);
}

void zavkl_sl_update(Node* node, uint32_t tag, void* data) {
    set_element(node, tag, data);
}

void zavkl_sl_delete_next(Node* node) {
    if (node && node->next) node->next = node->next->next;
}

void zavkl_sl_destroy(Node** list) {
    *list = nullptr;
}

Node* zavkl_sl_get_n(Node* list, uint64_t n) {
    return advanced(list, n);
}

void* zavkl_sl_get_data(const Node* node) {
    return element_of(node);
}

void* zavkl_sl_get_data_tag(const Node* node, uint32_t* tag) {
    return element_of(node, tag);
}

void zavkl_sl_walk(Node* list, zavkl_walk_fn visit, void* user) {
    walk(onwards(list), visit, user);
}

int32_t zavkl_sl_walk_int_first(Node* list, zavkl_walk_int_fn visit, void* user) {
    return walk(onwards(list), visit, user);
}

void* zavkl_sl_walk_ptr_first(Node* list, zavkl_walk_ptr_fn visit, void* user) {
    return walk(onwards(list), visit, user);
}

zavkl_error_t* zavkl_sl_walk_err_first(Node* list, zavkl_walk_err_fn visit, void* user) {
    return walk(onwards(list), visit, user);
}

zavkl_error_t* zavkl_stk_create(zavkl_stk_t** stack, apr_pool_t* pool) {
    *stack = pool_new<zavkl_stk_t>(pool);
    return nullptr;
}

zavkl_error_t* zavkl_stk_push(zavkl_stk_t* stack, uint32_t tag, void* data, apr_pool_t* pool) {
    insert(&stack->top, tag, data, pool);
    ++stack->count;
    return nullptr;
}

void* zavkl_stk_pop(zavkl_stk_t* stack) {
    if (stack->count == 0) return nullptr;
    --stack->count;
    return std::exchange(stack->top, stack->top->next)->data;
}

void* zavkl_stk_get_data(const zavkl_stk_t* stack, uint32_t* tag) {
    return element_of(stack->top, tag);
}

uint64_t zavkl_stk_count(const zavkl_stk_t* stack) {
    return stack->count;
}

void zavkl_stk_destroy(zavkl_stk_t* stack) {
    *stack = {};
}

zavkl_error_t* zavkl_stk_copy(const zavkl_stk_t* source, zavkl_stk_t** copy, apr_pool_t* pool) {
    zavkl_stk_t* stack = *copy = pool_new<zavkl_stk_t>(pool);
    Node** end = &stack->top;
    for (const Node* node = top_of(source); node; node = node->next) {
        insert(end, node->tag, node->data, pool);
        end = &(*end)->next;
        ++stack->count;
    }
    return nullptr;
}

void zavkl_stk_walk(const zavkl_stk_t* stack, zavkl_walk_fn visit, void* user) {
    zavkl_sl_walk(top_of(stack), visit, user);
}

void* zavkl_stk_walk_ptr_first(const zavkl_stk_t* stack, zavkl_walk_ptr_fn visit, void* user) {
    return zavkl_sl_walk_ptr_first(top_of(stack), visit, user);
}

zavkl_error_t* zavkl_stk_walk_err_first(const zavkl_stk_t* stack, zavkl_walk_err_fn visit, void* user) {
    return zavkl_sl_walk_err_first(top_of(stack), visit, user);
}
