/* Lists of reusable cells.
 *
 * Cells come from a pool and stay in their list: one that is no longer needed is marked free and handed
 * out again. Any cell names the list, and NULL is the empty one. "Walk order" is that cell, then those
 * before it going backwards, then those after it. Walks and counts skip free cells. */
#ifndef ZAVKL_CDLIST_H
#define ZAVKL_CDLIST_H

#include <zavkl/walk.h>

ZAVKL_BEGIN_API

enum { ZAVKL_CDL_OCCUPIED = 1 };

typedef struct zavkl_cdl_cell_t {
    uint32_t tag;
    uint32_t flags;
    struct zavkl_cdl_cell_t* prev;
    struct zavkl_cdl_cell_t* next;
    void* data; /* not owned */
} zavkl_cdl_cell_t;

/* A new occupied cell at the end, at the start, and directly behind *list, which changes only when the
 * list was empty. `out` may be NULL. These never fail. */
zavkl_error_t* zavkl_cdl_append(zavkl_cdl_cell_t** list, uint32_t tag, void* data, zavkl_cdl_cell_t** out,
                                apr_pool_t* pool);
zavkl_error_t* zavkl_cdl_prepend(zavkl_cdl_cell_t** list, uint32_t tag, void* data, zavkl_cdl_cell_t** out,
                                 apr_pool_t* pool);
zavkl_error_t* zavkl_cdl_add(zavkl_cdl_cell_t** list, uint32_t tag, void* data, zavkl_cdl_cell_t** out,
                             apr_pool_t* pool);

/* Link a cell that is in no list; they fail when either is NULL. */
zavkl_error_t* zavkl_cdl_insert_before(zavkl_cdl_cell_t* cell, zavkl_cdl_cell_t* lone);
zavkl_error_t* zavkl_cdl_insert_after(zavkl_cdl_cell_t* cell, zavkl_cdl_cell_t* lone);

/* Forgets the list. */
void zavkl_cdl_destroy(zavkl_cdl_cell_t** list);

/* ---- Finding cells. NULL stands for none. ---- */

/* Free or not. */
zavkl_cdl_cell_t* zavkl_cdl_get_first(zavkl_cdl_cell_t* list);
zavkl_cdl_cell_t* zavkl_cdl_get_last(zavkl_cdl_cell_t* list);

/* The n-th occupied cell from the first, counted from 0. */
zavkl_cdl_cell_t* zavkl_cdl_get_n(zavkl_cdl_cell_t* list, uint64_t n);

/* The first free cell in walk order; get_ready also marks it occupied. */
zavkl_cdl_cell_t* zavkl_cdl_get_free(zavkl_cdl_cell_t* list);
zavkl_cdl_cell_t* zavkl_cdl_get_ready(zavkl_cdl_cell_t* list);

uint64_t zavkl_cdl_count(zavkl_cdl_cell_t* list);

/* ---- Reading and changing cells. NULL gives NULL or 0, and changes nothing. ---- */

void* zavkl_cdl_get_data(const zavkl_cdl_cell_t* cell);
uint32_t zavkl_cdl_get_tag(const zavkl_cdl_cell_t* cell);
void zavkl_cdl_set_data(zavkl_cdl_cell_t* cell, void* data);
void zavkl_cdl_set_tag(zavkl_cdl_cell_t* cell, uint32_t tag);
void zavkl_cdl_set_data_tag(zavkl_cdl_cell_t* cell, void* data, uint32_t tag);
void zavkl_cdl_set_occupied(zavkl_cdl_cell_t* cell);
void zavkl_cdl_set_free(zavkl_cdl_cell_t* cell);
void zavkl_cdl_set_allfree(zavkl_cdl_cell_t* list);

/* Frees the first occupied cell in walk order that holds the data. */
void zavkl_cdl_set_free_obj(zavkl_cdl_cell_t* list, const void* data);

/* ---- In walk order. A callback may free any cell, its own too. ---- */

void zavkl_cdl_walk(zavkl_cdl_cell_t* list, zavkl_walk_fn visit, void* user);
int32_t zavkl_cdl_walk_int_first(zavkl_cdl_cell_t* list, zavkl_walk_int_fn visit, void* user);
void* zavkl_cdl_walk_ptr_first(zavkl_cdl_cell_t* list, zavkl_walk_ptr_fn visit, void* user);
zavkl_error_t* zavkl_cdl_walk_err_first(zavkl_cdl_cell_t* list, zavkl_walk_err_fn visit, void* user);
zavkl_error_t* zavkl_cdl_walk_err_or_ptr_first(zavkl_cdl_cell_t* list, zavkl_walk_err_or_ptr_fn visit,
                                               void* user, void** out);

/* Of the cells whose callback returns other than 0, the one frees all and the other returns the first. */
void zavkl_cdl_walk_free(zavkl_cdl_cell_t* list, zavkl_walk_int_fn test, void* user);
zavkl_cdl_cell_t* zavkl_cdl_walk_node_first(zavkl_cdl_cell_t* list, zavkl_walk_int_fn test, void* user);

/* ---- From the first cell to the last ---- */

void zavkl_cdl_flwalk(zavkl_cdl_cell_t* list, zavkl_walk_fn visit, void* user);
zavkl_error_t* zavkl_cdl_flwalk_err_first(zavkl_cdl_cell_t* list, zavkl_walk_err_fn visit, void* user);
zavkl_error_t* zavkl_cdl_flwalk_err_or_ptr_first(zavkl_cdl_cell_t* list, zavkl_walk_err_or_ptr_fn visit,
                                                 void* user, void** out);

ZAVKL_END_API

#endif
