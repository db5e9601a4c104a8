/* The registry of kernel object types. Registration is locked, but the look-ups are not: register types
 * before other threads use them. */
#ifndef ZAVKL_OBJTYPE_H
#define ZAVKL_OBJTYPE_H

#include <zavkl/object.h>
#include <zavkl/strlist.h>

ZAVKL_BEGIN_API

typedef zavkl_error_t* (*zavkl_objtype_create_fn)(const char* object_name, zavkl_obj_t** out,
                                                  apr_pool_t* pool);

/* Hands out codes from 1 up. The names are copied; without a constructor, objects are plain kernel objects.
 * Fails with ZAVKL_EC_TYPE_NAME_EXISTS when one of the names is taken. */
zavkl_error_t* zavkl_objtype_register(uint32_t* code, const zavkl_strlist_t* names,
                                      zavkl_objtype_create_fn create);

zavkl_error_t* zavkl_objtype_create_object(const char* type_name, const char* object_name, zavkl_obj_t** out,
                                           apr_pool_t* pool);
int zavkl_objtype_is_names_exist(const zavkl_strlist_t* names);

/* 0 when no type has the name. */
uint32_t zavkl_objtype_query_typecode(const char* name);

ZAVKL_END_API

#endif
