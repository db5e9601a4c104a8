/* Singly linked lists, and stacks made of them.
 *
 * Nodes come from the pool given when they are added and die with it. Adding never fails. */
#ifndef ZAVKL_STACK_H
#define ZAVKL_STACK_H

#include <zavkl/walk.h>

ZAVKL_BEGIN_API

/* ---- Lists. The head names a list, and NULL is the empty one. ---- */

typedef struct zavkl_sl_node_t {
    uint32_t tag;
    struct zavkl_sl_node_t* next;
    void* data; /* not owned */
} zavkl_sl_node_t;

/* A new node at the head, directly behind the head, and at the end. */
zavkl_error_t* zavkl_sl_front(zavkl_sl_node_t** list, uint32_t tag, void* data, apr_pool_t* pool);
zavkl_error_t* zavkl_sl_add(zavkl_sl_node_t** list, uint32_t tag, void* data, apr_pool_t* pool);
zavkl_error_t* zavkl_sl_append(zavkl_sl_node_t** list, uint32_t tag, void* data, apr_pool_t* pool);

void zavkl_sl_update(zavkl_sl_node_t* node, uint32_t tag, void* data);
void zavkl_sl_delete_next(zavkl_sl_node_t* node);
void zavkl_sl_destroy(zavkl_sl_node_t** list);

/* NULL gives NULL. */
zavkl_sl_node_t* zavkl_sl_get_n(zavkl_sl_node_t* list, uint64_t n); /* from 0; NULL past the end */
void* zavkl_sl_get_data(const zavkl_sl_node_t* node);
void* zavkl_sl_get_data_tag(const zavkl_sl_node_t* node, uint32_t* tag); /* the tag is optional */

void zavkl_sl_walk(zavkl_sl_node_t* list, zavkl_walk_fn visit, void* user);
int32_t zavkl_sl_walk_int_first(zavkl_sl_node_t* list, zavkl_walk_int_fn visit, void* user);
void* zavkl_sl_walk_ptr_first(zavkl_sl_node_t* list, zavkl_walk_ptr_fn visit, void* user);
zavkl_error_t* zavkl_sl_walk_err_first(zavkl_sl_node_t* list, zavkl_walk_err_fn visit, void* user);

/* ---- Stacks ---- */

typedef struct zavkl_stk_t {
    zavkl_sl_node_t* top;
    uint64_t count;
} zavkl_stk_t;

zavkl_error_t* zavkl_stk_create(zavkl_stk_t** stack, apr_pool_t* pool);
zavkl_error_t* zavkl_stk_push(zavkl_stk_t* stack, uint32_t tag, void* data, apr_pool_t* pool);

/* The top's data. An empty stack gives NULL, but so may an element: the count tells them apart. */
void* zavkl_stk_pop(zavkl_stk_t* stack);
void* zavkl_stk_get_data(const zavkl_stk_t* stack, uint32_t* tag); /* the tag is optional */

uint64_t zavkl_stk_count(const zavkl_stk_t* stack);

/* Empties the stack, which stays usable. */
void zavkl_stk_destroy(zavkl_stk_t* stack);

/* The copy shares the data but no node. A NULL source gives an empty stack. */
zavkl_error_t* zavkl_stk_copy(const zavkl_stk_t* source, zavkl_stk_t** copy, apr_pool_t* pool);

/* From the top down; the stack may be NULL. */
void zavkl_stk_walk(const zavkl_stk_t* stack, zavkl_walk_fn visit, void* user);
void* zavkl_stk_walk_ptr_first(const zavkl_stk_t* stack, zavkl_walk_ptr_fn visit, void* user);
zavkl_error_t* zavkl_stk_walk_err_first(const zavkl_stk_t* stack, zavkl_walk_err_fn visit, void* user);

ZAVKL_END_API

#endif
