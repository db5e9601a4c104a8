// Lists of reusable cells. No cell ever leaves its list, so callbacks may free and add cells during a walk.

#include <zavkl/cdlist.h>

#include "kernel/containers/nodes.hpp"

using namespace zav;

namespace {

using Cell = zavkl_cdl_cell_t;

bool is_free(const Cell* cell) {
    return !(cell->flags & ZAVKL_CDL_OCCUPIED);
}

auto all_around(Cell* handle) {
    return [handle](auto stop_at) {
        for (Cell* cell = handle; cell; cell = cell->prev) {
            if (stop_at(cell)) return;
        }
        if (handle) onwards(handle->next)(stop_at);
    };
}

template <typename Order>
auto occupied(Order order) {
    return [order](auto stop_at) { order([&](Cell* cell) { return !is_free(cell) && stop_at(cell); }); };
}

auto walk_order(Cell* handle) {
    return occupied(all_around(handle));
}

auto first_to_last(Cell* list) {
    return occupied(onwards(first_of(list)));
}

Cell* make_cell(uint32_t tag, void* data, apr_pool_t* pool) {
    Cell* cell = pool_new<Cell>(pool);
    *cell = {.tag = tag, .flags = ZAVKL_CDL_OCCUPIED, .data = data};
    return cell;
}

}  // namespace

zavkl_error_t* zavkl_cdl_append(Cell** list, uint32_t tag, void* data, Cell** out, apr_pool_t* pool) {
    return add_node<Cell>(Place::kLast, list, make_cell(tag, data, pool), out);
}

zavkl_error_t* zavkl_cdl_prepend(Cell** list, uint32_t tag, void* data, Cell** out, apr_pool_t* pool) {
    return add_node<Cell>(Place::kFirst, list, make_cell(tag, data, pool), out);
}

zavkl_error_t* zavkl_cdl_add(Cell** list, uint32_t tag, void* data, Cell** out, apr_pool_t* pool) {
    return add_node<Cell>(Place::kAfter, list, make_cell(tag, data, pool), out);
}

zavkl_error_t* zavkl_cdl_insert_before(Cell* cell, Cell* lone) {
    return insert_node(Place::kBefore, cell, lone, ZAVKL_EC_DL_INSERT);
}

zavkl_error_t* zavkl_cdl_insert_after(Cell* cell, Cell* lone) {
    return insert_node(Place::kAfter, cell, lone, ZAVKL_EC_DL_INSERT);
}

void zavkl_cdl_destroy(Cell** list) {
    *list = nullptr;
}

Cell* zavkl_cdl_get_first(Cell* list) {
    return first_of(list);
}

Cell* zavkl_cdl_get_last(Cell* list) {
    return last_of(list);
}

Cell* zavkl_cdl_get_n(Cell* list, uint64_t n) {
    return find_node<Cell>(first_to_last(list), [&](Cell*) { return n-- == 0; });
}

Cell* zavkl_cdl_get_free(Cell* list) {
    return find_node<Cell>(all_around(list), is_free);
}

Cell* zavkl_cdl_get_ready(Cell* list) {
    Cell* cell = zavkl_cdl_get_free(list);
    zavkl_cdl_set_occupied(cell);
    return cell;
}

uint64_t zavkl_cdl_count(Cell* list) {
    return count_nodes(walk_order(list));
}

void* zavkl_cdl_get_data(const Cell* cell) {
    return element_of(cell);
}

uint32_t zavkl_cdl_get_tag(const Cell* cell) {
    return cell ? cell->tag : 0;
}

void zavkl_cdl_set_data(Cell* cell, void* data) {
    if (cell) cell->data = data;
}

void zavkl_cdl_set_tag(Cell* cell, uint32_t tag) {
    if (cell) cell->tag = tag;
}

void zavkl_cdl_set_data_tag(Cell* cell, void* data, uint32_t tag) {
    if (cell) set_element(cell, tag, data);
}

void zavkl_cdl_set_occupied(Cell* cell) {
    if (cell) cell->flags |= ZAVKL_CDL_OCCUPIED;
}

void zavkl_cdl_set_free(Cell* cell) {
    if (cell) cell->flags &= ~uint32_t{ZAVKL_CDL_OCCUPIED};
}

void zavkl_cdl_set_allfree(Cell* list) {
    for (Cell* cell = first_of(list); cell; cell = cell->next) zavkl_cdl_set_free(cell);
}

void zavkl_cdl_set_free_obj(Cell* list, const void* data) {
    if (data)
        zavkl_cdl_set_free(find_node<Cell>(walk_order(list), [&](Cell* cell) { return cell->data == data; }));
}

void zavkl_cdl_walk(Cell* list, zavkl_walk_fn visit, void* user) {
    walk(walk_order(list), visit, user);
}

int32_t zavkl_cdl_walk_int_first(Cell* list, zavkl_walk_int_fn visit, void* user) {
    return walk(walk_order(list), visit, user);
}

void* zavkl_cdl_walk_ptr_first(Cell* list, zavkl_walk_ptr_fn visit, void* user) {
    return walk(walk_order(list), visit, user);
}

zavkl_error_t* zavkl_cdl_walk_err_first(Cell* list, zavkl_walk_err_fn visit, void* user) {
    return walk(walk_order(list), visit, user);
}

zavkl_error_t* zavkl_cdl_walk_err_or_ptr_first(Cell* list, zavkl_walk_err_or_ptr_fn visit, void* user,
                                               void** out) {
    return walk(walk_order(list), visit, user, out);
}

void zavkl_cdl_walk_free(Cell* list, zavkl_walk_int_fn test, void* user) {
    walk_order(list)([&](Cell* cell) {
        if (test(cell->tag, cell->data, user)) zavkl_cdl_set_free(cell);
        return false;
    });
}

Cell* zavkl_cdl_walk_node_first(Cell* list, zavkl_walk_int_fn test, void* user) {
    return find_node<Cell>(walk_order(list), [&](Cell* cell) { return test(cell->tag, cell->data, user); });
}

void zavkl_cdl_flwalk(Cell* list, zavkl_walk_fn visit, void* user) {
    walk(first_to_last(list), visit, user);
}

zavkl_error_t* zavkl_cdl_flwalk_err_first(Cell* list, zavkl_walk_err_fn visit, void* user) {
    return walk(first_to_last(list), visit, user);
}

zavkl_error_t* zavkl_cdl_flwalk_err_or_ptr_first(Cell* list, zavkl_walk_err_or_ptr_fn visit, void* user,
                                                 void** out) {
    return walk(first_to_last(list), visit, user, out);
}
