// Doubly linked lists, in pools and on the heap, and the order of hook lists.

#include <zavkl/dllist.h>
#include <zavkl/hook.h>

#include <algorithm>
#include <functional>
#include <span>

#include "kernel/containers/nodes.hpp"

using namespace zav;

namespace {

using Node = zavkl_dl_node_t;

constexpr const char* kCannotAdd = "Unable to add DL node.";

auto whole(Node* list) {
    return onwards(first_of(list));
}

Result<Node*> make_heap_node(uint32_t tag, void* data) {
    return make_node<Node>(HeapMemory{}, tag, data).wrap("Can't allocate memory for dlm node.");
}

// Extracts the node, and keeps the handle on one that stays.
Node* take(Node** list, Node* node) {
    if (node && node == *list) *list = node->next ? node->next : node->prev;
    return zavkl_dl_extract(node);
}

Node* take_holder(Node** list, const void* data) {
    if (!data) return nullptr;
    return take(list, find_node<Node>(whole(*list), [&](Node* node) { return node->data == data; }));
}

template <typename Memory, typename Dispose>
zavkl_error_t* destroy(Node** list, Dispose dispose, void* user) {
    while (Node* node = *list)
        ZAV_TRY(retire<Memory>(take(list, node->prev ? node->prev : node), dispose, user));
    return nullptr;
}

bool is_lone(const Node* node) {
    return !node->prev && !node->next;
}

void exchange(Node* a, Node* b) {
    if (b->next == a) std::swap(a, b);
    const Node old_a = *a;
    const Node old_b = *b;
    const bool adjacent = a->next == b;
    link_between(old_a.prev, b, adjacent ? a : old_a.next);
    link_between(adjacent ? b : old_b.prev, a, old_b.next);
}

}  // namespace

zavkl_error_t* zavkl_dl_create(uint32_t tag, void* data, Node** node, apr_pool_t* pool) {
    return make_node<Node>(PoolMemory{pool}, tag, data).store(node);
}

zavkl_error_t* zavkl_dl_prepend(Node** list, uint32_t tag, void* data, Node** out, apr_pool_t* pool) {
    return add_node(Place::kFirst, list, make_node<Node>(PoolMemory{pool}, tag, data), out);
}

zavkl_error_t* zavkl_dl_append(Node** list, uint32_t tag, void* data, Node** out, apr_pool_t* pool) {
    return add_node(Place::kLast, list, make_node<Node>(PoolMemory{pool}, tag, data), out);
}

zavkl_error_t* zavkl_dl_add_before(Node** list, uint32_t tag, void* data, Node** out, apr_pool_t* pool) {
    return add_node(Place::kBefore, list, make_node<Node>(PoolMemory{pool}, tag, data), out);
}

zavkl_error_t* zavkl_dl_add_after(Node** list, uint32_t tag, void* data, Node** out, apr_pool_t* pool) {
    return add_node(Place::kAfter, list, make_node<Node>(PoolMemory{pool}, tag, data), out);
}

zavkl_error_t* zavkl_dlm_create(uint32_t tag, void* data, Node** node) {
    return make_heap_node(tag, data).store(node);
}

zavkl_error_t* zavkl_dlm_prepend(Node** list, uint32_t tag, void* data, Node** out) {
    return add_node(Place::kFirst, list, make_heap_node(tag, data), out).wrap("Unable to prepend DL object.");
}

zavkl_error_t* zavkl_dlm_append(Node** list, uint32_t tag, void* data, Node** out) {
    return add_node(Place::kLast, list, make_heap_node(tag, data), out).wrap("Unable to append DL object.");
}

zavkl_error_t* zavkl_dlm_add_before(Node** list, uint32_t tag, void* data, Node** out) {
    return add_node(Place::kBefore, list, make_heap_node(tag, data), out).wrap(kCannotAdd);
}

zavkl_error_t* zavkl_dlm_add_after(Node** list, uint32_t tag, void* data, Node** out) {
    return add_node(Place::kAfter, list, make_heap_node(tag, data), out).wrap(kCannotAdd);
}

zavkl_error_t* zavkl_dl_insert_before(Node* node, Node* lone) {
    return insert_node(Place::kBefore, node, lone, ZAVKL_EC_DL_INSERT);
}

zavkl_error_t* zavkl_dl_insert_after(Node* node, Node* lone) {
    return insert_node(Place::kAfter, node, lone, ZAVKL_EC_DL_INSERT);
}

void zavkl_dl_update(Node* node, uint32_t tag, void* data) {
    set_element(node, tag, data);
}

void* zavkl_dl_get_data(const Node* node) {
    return element_of(node);
}

void* zavkl_dl_get_data_tag(const Node* node, uint32_t* tag) {
    return element_of(node, tag);
}

Node* zavkl_dl_get_prev(const Node* node) {
    return node ? node->prev : nullptr;
}

Node* zavkl_dl_get_next(const Node* node) {
    return node ? node->next : nullptr;
}

Node* zavkl_dl_get_first(Node* list) {
    return first_of(list);
}

Node* zavkl_dl_get_last(Node* list) {
    return last_of(list);
}

Node* zavkl_dl_get_n(Node* list, uint64_t n) {
    return advanced(first_of(list), n);
}

uint64_t zavkl_dl_count(Node* list) {
    return count_nodes(whole(list));
}

Node* zavkl_dl_extract(Node* node) {
    if (node) unlink_node(node);
    return node;
}

void zavkl_dl_delete(Node* node) {
    zavkl_dl_extract(node);
}

void zavkl_dl_delete_func(Node* node, zavkl_walk_fn dispose, void* user) {
    retire<PoolMemory>(zavkl_dl_extract(node), dispose, user);
}

