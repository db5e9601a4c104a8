// Ordered trees, in pools and on the heap. Walks and removals climb back through the parent links, so
// they need no stack however deep the tree is.

#include <zavkl/tree.h>

#include "kernel/containers/nodes.hpp"

using namespace zav;

namespace {

using Node = zavkl_tree_node_t;

Result<Node*> make_pool_node(uint32_t tag, void* data, apr_pool_t* pool) {
    return make_node<Node>(PoolMemory{pool}, tag, data);
}

Result<Node*> make_heap_node(uint32_t tag, void* data) {
    return make_node<Node>(HeapMemory{}, tag, data).wrap("Can't allocate memory for treem node.");
}

Error create(Result<Node*> made, Node** out) {
    Node* alone = nullptr;
    return add_node(Place::kLast, &alone, made, out);
}

Error add_child(Place place, Node* parent, Result<Node*> made, Node** out) {
    ZAV_TRY(made)->parent = parent;
    return add_node(place, &parent->child, made, out);
}

// Calls `enter` before a node's children and `leave` after them, until one of them returns true.
template <typename Enter, typename Leave>
void traverse(Node* tree, Enter enter, Leave leave) {
    const Node* const top = zavkl_tree_get_parent(tree);
    for (Node* node = first_of(tree); node && !enter(node);) {
        if (node->child) {
            node = first_of(node->child);
            continue;
        }
        for (;; node = node->parent) {
            if (leave(node)) return;
            if (node->next || node->parent == top) break;
        }
        node = node->next;
    }
}

auto pre_order(Node* tree) {
    return [tree](auto stop_at) { traverse(tree, stop_at, [](Node*) { return false; }); };
}

template <typename Outcome>
Outcome walk_until(Node* tree, Outcome (*pre)(uint32_t, void*, void*), decltype(pre) post, void* user) {
    Outcome outcome{};
    const auto asking = [&](decltype(pre) visit) {
        return [&, visit](Node* node) { return visit && (outcome = visit(node->tag, node->data, user)); };
    };
    traverse(tree, asking(pre), asking(post));
    return outcome;
}

template <typename Memory, typename Dispose = zavkl_walk_fn>
zavkl_error_t* remove_all(Node* tree, Dispose dispose = nullptr, void* user = nullptr) {
    const Node* const top = zavkl_tree_get_parent(tree);
    for (Node* node = first_of(tree); node != top && node;) {
        while (node->child) node = first_of(node->child);
        Node* removed = std::exchange(node, node->next ? node->next : node->parent);
        zavkl_tree_extract(removed);
        ZAV_TRY(retire<Memory>(removed, dispose, user));
    }
    return nullptr;
}

template <typename Memory, typename Dispose = zavkl_walk_fn>
zavkl_error_t* remove_one(Node* node, Dispose dispose = nullptr, void* user = nullptr) {
    ZAV_TRY(remove_all<Memory>(zavkl_tree_get_child(node), dispose, user));
    zavkl_tree_extract(node);
    return retire<Memory>(node, dispose, user);
}

}  // namespace

zavkl_error_t* zavkl_tree_create(uint32_t tag, void* data, Node** out, apr_pool_t* pool) {
    return create(make_pool_node(tag, data, pool), out);
}

zavkl_error_t* zavkl_treem_create(uint32_t tag, void* data, Node** out) {
    return out ? create(make_heap_node(tag, data), out) : Error();
}

zavkl_error_t* zavkl_tree_prepend(Node** tree, uint32_t tag, void* data, Node** out, apr_pool_t* pool) {
    return add_node(Place::kFirst, tree, make_pool_node(tag, data, pool), out);
}

zavkl_error_t* zavkl_tree_append(Node** tree, uint32_t tag, void* data, Node** out, apr_pool_t* pool) {
    return add_node(Place::kLast, tree, make_pool_node(tag, data, pool), out);
}

zavkl_error_t* zavkl_tree_add_before(Node** tree, uint32_t tag, void* data, Node** out, apr_pool_t* pool) {
    return add_node(Place::kBefore, tree, make_pool_node(tag, data, pool), out);
}

zavkl_error_t* zavkl_tree_add_after(Node** tree, uint32_t tag, void* data, Node** out, apr_pool_t* pool) {
    return add_node(Place::kAfter, tree, make_pool_node(tag, data, pool), out);
}

zavkl_error_t* zavkl_treem_append(Node** tree, uint32_t tag, void* data, Node** out) {
    return add_node(Place::kLast, tree, make_heap_node(tag, data), out).wrap("Unable to append Tree node.");
}

zavkl_error_t* zavkl_tree_prepend_child(Node* parent, uint32_t tag, void* data, Node** out,
                                        apr_pool_t* pool) {
    if (!parent) return fail(ZAVKL_EC_TREE_INSERT);
    return add_child(Place::kFirst, parent, make_pool_node(tag, data, pool), out);
}

zavkl_error_t* zavkl_tree_append_child(Node* parent, uint32_t tag, void* data, Node** out, apr_pool_t* pool) {
    if (!parent) return fail(ZAVKL_EC_TREE_INSERT);
    return add_child(Place::kLast, parent, make_pool_node(tag, data, pool), out);
}

