/* Tries from byte strings of any length to pointers.
 *
 * A trie branches on the halves of a key's bytes, the low half first. It copies keys and does not own
 * values. A plain trie lives in pools and dies with them; a triem trie lives on the heap, and only the
 * triem functions free it. Search and walk serve both. A NULL trie is empty and stays so. */
#ifndef ZAVKL_TRIE_H
#define ZAVKL_TRIE_H

#include <zavkl/error.h>

ZAVKL_BEGIN_API

enum { ZAVKL_TRIE_LEAF = 0, ZAVKL_TRIE_BRANCH = 1 };
enum { ZAVKL_TRIE_FAN_OUT = 16 };

typedef struct zavkl_trie_node_t {
    uint32_t kind;
    union {
        struct {       /* a leaf */
            char* key; /* followed by a NUL */
            uint64_t keylen;
            void* value;
        };
        struct {                           /* a branch */
            struct zavkl_trie_node_t* end; /* the leaf whose key ends here */
            uint32_t leaves;               /* in the whole subtree; at least 2 */
            struct zavkl_trie_node_t* child[ZAVKL_TRIE_FAN_OUT];

            /* Private: the way back up. */
            struct zavkl_trie_node_t* parent;
            struct zavkl_trie_node_t** slot;
        };
    };
} zavkl_trie_node_t;

typedef struct zavkl_trie_t {
    zavkl_trie_node_t* root;
} zavkl_trie_t;

typedef void (*zavkl_trie_walk_fn)(uint64_t keylen, const char* key, void* value, void* user);

zavkl_error_t* zavkl_trie_create(zavkl_trie_t** trie, apr_pool_t* pool);
zavkl_error_t* zavkl_triem_create(zavkl_trie_t** trie);

/* A key that is stored already is an error. A failure changes nothing. */
zavkl_error_t* zavkl_trie_insert(zavkl_trie_t* trie, const void* key, uint64_t keylen, void* value,
                                 apr_pool_t* pool);
zavkl_error_t* zavkl_triem_insert(zavkl_trie_t* trie, const void* key, uint64_t keylen, void* value);

/* NULL when the key is absent. */
void* zavkl_trie_search(zavkl_trie_t* trie, const void* key, uint64_t keylen);

/* An absent key is ignored. */
void zavkl_trie_delete(zavkl_trie_t* trie, const void* key, uint64_t keylen);
void zavkl_triem_delete(zavkl_trie_t* trie, const void* key, uint64_t keylen);

/* In the order of the half bytes, a key before those it is a prefix of. The callback must leave the trie
 * alone. */
void zavkl_trie_walk(zavkl_trie_t* trie, zavkl_trie_walk_fn visit, void* user);

/* *trie becomes NULL. */
void zavkl_trie_destroy(zavkl_trie_t** trie);
void zavkl_triem_destroy(zavkl_trie_t** trie);

ZAVKL_END_API

#endif
