/* Integer, the class of exact signed 64-bit integers.
 *
 * All the number classes' constructors take the same last four arguments: object flags to set, the parser
 * context of whose line the new object is a temporary (or NULL), the pool with which it ends at the latest,
 * and a pool for the call alone. Their setters and readers fail with ZavWrongObjTypeEC for an object of
 * another class, and then leave the outputs alone. */
#ifndef ZAV_INTEGER_H
#define ZAV_INTEGER_H

#include <zav/types.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavIntegerClass;

/* A shared 0, and a result node around it with which a method may answer. */
extern zavkl_obj_t* ZavIntZeroObject;
extern zav_ast_t* ZavIntZeroOast;

zavkl_error_t* zav_intc_engine_init(zav_hostctx_t* host, apr_pool_t* temporary);
zavkl_error_t* zav_intc_engine_init2(apr_pool_t* temporary);

zavkl_error_t* zav_intc_instance_create(zavkl_obj_t** out, int64_t value, uint32_t flags,
                                        zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);

/* Emits ZavObjChanSignal. */
zavkl_error_t* zav_intc_set_data(zavkl_obj_t* object, int64_t value);
zavkl_error_t* zav_intc_get_data(zavkl_obj_t* object, int64_t* value);

/* Creates the negation in ZavObjectsPool: an Integer, or for INT64_MIN a BigInteger. */
zavkl_error_t* intc_uminus(int64_t value, zavkl_obj_t** out, zav_parser_t* parser, apr_pool_t* temporary);

ZAVKL_END_API

#endif