zavkl_error_t* zavkl_treem_append_child(Node* parent, uint32_t tag, void* data, Node** out) {
    if (!parent) return fail(ZAVKL_EC_TREE_INSERT);
    return add_child(Place::kLast, parent, make_heap_node(tag, data), out)
        .wrap("Unable to append child Tree node.");
}

zavkl_error_t* zavkl_tree_insert_before(Node* node, Node* detached) {
    return insert_node(Place::kBefore, node, detached, ZAVKL_EC_TREE_INSERT);
}

zavkl_error_t* zavkl_tree_insert_after(Node* node, Node* detached) {
    return insert_node(Place::kAfter, node, detached, ZAVKL_EC_TREE_INSERT);
}

void zavkl_tree_update(Node* node, uint32_t tag, void* data) {
    set_element(node, tag, data);
}

Node* zavkl_tree_get_prev(const Node* node) {
    return node ? node->prev : nullptr;
}

Node* zavkl_tree_get_next(const Node* node) {
    return node ? node->next : nullptr;
}

Node* zavkl_tree_get_parent(const Node* node) {
    return node ? node->parent : nullptr;
}

Node* zavkl_tree_get_child(const Node* node) {
    return node ? node->child : nullptr;
}

Node* zavkl_tree_get_first(Node* node) {
    return first_of(node);
}

Node* zavkl_tree_get_last(Node* node) {
    return last_of(node);
}

Node* zavkl_tree_get_top(Node* node) {
    while (node && node->parent) node = node->parent;
    return node;
}

void* zavkl_tree_get_data(const Node* node) {
    return element_of(node);
}

void* zavkl_tree_get_data_tag(const Node* node, uint32_t* tag) {
    return element_of(node, tag);
}

uint64_t zavkl_tree_count(Node* tree) {
    return count_nodes(pre_order(tree));
}

void zavkl_tree_extract(Node* node) {
    if (!node) return;
    Node* parent = std::exchange(node->parent, nullptr);
    if (parent && parent->child == node) parent->child = node->prev ? node->prev : node->next;
    unlink_node(node);
}

void zavkl_tree_delete(Node* tree) {
    remove_all<PoolMemory>(tree);
}

void zavkl_tree_delete_func(Node* tree, zavkl_walk_fn dispose, void* user) {
    remove_all<PoolMemory>(tree, dispose, user);
}

zavkl_error_t* zavkl_tree_delete_errfunc(Node* tree, zavkl_walk_err_fn dispose, void* user) {
    return remove_all<PoolMemory>(tree, dispose, user);
}

void zavkl_treem_delete(Node* tree) {
    remove_all<HeapMemory>(tree);
}

void zavkl_treem_delete_func(Node* tree, zavkl_walk_fn dispose, void* user) {
    remove_all<HeapMemory>(tree, dispose, user);
}

void zavkl_tree_node_delete(Node* node) {
    remove_one<PoolMemory>(node);
}

void zavkl_tree_node_delete_func(Node* node, zavkl_walk_fn dispose, void* user) {
    remove_one<PoolMemory>(node, dispose, user);
}

zavkl_error_t* zavkl_tree_node_delete_errfunc(Node* node, zavkl_walk_err_fn dispose, void* user) {
    return remove_one<PoolMemory>(node, dispose, user);
}

void zavkl_treem_node_delete(Node* node) {
    remove_one<HeapMemory>(node);
}

void zavkl_tree_delete_obj_func(Node* tree, const void* data, zavkl_walk_fn dispose, void* user) {
    zavkl_tree_node_delete_func(zavkl_tree_search_obj(tree, data), dispose, user);
}

zavkl_error_t* zavkl_tree_delete_obj_errfunc(Node* tree, const void* data, zavkl_walk_err_fn dispose,
                                             void* user) {
    return zavkl_tree_node_delete_errfunc(zavkl_tree_search_obj(tree, data), dispose, user);
}

void zavkl_tree_destroy(Node** tree) {
    *tree = nullptr;
}

void zavkl_treem_destroy(Node** tree) {
    zavkl_treem_delete(std::exchange(*tree, nullptr));
}

void zavkl_treem_destroy_func(Node** tree, zavkl_walk_fn dispose, void* user) {
    zavkl_treem_delete_func(std::exchange(*tree, nullptr), dispose, user);
}

void zavkl_tree_walk(Node* tree, zavkl_walk_fn pre, zavkl_walk_fn post, void* user) {
    const auto telling = [user](zavkl_walk_fn visit) {
        return [=](Node* node) {
            if (visit) visit(node->tag, node->data, user);
            return false;
        };
    };
    traverse(tree, telling(pre), telling(post));
}

int32_t zavkl_tree_walk_int_first(Node* tree, zavkl_walk_int_fn pre, zavkl_walk_int_fn post, void* user) {
    return walk_until(tree, pre, post, user);
}

zavkl_error_t* zavkl_tree_walk_err_first(Node* tree, zavkl_walk_err_fn pre, zavkl_walk_err_fn post,
                                         void* user) {
    return walk_until(tree, pre, post, user);
}

Node* zavkl_tree_search_obj(Node* tree, const void* data) {
    return find_node<Node>(pre_order(tree), [&](Node* node) { return node->data == data; });
}

Node* zavkl_tree_search_func(Node* tree, zavkl_walk_int_fn test, void* user) {
    return find_node<Node>(pre_order(tree), [&](Node* node) { return test(node->tag, node->data, user); });
}
