/* The global functions (print, raise, import and the others) and the global variables of every script. */
#ifndef ZAV_GLOBALS_H
#define ZAV_GLOBALS_H

#include <zav/types.h>

ZAVKL_BEGIN_API

/* Binds them in the main object; the last step of zav_obj_engine_init. Reads ZavScriptArgv. */
zavkl_error_t* zav_objglobal_init(zav_hostctx_t* host, apr_pool_t* temporary);

ZAVKL_END_API

#endif
