/* The registry of data types: the ids under which script objects keep their native data.
 *
 * Registering and deregistering are safe from any thread; naming is not while another one registers. */
#ifndef ZAV_DATATYPE_H
#define ZAV_DATATYPE_H

#include <zav/types.h>

ZAVKL_BEGIN_API

enum {
    ZAV_DTYPE_INTEGER = 1,
    ZAV_DTYPE_FLOAT = 2,
    ZAV_DTYPE_STRING = 3,
    ZAV_DTYPE_CLASS = 4,
    ZAV_DTYPE_PACKAGE = 5,
    ZAV_DTYPE_FUNC = 6,
    ZAV_DTYPE_EXCEPTION = 7,
    ZAV_DTYPE_ARRAY = 8,
    ZAV_DTYPE_VECTOR = 9,
    ZAV_DTYPE_MATRIX = 10,
    ZAV_DTYPE_BIGINTEGER = 11,
    ZAV_DTYPE_BIGFLOAT = 12,
    ZAV_DTYPE_RATIONAL = 13,
    ZAV_DTYPE_COMPLEX = 14,
    ZAV_DTYPE_RANDOM = 15,
    ZAV_DTYPE_SYMBOL = 16,
    ZAV_DTYPE_GROUP = 17,
    ZAV_DTYPE_TIME = 18,
    ZAV_DTYPE_IO = 19,
    ZAV_DTYPE_BITARRAY = 20,
    ZAV_DTYPE_HASH = 21,

    ZAV_DTYPE_FIRST_DYNAMIC = 100
};

/* Starts an empty registry, which lasts as long as the pool; zav_obj_engine_init calls this. */
zavkl_error_t* zav_objdtyp_init(apr_pool_t* parent);

/* Registers `*id`, or stores a new id there if it is 0. The name may be NULL. Fails if the id or the name
 * is taken. */
zavkl_error_t* zav_objdtyp_register(uint32_t* id, const char* name);

/* An id that is not registered is ignored. */
zavkl_error_t* zav_objdtyp_deregister(uint32_t id);

/* Copies as much of the type's name as fits and returns its full length. For an id that is not registered
 * it returns 0 and leaves the buffer alone. */
int zav_objdtyp_name(uint32_t id, char* buffer, size_t size);

ZAVKL_END_API

#endif
