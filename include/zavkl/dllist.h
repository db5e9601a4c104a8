/* Doubly linked lists.
 *
 * A list has no header: any of its nodes names it, and NULL is the empty list. The nodes of a dl list come
 * from a pool and die with it. Those of a dlm list come from the heap, and only the dlm functions free
 * them. Everything without a dlm form serves both. */
#ifndef ZAVKL_DLLIST_H
#define ZAVKL_DLLIST_H

#include <zavkl/walk.h>

ZAVKL_BEGIN_API

typedef struct zavkl_dl_node_t {
    uint32_t tag;
    struct zavkl_dl_node_t* prev;
    struct zavkl_dl_node_t* next;
    void* data; /* not owned */
} zavkl_dl_node_t;

/* ---- Adding. *list changes only when the list was empty, and `out` may be NULL. The dl forms never fail.
 * ---- */

zavkl_error_t* zavkl_dl_create(uint32_t tag, void* data, zavkl_dl_node_t** node, apr_pool_t* pool);
zavkl_error_t* zavkl_dl_prepend(zavkl_dl_node_t** list, uint32_t tag, void* data, zavkl_dl_node_t** out,
                                apr_pool_t* pool);
zavkl_error_t* zavkl_dl_append(zavkl_dl_node_t** list, uint32_t tag, void* data, zavkl_dl_node_t** out,
                               apr_pool_t* pool);
zavkl_error_t* zavkl_dlm_create(uint32_t tag, void* data, zavkl_dl_node_t** node);
zavkl_error_t* zavkl_dlm_prepend(zavkl_dl_node_t** list, uint32_t tag, void* data, zavkl_dl_node_t** out);
zavkl_error_t* zavkl_dlm_append(zavkl_dl_node_t** list, uint32_t tag, void* data, zavkl_dl_node_t** out);

/* Next to the node that *list names. */
zavkl_error_t* zavkl_dl_add_before(zavkl_dl_node_t** list, uint32_t tag, void* data, zavkl_dl_node_t** out,
                                   apr_pool_t* pool);
zavkl_error_t* zavkl_dl_add_after(zavkl_dl_node_t** list, uint32_t tag, void* data, zavkl_dl_node_t** out,
                                  apr_pool_t* pool);
zavkl_error_t* zavkl_dlm_add_before(zavkl_dl_node_t** list, uint32_t tag, void* data, zavkl_dl_node_t** out);
zavkl_error_t* zavkl_dlm_add_after(zavkl_dl_node_t** list, uint32_t tag, void* data, zavkl_dl_node_t** out);

/* Link a node that is in no list; they fail when either is NULL. */
zavkl_error_t* zavkl_dl_insert_before(zavkl_dl_node_t* node, zavkl_dl_node_t* lone);
zavkl_error_t* zavkl_dl_insert_after(zavkl_dl_node_t* node, zavkl_dl_node_t* lone);

void zavkl_dl_update(zavkl_dl_node_t* node, uint32_t tag, void* data);

/* ---- Reading. NULL gives NULL or 0. ---- */

void* zavkl_dl_get_data(const zavkl_dl_node_t* node);
void* zavkl_dl_get_data_tag(const zavkl_dl_node_t* node, uint32_t* tag); /* the tag is optional */
zavkl_dl_node_t* zavkl_dl_get_prev(const zavkl_dl_node_t* node);
zavkl_dl_node_t* zavkl_dl_get_next(const zavkl_dl_node_t* node);
zavkl_dl_node_t* zavkl_dl_get_first(zavkl_dl_node_t* list);
zavkl_dl_node_t* zavkl_dl_get_last(zavkl_dl_node_t* list);
zavkl_dl_node_t* zavkl_dl_get_n(zavkl_dl_node_t* list, uint64_t n); /* from 0; NULL past the end */
uint64_t zavkl_dl_count(zavkl_dl_node_t* list);

/* ---- Removing. NULL does nothing. A callback runs once its node has left the list. ---- */

