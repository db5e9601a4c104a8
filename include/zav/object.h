/* Script objects: creation, flags, use counts, typed data and deletion; start and stop of the engine.
 *
 * An object lives while somebody holds a use count on it. One that nobody holds is deleted at the next
 * deletion test that reaches it: at the end of the line if it was made with a parser context, and at any
 * loop iteration. Raise the count of an object that must outlive a call into a script, unless it is that
 * call's receiver or argument. The engine is used from one thread at a time. */
#ifndef ZAV_OBJECT_H
#define ZAV_OBJECT_H

#include <zav/types.h>
#include <zavkl/object.h>

ZAVKL_BEGIN_API

/* Kernel types. */
enum { ZAV_CNT_OBJECT = 1, ZAV_CNT_VARIABLE = 2 };

enum {
    ZAV_OBJ_KEEP = 1, /* never deleted by the use-count test */
    ZAV_OBJ_MODEL = 2,
    ZAV_OBJ_MODEL_DIRTY = 4,
    ZAV_OBJ_NIL = 8,
    ZAV_OBJ_TRUE = 16,
    ZAV_OBJ_FALSE = 32
};

/* What ZavObjChanSignal carries when data was added or overwritten. */
typedef struct zav_obj_dslot_t {
    uint32_t id;
    void* data;
} zav_obj_dslot_t;

extern apr_pool_t* ZavObjectsPool;
extern zavkl_obj_t* ZavMainObject; /* the top-level scope, which holds the globals */
extern zavkl_obj_t* ZavObjectClass;
extern zavkl_obj_t* ZavPackageClass;
extern zavkl_obj_t* ZavMainClass; /* the class Class */

extern uint32_t ZavObjChanSignal;     /* on every object: its data changed */
extern uint32_t ZavCheckDelObjSignal; /* on the main object: a loop iteration begins */

/* Defines every built-in class, package and global function. A second start does nothing. */
zavkl_error_t* zav_obj_engine_init(zav_hostctx_t* host, apr_pool_t* parent);

/* Runs the "fini" methods of what the globals still reach, then frees every object. */
zavkl_error_t* zav_obj_engine_terminate(void);

/* Gives the class Object its methods; a step of zav_obj_engine_init. */
zavkl_error_t* zav_objc_engine_init(apr_pool_t* temporary);

/* A new object with a use count of 0; no "init" runs. `data`, `klass` and `parser` may be NULL. The object
 * ends with `pool` at the latest. */
zavkl_error_t* zav_obj_create(zavkl_obj_t** out, uint32_t id, void* data, uint32_t flags, zavkl_obj_t* klass,
                              zav_parser_t* parser, apr_pool_t* pool);

zavkl_error_t* zav_obj_set_class(zavkl_obj_t* object, zavkl_obj_t* klass);
zavkl_obj_t* zav_obj_get_class(zavkl_obj_t* object);
uint64_t zav_obj_id(zavkl_obj_t* object);
int zav_cnt_if_object(const zavkl_obj_t* object);
int zav_cnt_if_variable(const zavkl_obj_t* object);
void zav_obj_to_debug_str(zavkl_obj_t* object, char* buffer, size_t size);

void zav_obj_set_flags(zavkl_obj_t* object, uint32_t bits);
uint32_t zav_obj_get_flags(zavkl_obj_t* object);
void zav_obj_clear_flags(zavkl_obj_t* object, uint32_t bits);

/* Clears the bits and tells whether any of them was set. */
int zav_obj_test_clear_flags(zavkl_obj_t* object, uint32_t bits);

/* ---- Data slots. The data stays its provider's, who frees it in "fini" and in a kernel cleanup. ---- */

/* Fails with ZavObjectDataEC when the object already has data of that type. */
zavkl_error_t* zav_obj_add_data(zavkl_obj_t* object, void* data, uint32_t id);

/* NULL when the object has no data of that type. */
void* zav_obj_get_data(zavkl_obj_t* object, uint32_t id);

zavkl_error_t* zav_obj_copy_todata(zavkl_obj_t* object, const void* source, size_t size, uint32_t id);
void zav_obj_rem_data(zavkl_obj_t* object, uint32_t id);

/* 0 when every object that is present has data of its id (0 accepts any). Otherwise the place, from 1, of
 * the first missing object that `required` asks for, or of the offender among the objects present. */
uint32_t zav_obj_check_adata(uint32_t count, zavkl_obj_t* const* objects, const uint32_t* required,
                             const uint32_t* ids);

/* The same with the ids as further arguments; an id of 0 ends the check with the complement of its index. */
uint32_t zav_obj_check_data(uint32_t count, zavkl_obj_t* const* objects, const uint32_t* required, ...);

/* ---- Use counts and deletion ---- */

void zav_obj_inc_used(zavkl_obj_t* object);

/* Never deletes; follow it with zav_obj_checkdel. */
void zav_obj_dec_used(zavkl_obj_t* object);

/* Deletes an object that is neither kept nor held, and tells whether it was such a one. While the
 * interpreter still works with the object, the deletion waits until it is done. Failures are printed. */
int zav_obj_checkdel(zavkl_obj_t* object, int unused, zav_parser_t* parser);

/* Runs every "fini" and destroys the object whatever its count; its holders read it as absent from then
 * on. A "fini" written in C that fails leaves the object alive. */
zavkl_error_t* zav_obj_delete(zavkl_obj_t* object, zav_parser_t* parser);

/* Releases the object's variables, methods and package lists. */
void obj_deldata_func(zavkl_obj_t* object);

/* The slots of ZavCheckDelObjSignal and ZavParserEocSignal, whose data is the parser. The first deletes
 * all objects that nobody holds, the second those of them that were made with that parser. */
void zav_obj_checkdelobj_slot(zavkl_obj_t* emitter, int32_t code, void* destination, void* user,
                              void* parser);
void zav_obj_cycleend_slot(zavkl_obj_t* emitter, int32_t code, void* destination, void* user, void* parser);

ZAVKL_END_API

#endif