zavkl_error_t* zavkl_dl_delete_errfunc(Node* node, zavkl_walk_err_fn dispose, void* user) {
    return retire<PoolMemory>(zavkl_dl_extract(node), dispose, user);
}

void zavkl_dlm_delete(Node* node) {
    retire<HeapMemory>(zavkl_dl_extract(node));
}

void zavkl_dlm_delete_func(Node* node, zavkl_walk_fn dispose, void* user) {
    retire<HeapMemory>(zavkl_dl_extract(node), dispose, user);
}

void zavkl_dl_delete_obj(Node** list, const void* data) {
    take_holder(list, data);
}

void zavkl_dl_delete_obj_func(Node** list, const void* data, zavkl_walk_fn dispose, void* user) {
    retire<PoolMemory>(take_holder(list, data), dispose, user);
}

zavkl_error_t* zavkl_dl_delete_obj_errfunc(Node** list, const void* data, zavkl_walk_err_fn dispose,
                                           void* user) {
    return retire<PoolMemory>(take_holder(list, data), dispose, user);
}

void zavkl_dlm_delete_obj(Node** list, const void* data) {
    retire<HeapMemory>(take_holder(list, data));
}

void zavkl_dl_destroy(Node** list) {
    *list = nullptr;
}

void zavkl_dl_destroy_func(Node** list, zavkl_walk_fn dispose, void* user) {
    destroy<PoolMemory>(list, dispose, user);
}

zavkl_error_t* zavkl_dl_destroy_errfunc(Node** list, zavkl_walk_err_fn dispose, void* user) {
    return Error(destroy<PoolMemory>(list, dispose, user)).wrap("Error while destroy DL List.");
}

void zavkl_dlm_destroy(Node** list) {
    zavkl_dlm_destroy_func(list, nullptr, nullptr);
}

void zavkl_dlm_destroy_func(Node** list, zavkl_walk_fn dispose, void* user) {
    destroy<HeapMemory>(list, dispose, user);
}

zavkl_error_t* zavkl_dl_exchange(Node* a, Node* b) {
    if (!a || !b) return fail(ZAVKL_EC_DL_EXCHANGE);
    if (a == b) return nullptr;
    if (is_lone(a) || is_lone(b)) return fail(ZAVKL_EC_DL_INSERT).wrap("Unable to exchange DL nodes.");
    exchange(a, b);
    return nullptr;
}

Node* zavkl_dl_join(Node* a, Node* b) {
    Node* first = first_of(a);
    Node* second = first_of(b);
    if (first && second && first != second) link_between(last_of(a), second, second->next);
    return first;
}

zavkl_error_t* zavkl_dl_bubsort(Node* list, zavkl_cmp_fn compare, void* user) {
    for (Node* least = first_of(list); least; least = least->next) {
        for (Node* other = least->next; other; other = other->next) {
            if (compare(least->tag, least->data, other->tag, other->data, user) <= 0) continue;
            exchange(least, other);
            std::swap(least, other);
        }
    }
    return nullptr;
}

int32_t zavkl_hook_bubsort_callback(uint32_t, void* hook_a, uint32_t, void* hook_b, void*) {
    const int32_t a = static_cast<const zav_hook_t*>(hook_a)->order;
    const int32_t b = static_cast<const zav_hook_t*>(hook_b)->order;
    return (a > b) - (a < b);
}

void zavkl_dl_walk(Node* list, zavkl_walk_fn visit, void* user) {
    walk(whole(list), visit, user);
}

int32_t zavkl_dl_walk_int_first(Node* list, zavkl_walk_int_fn visit, void* user) {
    return walk(whole(list), visit, user);
}

void* zavkl_dl_walk_ptr_first(Node* list, zavkl_walk_ptr_fn visit, void* user) {
    return walk(whole(list), visit, user);
}

zavkl_error_t* zavkl_dl_walk_err_first(Node* list, zavkl_walk_err_fn visit, void* user) {
    return walk(whole(list), visit, user);
}

zavkl_error_t* zavkl_dl_walk_err_or_ptr_first(Node* list, zavkl_walk_err_or_ptr_fn visit, void* user,
                                              void** out) {
    return walk(whole(list), visit, user, out);
}

void zavkl_dl_dwalk(Node** list, zavkl_walk_int_fn visit, void* user) {
    *list = first_of(*list);
    for (Node* node = *list; node;) {
        const bool unwanted = visit(node->tag, node->data, user) != 0;
        Node* visited = std::exchange(node, node->next);
        if (unwanted) take(list, visited);
    }
}

zavkl_error_t* zavkl_dl_mwalk_err_first(Node* const* lists, uint32_t count, zavkl_mwalk_fn visit,
                                        void* user) {
    if (count == 0) return nullptr;
    const auto cursor_block = ZAV_TRY(allocate<Node*>(count));
    const auto tags = ZAV_TRY(allocate<uint32_t>(count));
    const auto datas = ZAV_TRY(allocate<void*>(count));
    const std::span cursors(cursor_block.get(), count);

    std::ranges::transform(lists, lists + count, cursors.begin(), first_of<Node>);
    while (std::ranges::any_of(cursors, std::identity{})) {
        for (uint32_t i = 0; i < count; ++i) {
            tags.get()[i] = 0;
            datas.get()[i] = element_of(cursors[i], tags.get() + i);
        }
        if (zavkl_error_t* error = visit(count, tags.get(), datas.get(), user))
            return error == ZavklDLlistStopWalking ? nullptr : error;
        std::ranges::transform(cursors, cursors.begin(), zavkl_dl_get_next);
    }
    return nullptr;
}