/* Returns the node, now lone. */
zavkl_dl_node_t* zavkl_dl_extract(zavkl_dl_node_t* node);

void zavkl_dl_delete(zavkl_dl_node_t* node);
void zavkl_dl_delete_func(zavkl_dl_node_t* node, zavkl_walk_fn dispose, void* user);
zavkl_error_t* zavkl_dl_delete_errfunc(zavkl_dl_node_t* node, zavkl_walk_err_fn dispose, void* user);
void zavkl_dlm_delete(zavkl_dl_node_t* node);
void zavkl_dlm_delete_func(zavkl_dl_node_t* node, zavkl_walk_fn dispose, void* user);

/* Remove the first node that holds the data. If *list names it, *list moves to the next node, or else to
 * the previous one. */
void zavkl_dl_delete_obj(zavkl_dl_node_t** list, const void* data);
void zavkl_dl_delete_obj_func(zavkl_dl_node_t** list, const void* data, zavkl_walk_fn dispose, void* user);
zavkl_error_t* zavkl_dl_delete_obj_errfunc(zavkl_dl_node_t** list, const void* data,
                                           zavkl_walk_err_fn dispose, void* user);
void zavkl_dlm_delete_obj(zavkl_dl_node_t** list, const void* data);

/* Empty the list: first the nodes before *list, backwards, then the others. The first error of a
 * callback ends the removal, and *list names the nodes that are left. */
void zavkl_dl_destroy(zavkl_dl_node_t** list);
void zavkl_dl_destroy_func(zavkl_dl_node_t** list, zavkl_walk_fn dispose, void* user);
zavkl_error_t* zavkl_dl_destroy_errfunc(zavkl_dl_node_t** list, zavkl_walk_err_fn dispose, void* user);
void zavkl_dlm_destroy(zavkl_dl_node_t** list);
void zavkl_dlm_destroy_func(zavkl_dl_node_t** list, zavkl_walk_fn dispose, void* user);

/* ---- Reordering. Nodes move, and their tags and data with them. ---- */

/* The two may be in different lists. Fails, changing nothing, when one is NULL or lone. */
zavkl_error_t* zavkl_dl_exchange(zavkl_dl_node_t* a, zavkl_dl_node_t* b);

/* Puts list b behind list a and returns the first node; NULL when a is. */
zavkl_dl_node_t* zavkl_dl_join(zavkl_dl_node_t* a, zavkl_dl_node_t* b);

/* Ascending, in quadratic time, and not stable. */
zavkl_error_t* zavkl_dl_bubsort(zavkl_dl_node_t* list, zavkl_cmp_fn compare, void* user);

/* ---- Walking, from the first node to the last ---- */

void zavkl_dl_walk(zavkl_dl_node_t* list, zavkl_walk_fn visit, void* user);
int32_t zavkl_dl_walk_int_first(zavkl_dl_node_t* list, zavkl_walk_int_fn visit, void* user);
void* zavkl_dl_walk_ptr_first(zavkl_dl_node_t* list, zavkl_walk_ptr_fn visit, void* user);
zavkl_error_t* zavkl_dl_walk_err_first(zavkl_dl_node_t* list, zavkl_walk_err_fn visit, void* user);
zavkl_error_t* zavkl_dl_walk_err_or_ptr_first(zavkl_dl_node_t* list, zavkl_walk_err_or_ptr_fn visit,
                                              void* user, void** out);

/* Unlinks, without freeing, each node whose callback returns other than 0. *list becomes the first that
 * stays. */
void zavkl_dl_dwalk(zavkl_dl_node_t** list, zavkl_walk_int_fn visit, void* user);

/* Walks the lists in step until the longest ends; one that has ended gives tag 0 and NULL. Here
 * ZavklDLlistStopWalking ends the walk with success. */
zavkl_error_t* zavkl_dl_mwalk_err_first(zavkl_dl_node_t* const* lists, uint32_t count, zavkl_mwalk_fn visit,
                                        void* user);

ZAVKL_END_API

#endif
