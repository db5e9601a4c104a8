// What the linked containers share: where nodes come from, how siblings are linked, and how a walk ends.
// A node is any record with a tag, data and next, and with prev if it is linked both ways.
#pragma once

#include <zavkl/walk.h>

#include "kernel/system/memory.hpp"

namespace zav {

// The two sources of a container's memory. Both hand out zeroed records.
struct PoolMemory {
    apr_pool_t* pool = nullptr;  // needed only to make something

    template <typename T>
    Result<T*> make(size_t count = 1) const {
        return static_cast<T*>(apr_pcalloc(pool, count * sizeof(T)));
    }
    static void release(void*) {}
};

struct HeapMemory {
    template <typename T>
    Result<T*> make(size_t count = 1) const {
        return ZAV_TRY(allocate<T>(count)).release();
    }
    static void release(void* block) { zavkl_mem_free(block); }
};

template <typename Node>
void set_element(Node* node, uint32_t tag, void* data) {
    node->tag = tag;
    node->data = data;
}

template <typename Node>
void* element_of(const Node* node, uint32_t* tag = nullptr) {
    if (!node) return nullptr;
    if (tag) *tag = node->tag;
    return node->data;
}

template <typename Node, typename Memory>
Result<Node*> make_node(Memory memory, uint32_t tag, void* data) {
    Node* node = ZAV_TRY(memory.template make<Node>());
    set_element(node, tag, data);
    return node;
}

template <typename Node>
Node* first_of(Node* node) {
    while (node && node->prev) node = node->prev;
    return node;
}

template <typename Node>
Node* last_of(Node* node) {
    while (node && node->next) node = node->next;
    return node;
}

template <typename Node>
Node* advanced(Node* node, uint64_t steps) {
    for (; node && steps > 0; --steps) node = node->next;
    return node;
}

// Either neighbour may be null.
template <typename Node>
void link_between(Node* prev, Node* node, Node* next) {
    node->prev = prev;
    node->next = next;
    if (prev) prev->next = node;
    if (next) next->prev = node;
}

template <typename Node>
void unlink_node(Node* node) {
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    node->prev = node->next = nullptr;
}

// Where a node goes, seen from a node of the list.
enum class Place { kFirst, kBefore, kAfter, kLast };

template <typename Node>
void link_at(Place place, Node* anchor, Node* node) {
    if constexpr (requires { node->parent; }) node->parent = anchor->parent;
    switch (place) {
        case Place::kFirst: return link_between<Node>(nullptr, node, first_of(anchor));
        case Place::kBefore: return link_between(anchor->prev, node, anchor);
        case Place::kAfter: return link_between(anchor, node, anchor->next);
        case Place::kLast: return link_between<Node>(last_of(anchor), node, nullptr);
    }
}

// Links a node that the caller brings; a missing one is the error `code`.
template <typename Node>
Error insert_node(Place place, Node* anchor, Node* node, int32_t code) {
    if (!anchor || !node) return fail(code);
    link_at(place, anchor, node);
    return {};
}

// Links a new node into a list, or makes it the list. `out` is optional.
template <typename Node>
Error add_node(Place place, Node** list, Result<Node*> made, Node** out) {
    Node* node = ZAV_TRY(made);
    if (*list) {
        link_at(place, *list, node);
    } else {
        *list = node;
    }
    if (out) *out = node;
    return {};
}

// The order of a walk: a function that calls its argument for node after node until that returns true.
// This one goes from a node to the end of its list.
template <typename Node>
auto onwards(Node* start) {
    return [start](auto stop_at) {
        for (Node* node = start; node && !stop_at(node);) node = node->next;
    };
}

// The first result of the callback that is not 0; a callback without result sees every node.
template <typename Order, typename Outcome>
Outcome walk(Order order, Outcome (*visit)(uint32_t, void*, void*), void* user) {
    if constexpr (std::is_void_v<Outcome>) {
        order([&](auto* node) {
            visit(node->tag, node->data, user);
            return false;
        });
    } else {
        Outcome outcome{};
        order([&](auto* node) { return (outcome = visit(node->tag, node->data, user)) != Outcome{}; });
        return outcome;
    }
}

template <typename Order>
Error walk(Order order, zavkl_walk_err_or_ptr_fn visit, void* user, void** out) {
    Error error;
    order([&](auto* node) { return (error = visit(node->tag, node->data, user, out)) || *out; });
    return error;
}

// The first node that passes the test, or null.
template <typename Node, typename Order, typename Test>
Node* find_node(Order order, Test test) {
    Node* found = nullptr;
    order([&](Node* node) {
        if (test(node)) found = node;
        return found != nullptr;
    });
    return found;
}

template <typename Order>
uint64_t count_nodes(Order order) {
    uint64_t count = 0;
    order([&](auto*) {
        ++count;
        return false;
    });
    return count;
}

// The end of a node that has been unlinked: its element goes to the callback, if there is one, and then
// its memory is released. Only a callback that returns errors can make this fail.
template <typename Memory, typename Node, typename Outcome = void>
zavkl_error_t* retire(Node* node, Outcome (*dispose)(uint32_t, void*, void*) = nullptr,
                      void* user = nullptr) {
    const Owned<Node, Memory::release> owner(node);
    if (!node || !dispose) return nullptr;
    if constexpr (std::is_void_v<Outcome>) {
        dispose(node->tag, node->data, user);
        return nullptr;
    } else {
        return dispose(node->tag, node->data, user);
    }
}

}  // namespace zav
