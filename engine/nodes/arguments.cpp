// Reading an argument chain: by position, one by one, or by consuming its elements.
#include <zav/arguments.h>
#include <zav/object.h>

#include <cstdarg>
#include <cstring>
#include <utility>

namespace {

zavkl_obj_t* object_of(const zav_ast_t* element) {
    return element ? static_cast<zavkl_obj_t*>(element->value) : nullptr;
}

// Null for a positional argument.
const char* label_of(const zav_ast_t& element) {
    if (!(element.flags & ZAV_AST_FLAG_NAMED) || !element.child2) return nullptr;
    return static_cast<const zav_ast_symbol_t*>(element.child2->value)->name;
}

// The filter is a set of bits, so passing both kinds selects each element.
bool selects(uint32_t filter, const zav_ast_t& element) {
    return filter & (element.flags & ZAV_AST_FLAG_NAMED ? ZAV_ITER_NAMED : ZAV_ITER_POSITIONAL);
}

// The element behind the current one, whatever its kind. The head's parent is no argument.
zav_ast_t* successor(const zav_ast_iter_t& iterator) {
    const zav_ast_t* current = iterator.current;
    // For f(1, 2) the head holds 2 and `last` holds 1: chain order gives 2, 1 through child1, and
    // source order gives 1, 2 through parent.
    if (iterator.mode == ZAV_ITER_CHAIN_ORDER) return current ? current->child1 : iterator.head;
    // The comparison with the head also covers an empty chain, where both pointers are null.
    if (iterator.mode != ZAV_ITER_SOURCE_ORDER || current == iterator.head) return nullptr;
    return current ? current->parent : iterator.last;
}

// `name` is null for a positional argument.
zavkl_obj_t* consume(zav_ast_t* element, const char* name) {
    for (; element; element = element->parent) {
        if (element->flags & ZAV_AST_FLAG_CONSUMED) continue;
        const char* label = label_of(*element);
        // With a null on either side the pointers are compared, which is true only if both are
        // null: a positional element for a positional request.
        if (label && name ? std::strcmp(label, name) == 0 : label == name) {
            // The mark stays on the node, so the next call finds the following match.
            element->flags |= ZAV_AST_FLAG_CONSUMED;
            break;
        }
    }
    return object_of(element);
}

uint32_t first_mismatch(zav_ast_t* chain, va_list types) {
    zav_ast_iter_t iterator;
    zav_ast_arg_iter_init(&iterator, chain, ZAV_ITER_SOURCE_ORDER, ZAV_ITER_POSITIONAL | ZAV_ITER_NAMED);
    for (uint32_t number = 1; const zav_ast_t* element = zav_ast_arg_iter_next(&iterator); ++number) {
        const uint32_t type = va_arg(types, uint32_t);
        // A zero ends the caller's list, so this means more arguments than types. Fewer arguments
        // than types are no mismatch: the loop ends and gives 0.
        if (type == 0) return ZAV_ARG_TYPES_EXHAUSTED;
        if (!element->value || !zav_obj_get_data(object_of(element), type)) return number;
    }
    return 0;
}

}  // namespace

int zav_ast_arg_num(const zav_ast_t* chain) {
    return zav_ast_llist_count(chain);
}

zavkl_obj_t* zav_ast_arg_getobj(const zav_ast_t* chain) {
    return object_of(chain);
}

zavkl_obj_t* zav_ast_arg_getobjn(const zav_ast_t* chain, uint32_t index, int* count) {
    return zav_ast_arg_getobjnamen(chain, index, count, nullptr);
}

zavkl_obj_t* zav_ast_arg_getobjnamen(const zav_ast_t* chain, uint32_t index, int* count, const char** name) {
    // A count of zero or less asks for counting; the result is stored so that a caller's loop over
    // the indexes counts only once.
    if (*count <= 0) *count = zav_ast_llist_count(chain);
    if (std::cmp_greater_equal(index, *count)) return nullptr;
    // The head is the last argument, so index 0 of 3 lies 2 steps behind it. The check above keeps
    // the subtraction from wrapping.
    for (uint32_t behind = *count - 1 - index; chain && behind > 0; --behind) chain = chain->child1;
    // For a positional argument *name is not written, so the caller must set it beforehand.
    if (chain && name && label_of(*chain)) *name = label_of(*chain);
    return object_of(chain);
}

int zav_ast_arg_iter_init(zav_ast_iter_t* iterator, zav_ast_t* chain, uint32_t mode, uint32_t filter) {
    *iterator = {.head = chain, .mode = mode, .filter = filter};
    int selected = 0;
    for (; chain; chain = chain->child1) {
        // The final assignment leaves the chain's end in `last`, where iteration in source order
        // begins.
        iterator->last = chain;
        selected += selects(filter, *chain);
    }
    return selected;
}

zav_ast_t* zav_ast_arg_iter_next(zav_ast_iter_t* iterator) {
    // `current` is not changed at the end, so further calls keep returning null.
    while (zav_ast_t* element = successor(*iterator)) {
        iterator->current = element;
        if (selects(iterator->filter, *element)) return element;
    }
    return nullptr;
}

zavkl_error_t* zav_ast_arg_walk_err_first(zav_ast_t* chain, zav_ast_walk_err_fn visit, void* data) {
    return zav_ast_llist_walk_err_first(chain, visit, data);
}

uint32_t zav_ast_check_args_types(zav_ast_t* chain, ...) {
    va_list types;
    va_start(types, chain);
    const uint32_t mismatch = first_mismatch(chain, types);
    va_end(types);
    return mismatch;
}

// The search runs from the given element through its parents, towards later arguments. To cover
// the whole chain it must start at the end, which zav_ast_llist_last finds.
zavkl_obj_t* zav_ast_llist_get_next_norm_farg_val(zav_ast_t* element) {
    return consume(element, nullptr);
}

zavkl_obj_t* zav_ast_llist_get_next_named_farg_val(zav_ast_t* element, const char* name) {
    return consume(element, name);
}
