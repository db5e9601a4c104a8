/* Kernel objects: a type word, a name, a user pointer, a pool, cleanups, children and signals.
 *
 * An object ends by zavkl_obj_destroy, with its parent, with its own pool or with the pool it was created
 * in. On every road it emits ZAVKL_SIG_DESTROYED, runs its cleanups once, destroys its children and leaves
 * its parent, in that order. One thread at a time works on an object, and on the objects of one pool. */
#ifndef ZAVKL_OBJECT_H
#define ZAVKL_OBJECT_H

#include <zavkl/walk.h>

ZAVKL_BEGIN_API

typedef struct zavkl_obj_t zavkl_obj_t;

/* The registries of object types and signal types exist between these two calls. */
zavkl_error_t* zavkl_obj_engine_init(apr_pool_t* parent);
zavkl_error_t* zavkl_obj_engine_terminate(void);

/* The name, which may be NULL, is copied. With a NULL pool no enclosing pool ends the object. */
zavkl_error_t* zavkl_obj_create(zavkl_obj_t** out, const char* name, apr_pool_t* pool);

/* Does nothing to an object whose destruction has begun. */
void zavkl_obj_destroy(zavkl_obj_t* object);

/* The same as a container's walk callback, and as an APR cleanup that leaves the object's pool alone. */
void zavkl_obj_destroy_callback(uint32_t tag, void* object, void* user);
apr_status_t zavkl_obj_cleanup(void* object);

/* The old name stays readable as long as the object lives, and a child keeps the place in its parent's
 * index that it had under it. */
zavkl_error_t* zavkl_obj_set_name(zavkl_obj_t* object, const char* name);
const char* zavkl_obj_get_name(const zavkl_obj_t* object);
zavkl_error_t* zavkl_obj_set_type(zavkl_obj_t* object, uint32_t type);
uint32_t zavkl_obj_get_type(const zavkl_obj_t* object);
zavkl_error_t* zavkl_obj_set_data(zavkl_obj_t* object, void* data);
void* zavkl_obj_get_data(const zavkl_obj_t* object);

/* Created on the first request, and destroyed with the object. */
apr_pool_t* zavkl_obj_get_pool(zavkl_obj_t* object);

/* ---- Children. They die with their parent, in the order they were added, unless they are removed. ---- */

/* Fails with ZAVKL_EC_CHILD_NAME_EXISTS when a child has that name already. */
zavkl_error_t* zavkl_obj_addc(zavkl_obj_t* parent, zavkl_obj_t* child);
zavkl_obj_t* zavkl_obj_getc(const zavkl_obj_t* parent, const char* name);

/* Removes the child of that name or, without a name, `child`, and returns it. */
zavkl_obj_t* zavkl_obj_removec(zavkl_obj_t* parent, const char* name, zavkl_obj_t* child);

/* Removes the first child for which `chosen` (type, child, user) is not 0, and returns it. */
zavkl_obj_t* zavkl_obj_removec_func(zavkl_obj_t* parent, zavkl_walk_int_fn chosen, void* user);

/* Calls `before` and `after` for each child, all of that between their calls for (0, NULL). */
zavkl_error_t* zavkl_obj_child_walk_err_first(zavkl_obj_t* parent, zavkl_walk_err_fn before,
                                              zavkl_walk_err_fn after, void* user);

/* ---- Cleanups. The first one registered runs first, then the others from the latest back. ---- */

typedef void (*zavkl_obj_cleanup_fn)(zavkl_obj_t* object, void* argument);

zavkl_error_t* zavkl_obj_cleanup_register(zavkl_obj_t* object, zavkl_obj_cleanup_fn cleanup, void* argument);

/* Frees the first entry with that function, in the order they would run. NULL when there is none. */
void* zavkl_obj_cleanup_deregister(zavkl_obj_t* object, zavkl_obj_cleanup_fn cleanup);

/* ---- Embedding
 *
 * An owner with very many objects can keep the record inside a block of its own. It starts an object by
 * storing {type, 0, data, kind, NULL}. While `extras` is NULL nobody is connected to the object and it has
 * nothing to free, so the owner may skip emissions and zavkl_obj_destroy. Nobody else reads these fields. */

typedef struct zavkl_obj_kind_t {
    apr_pool_t* parent_pool; /* of the pools of objects that have no home */
    int32_t signal;          /* one that all such objects carry besides ZAVKL_SIG_DESTROYED, or 0 */
    void (*cleanup)(zavkl_obj_t* object); /* runs before the registered cleanups */
    void (*release)(zavkl_obj_t* object); /* the last the kernel has to do with the record */
    /* One of its signals has gained a slot. What it returns, zavkl_obj_connect returns; the slot stays. */
    zavkl_error_t* (*connected)(zavkl_obj_t* object, int32_t code);
} zavkl_obj_kind_t;

struct zavkl_obj_t {
    uint32_t type;
    uint32_t state;
    void* data;
    const zavkl_obj_kind_t* kind;
    struct zavkl_obj_extras_t* extras;
};

/* Makes an embedded object end with the pool, as if it had been created in it. */
zavkl_error_t* zavkl_obj_set_home(zavkl_obj_t* object, apr_pool_t* pool);

ZAVKL_END_API

#endif
