/* Ordered trees of any depth.
 *
 * Siblings form a doubly linked list that any of them names; NULL is the empty tree. The nodes of a plain
 * tree come from a pool and die with it. Those of a treem tree come from the heap, and only the treem
 * functions free them. One tree holds one kind; readers, walks and searches serve both. */
#ifndef ZAVKL_TREE_H
#define ZAVKL_TREE_H

#include <zavkl/walk.h>

ZAVKL_BEGIN_API

typedef struct zavkl_tree_node_t {
    uint32_t tag;
    struct zavkl_tree_node_t* prev;
    struct zavkl_tree_node_t* next;
    struct zavkl_tree_node_t* parent;
    struct zavkl_tree_node_t* child; /* any one of the children */
    void* data;                      /* not owned */
} zavkl_tree_node_t;

/* ---- Adding. *tree changes only when the tree was empty, and `out` may be NULL. ---- */

zavkl_error_t* zavkl_tree_create(uint32_t tag, void* data, zavkl_tree_node_t** out, apr_pool_t* pool);
zavkl_error_t* zavkl_treem_create(uint32_t tag, void* data, zavkl_tree_node_t** out);

/* A new sibling of *tree: the first, the last, or its neighbour. */
zavkl_error_t* zavkl_tree_prepend(zavkl_tree_node_t** tree, uint32_t tag, void* data, zavkl_tree_node_t** out,
                                  apr_pool_t* pool);
zavkl_error_t* zavkl_tree_append(zavkl_tree_node_t** tree, uint32_t tag, void* data, zavkl_tree_node_t** out,
                                 apr_pool_t* pool);
zavkl_error_t* zavkl_tree_add_before(zavkl_tree_node_t** tree, uint32_t tag, void* data,
                                     zavkl_tree_node_t** out, apr_pool_t* pool);
zavkl_error_t* zavkl_tree_add_after(zavkl_tree_node_t** tree, uint32_t tag, void* data,
                                    zavkl_tree_node_t** out, apr_pool_t* pool);
zavkl_error_t* zavkl_treem_append(zavkl_tree_node_t** tree, uint32_t tag, void* data,
                                  zavkl_tree_node_t** out);

/* These fail without a parent. */
zavkl_error_t* zavkl_tree_prepend_child(zavkl_tree_node_t* parent, uint32_t tag, void* data,
                                        zavkl_tree_node_t** out, apr_pool_t* pool);
zavkl_error_t* zavkl_tree_append_child(zavkl_tree_node_t* parent, uint32_t tag, void* data,
                                       zavkl_tree_node_t** out, apr_pool_t* pool);
zavkl_error_t* zavkl_treem_append_child(zavkl_tree_node_t* parent, uint32_t tag, void* data,
                                        zavkl_tree_node_t** out);

/* Link a detached node, with its subtree; they fail when either is NULL. */
zavkl_error_t* zavkl_tree_insert_before(zavkl_tree_node_t* node, zavkl_tree_node_t* detached);
zavkl_error_t* zavkl_tree_insert_after(zavkl_tree_node_t* node, zavkl_tree_node_t* detached);

void zavkl_tree_update(zavkl_tree_node_t* node, uint32_t tag, void* data);

/* ---- Reading. NULL gives NULL or 0. ---- */

zavkl_tree_node_t* zavkl_tree_get_prev(const zavkl_tree_node_t* node);
zavkl_tree_node_t* zavkl_tree_get_next(const zavkl_tree_node_t* node);
zavkl_tree_node_t* zavkl_tree_get_parent(const zavkl_tree_node_t* node);
zavkl_tree_node_t* zavkl_tree_get_child(const zavkl_tree_node_t* node);
zavkl_tree_node_t* zavkl_tree_get_first(zavkl_tree_node_t* node);
zavkl_tree_node_t* zavkl_tree_get_last(zavkl_tree_node_t* node);
zavkl_tree_node_t* zavkl_tree_get_top(zavkl_tree_node_t* node);
void* zavkl_tree_get_data(const zavkl_tree_node_t* node);
void* zavkl_tree_get_data_tag(const zavkl_tree_node_t* node, uint32_t* tag); /* the tag is optional */

/* The node, its siblings and all their descendants. */
uint64_t zavkl_tree_count(zavkl_tree_node_t* tree);

/* ---- Removing ----
 *
 * Children go before their parent, and NULL does nothing. A callback runs once its node is unlinked and
 * must leave the tree alone; its first error ends the removal. */

/* Detaches the node, which keeps its subtree. */
void zavkl_tree_extract(zavkl_tree_node_t* node);

/* The node, its siblings and all their descendants. */
void zavkl_tree_delete(zavkl_tree_node_t* tree);
void zavkl_tree_delete_func(zavkl_tree_node_t* tree, zavkl_walk_fn dispose, void* user);
zavkl_error_t* zavkl_tree_delete_errfunc(zavkl_tree_node_t* tree, zavkl_walk_err_fn dispose, void* user);
void zavkl_treem_delete(zavkl_tree_node_t* tree);
void zavkl_treem_delete_func(zavkl_tree_node_t* tree, zavkl_walk_fn dispose, void* user);

/* The node and its descendants. */
void zavkl_tree_node_delete(zavkl_tree_node_t* node);
void zavkl_tree_node_delete_func(zavkl_tree_node_t* node, zavkl_walk_fn dispose, void* user);
zavkl_error_t* zavkl_tree_node_delete_errfunc(zavkl_tree_node_t* node, zavkl_walk_err_fn dispose, void* user);
void zavkl_treem_node_delete(zavkl_tree_node_t* node);

/* The node that zavkl_tree_search_obj finds, and its descendants. */
void zavkl_tree_delete_obj_func(zavkl_tree_node_t* tree, const void* data, zavkl_walk_fn dispose, void* user);
zavkl_error_t* zavkl_tree_delete_obj_errfunc(zavkl_tree_node_t* tree, const void* data,
                                             zavkl_walk_err_fn dispose, void* user);

/* *tree becomes NULL. The plain form does no more than that. */
void zavkl_tree_destroy(zavkl_tree_node_t** tree);
void zavkl_treem_destroy(zavkl_tree_node_t** tree);
void zavkl_treem_destroy_func(zavkl_tree_node_t** tree, zavkl_walk_fn dispose, void* user);

/* ---- Walking, from the first sibling. `pre` runs before a node's children and `post` after them; either may
 * be NULL. ---- */

void zavkl_tree_walk(zavkl_tree_node_t* tree, zavkl_walk_fn pre, zavkl_walk_fn post, void* user);
int32_t zavkl_tree_walk_int_first(zavkl_tree_node_t* tree, zavkl_walk_int_fn pre, zavkl_walk_int_fn post,
                                  void* user);
zavkl_error_t* zavkl_tree_walk_err_first(zavkl_tree_node_t* tree, zavkl_walk_err_fn pre,
                                         zavkl_walk_err_fn post, void* user);

/* The first match in pre-order, or NULL. */
zavkl_tree_node_t* zavkl_tree_search_obj(zavkl_tree_node_t* tree, const void* data);
zavkl_tree_node_t* zavkl_tree_search_func(zavkl_tree_node_t* tree, zavkl_walk_int_fn test, void* user);

ZAVKL_END_API

#endif
