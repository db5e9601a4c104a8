// Nibble tries, in pools and on the heap. A leaf sits as high as the other keys allow, so two keys with a
// long common prefix make a long chain of branches. Each branch knows its parent, and nothing recurses.

#include <zavkl/trie.h>

#include <algorithm>
#include <string_view>

#include "kernel/containers/nodes.hpp"

using namespace zav;

namespace {

using Node = zavkl_trie_node_t;
using Key = std::string_view;

constexpr unsigned kNibbleBits = 4;

Key make_key(const void* bytes, uint64_t length) {
    return {static_cast<const char*>(bytes), length};
}

Key key_of(const Node* leaf) {
    return {leaf->key, leaf->keylen};
}

bool is_branch(const Node* node) {
    return node && node->kind == ZAVKL_TRIE_BRANCH;
}

bool holds(const Node* node, Key key) {
    return node && node->kind == ZAVKL_TRIE_LEAF && key_of(node) == key;
}

Node** slot_for(Node* branch, Key key, size_t depth) {
    if (depth / 2 == key.size()) return &branch->end;
    const auto byte = static_cast<unsigned char>(key[depth / 2]);
    return &branch->child[(byte >> (depth % 2 * kNibbleBits)) % ZAVKL_TRIE_FAN_OUT];
}

// A slot on a key's path, the branch it belongs to (null for the root), and the nibbles used to reach it.
struct Position {
    Node** slot;
    Node* branch = nullptr;
    size_t depth = 0;

    void descend(Key key) {
        for (; is_branch(*slot); ++depth) {
            branch = *slot;
            slot = slot_for(branch, key, depth);
        }
    }
};

Position locate(zavkl_trie_t* trie, Key key) {
    Position position{&trie->root};
    position.descend(key);
    return position;
}

void add_to_counts(Node* branch, int leaves) {
    for (; branch; branch = branch->parent) branch->leaves += leaves;
}

// The first child from that slot on.
Node** next_child(Node* branch, Node** from) {
    Node** found = std::find_if(from, std::end(branch->child), [](Node* child) { return child; });
    return found == std::end(branch->child) ? nullptr : found;
}

// Replaces each branch that has one leaf left by that leaf, from the bottom up.
template <typename Memory>
void collapse(Node* branch) {
    while (branch && branch->leaves == 1) {
        *branch->slot = branch->end ? branch->end : *next_child(branch, branch->child);
        Memory::release(std::exchange(branch, branch->parent));
    }
}

template <typename Memory>
void release_node(Node* node) {
    if (!is_branch(node)) Memory::release(node->key);
    Memory::release(node);
}

// Pushes the leaf that is in the way down, until the key's path ends in an empty slot, and fills that.
template <typename Memory>
Error place(Memory memory, Position& position, Key key, void* value) {
    while (Node* other = *position.slot) {
        Node* branch = ZAV_TRY(memory.template make<Node>());
        branch->kind = ZAVKL_TRIE_BRANCH;
        branch->leaves = 1;
        branch->parent = position.branch;
        branch->slot = position.slot;
        *slot_for(branch, key_of(other), position.depth) = other;
        *position.slot = branch;
        position.descend(key);
    }
    Owned<char, Memory::release> copy(ZAV_TRY(memory.template make<char>(key.size() + 1)));
    key.copy(copy.get(), key.size());
    Node* leaf = *position.slot = ZAV_TRY(memory.template make<Node>());
    leaf->key = copy.release();
    leaf->keylen = key.size();
    leaf->value = value;
    add_to_counts(position.branch, 1);
    return {};
}

template <typename Memory>
Error insert(Memory memory, zavkl_trie_t* trie, Key key, void* value) {
    if (!trie) return {};
    Position position = locate(trie, key);
    const Node* other = *position.slot;
    if (other && other->kind != ZAVKL_TRIE_LEAF) return fail(ZAVKL_EC_TRIE_NODE_TYPE);
    if (holds(other, key)) return fail(ZAVKL_EC_TRIE_EXISTS);
    const Error error = place(memory, position, key, value);
    if (error) collapse<Memory>(position.branch);
    return error;
}

template <typename Memory>
void erase(zavkl_trie_t* trie, Key key) {
    if (!trie) return;
    const Position position = locate(trie, key);
    if (!holds(*position.slot, key)) return;
    release_node<Memory>(std::exchange(*position.slot, nullptr));
    add_to_counts(position.branch, -1);
    collapse<Memory>(position.branch);
}

// Visits every node, a branch after all that is below it. The visitor may free the node.
template <typename Visit>
void traverse(zavkl_trie_t* trie, Visit visit) {
    if (!trie || !trie->root) return;
    Node* branch = nullptr;
    for (Node** slot = &trie->root;;) {
        Node** from = nullptr;
        if (slot && is_branch(*slot)) {
            branch = *slot;
            if (branch->end) visit(branch->end);
            from = branch->child;
        } else {
            // A leaf, or a branch whose children are done.
            Node* done = slot ? *slot : std::exchange(branch, branch->parent);
            from = (slot ? slot : done->slot) + 1;
            visit(done);
            if (!branch) return;
        }
        slot = next_child(branch, from);
    }
}

}  // namespace

zavkl_error_t* zavkl_trie_create(zavkl_trie_t** trie, apr_pool_t* pool) {
    return PoolMemory{pool}.make<zavkl_trie_t>().store(trie);
}

zavkl_error_t* zavkl_triem_create(zavkl_trie_t** trie) {
    return HeapMemory{}.make<zavkl_trie_t>().wrap("Can't create new triem.").store(trie);
}

zavkl_error_t* zavkl_trie_insert(zavkl_trie_t* trie, const void* key, uint64_t keylen, void* value,
                                 apr_pool_t* pool) {
    return insert(PoolMemory{pool}, trie, make_key(key, keylen), value).wrap("Can't insert trie node.");
}

zavkl_error_t* zavkl_triem_insert(zavkl_trie_t* trie, const void* key, uint64_t keylen, void* value) {
    return insert(HeapMemory{}, trie, make_key(key, keylen), value).wrap("Can't insert triem node.");
}

void* zavkl_trie_search(zavkl_trie_t* trie, const void* key, uint64_t keylen) {
    if (!trie) return nullptr;
    const Key wanted = make_key(key, keylen);
    const Node* leaf = *locate(trie, wanted).slot;
    return holds(leaf, wanted) ? leaf->value : nullptr;
}

void zavkl_trie_delete(zavkl_trie_t* trie, const void* key, uint64_t keylen) {
    erase<PoolMemory>(trie, make_key(key, keylen));
}

void zavkl_triem_delete(zavkl_trie_t* trie, const void* key, uint64_t keylen) {
    erase<HeapMemory>(trie, make_key(key, keylen));
}

void zavkl_trie_walk(zavkl_trie_t* trie, zavkl_trie_walk_fn visit, void* user) {
    traverse(trie, [&](const Node* node) {
        if (!is_branch(node)) visit(node->keylen, node->key, node->value, user);
    });
}

void zavkl_trie_destroy(zavkl_trie_t** trie) {
    *trie = nullptr;
}

void zavkl_triem_destroy(zavkl_trie_t** trie) {
    traverse(*trie, release_node<HeapMemory>);
    HeapMemory::release(std::exchange(*trie, nullptr));
}
