/* The class Symbol: one object for each name, kept until the engine stops. */
#ifndef ZAV_SYMBOL_H
#define ZAV_SYMBOL_H

#include <zav/types.h>

ZAVKL_BEGIN_API

extern zavkl_obj_t* ZavSymbolClass;

zavkl_error_t* zav_symbc_engine_init(apr_pool_t* parent, apr_pool_t* temporary);
zavkl_error_t* zav_symbc_engine_init2(apr_pool_t* temporary);
zavkl_error_t* zav_symbc_engine_terminate(void);

/* The Symbol of that name. The flags, the parser and the pools matter only when it is new. */
zavkl_error_t* zav_symbc_instance_create(zavkl_obj_t** out, const char* name, uint32_t flags,
                                         zav_parser_t* parser, apr_pool_t* pool, apr_pool_t* temporary);

/* The name lasts as long as the Symbol. Fails with ZavWrongObjTypeEC for any other object. */
zavkl_error_t* zav_symbc_get_str(zavkl_obj_t* symbol, const char** out);

ZAVKL_END_API

#endif
