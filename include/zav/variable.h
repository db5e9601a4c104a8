/* Variables, and the table of them that every script object has.
 *
 * A variable holds one use count on its value. Wherever a parser or an out-parameter is taken, it may be
 * NULL. */
#ifndef ZAV_VARIABLE_H
#define ZAV_VARIABLE_H

#include <zav/types.h>

ZAVKL_BEGIN_API

enum { ZAV_VAR_MODEL = 1, ZAV_VAR_READONLY = 2 };

/* Emitted on a variable before and after its value is replaced, with the parser as data. */
extern uint32_t ZavVarPreChanSignal;
extern uint32_t ZavVarPostChanSignal;

/* Registers the two signals; runs before zav_obj_engine_init. */
zavkl_error_t* zav_var_engine_init(void);

/* A variable in no table, without a value. It ends with `pool` at the latest. */
zavkl_error_t* zav_var_create(zavkl_obj_t** out, const char* name, apr_pool_t* pool);

/* Takes the variable out of its table and releases its value. */
void zav_var_destroy(zavkl_obj_t* variable);

/* Stores an object or NULL and tests the old value for deletion. Fails on a read-only variable. */
zavkl_error_t* zav_var_assign(zavkl_obj_t* variable, zavkl_obj_t* value, zav_parser_t* parser);

zavkl_obj_t* zav_var_get_object(zavkl_obj_t* variable);
const char* zav_var_get_name(zavkl_obj_t* variable);
void zav_var_set_flags(zavkl_obj_t* variable, uint32_t bits);
uint32_t zav_var_get_flags(zavkl_obj_t* variable);
void zav_var_clear_flags(zavkl_obj_t* variable, uint32_t bits);

/* Fails with ZavObjectVarEC when the name is taken. */
zavkl_error_t* zav_obj_add_variable(zavkl_obj_t* object, const char* name, zavkl_obj_t* value,
                                    zavkl_obj_t** out_variable, zav_parser_t* parser);
zavkl_obj_t* zav_obj_get_variable(zavkl_obj_t* object, const char* name);
uint32_t zav_obj_count_variables(zavkl_obj_t* object);
void zav_obj_del_variable(zavkl_obj_t* object, const char* name);

/* Walks go in the order of insertion and end at the first error. */
typedef zavkl_error_t* (*zav_var_walk_fn)(zavkl_obj_t* variable, const char* name, void* user);
zavkl_error_t* zav_obj_walk_variables_err(zavkl_obj_t* object, zav_var_walk_fn visit, void* user);

ZAVKL_END_API

#endif
