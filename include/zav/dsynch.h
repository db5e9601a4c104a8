/* Binding a script variable to native storage.
 *
 * C code names a variable of an object and some variables of its own. Whenever the script variable is
 * assigned, or the object in it changes or is destroyed, the value's data is copied into the native
 * variables. Pointers that are stored point into the value and are good until the next refresh.
 *
 * A value of another class, or no value, stores zeros. So does one whose elements are of the wrong type,
 * which is also reported on standard error. */
#ifndef ZAV_DSYNCH_H
#define ZAV_DSYNCH_H

#include <zav/types.h>

ZAVKL_BEGIN_API

/* The kinds of slot. Each comment lists the pointers that make up the kind's descriptor. */
enum {
    ZAV_DSYNCH_INT = 1,     /* int64_t* */
    ZAV_DSYNCH_DOUBLE = 2,  /* double* */
    ZAV_DSYNCH_FVECTOR = 3, /* size_t* count, double** elements */
    ZAV_DSYNCH_IVECTOR = 4, /* size_t* count, int64_t** elements */
    ZAV_DSYNCH_FMATRIX = 5, /* five size_t* or NULL, size_t* rows, size_t* columns, double*** row_pointers */
    ZAV_DSYNCH_ARRAY_COUNT = 6, /* size_t* */

    /* These two fill arrays of the caller's, one entry for each element of an Array, and leave them alone
     * for any other value. Put a ZAV_DSYNCH_ARRAY_COUNT slot before them whose callback makes room, or
     * lowers the stored count to the room there is: no more entries than that count are written. */
    ZAV_DSYNCH_FVECTOR_ARRAY = 7, /* size_t** counts, double*** elements */
    ZAV_DSYNCH_FLOAT_ARRAY = 8,   /* double** values */

    ZAV_DSYNCH_BITARRAY = 9 /* zavkl_bitarr_t** */
};

typedef void (*zav_dsynch_fn)(void* data);

typedef struct zav_dsynch_slot_t {
    uint32_t kind;
    void* storage;          /* a copy of the descriptor */
    zav_dsynch_fn callback; /* called after every refresh of the slot; may be NULL */
    void* callback_data;
} zav_dsynch_slot_t;

typedef struct zav_dsynch_t {
    char* name;
    int32_t count;
    zav_dsynch_slot_t* slots;
} zav_dsynch_t;

/* Binds an existing variable with `count` slots, and refreshes them at once if it holds a value. Each of
 * `descriptors` is the address of an array of pointers, which is copied; what they point to must live as
 * long as the binding. That ends with the object or with `pool`, whichever goes first. `callbacks`,
 * `callback_data` and `out` may be NULL. */
zavkl_error_t* zav_obj_var_dsynch_add(zavkl_obj_t* object, const char* name, const uint32_t* kinds,
                                      void* const* descriptors, const zav_dsynch_fn* callbacks,
                                      void* const* callback_data, int count, zav_dsynch_t** out,
                                      zav_parser_t* parser, apr_pool_t* pool);

/* The slots that a binding connects to its variable and to the value; nothing else calls them. */
void dsynch_varprechan_slot(zavkl_obj_t* variable, int32_t code, void* destination, void* binding,
                            void* data);
void dsynch_varpostchan_slot(zavkl_obj_t* variable, int32_t code, void* destination, void* binding,
                             void* data);
void dsynch_objchan_slot(zavkl_obj_t* value, int32_t code, void* destination, void* binding, void* data);

ZAVKL_END_API

#endif
