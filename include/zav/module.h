/* Plug-in modules: shared libraries that export a descriptor under the module's name.
 *
 *     ZAVKL_BEGIN_API
 *     extern zav_moddesc_t example;
 *     ZAVKL_END_API
 *
 *     zav_moddesc_t example = {ZAV_MODULE_INTERFACE_MAJOR, ZAV_MODULE_INTERFACE_MINOR, NULL, NULL,
 *                              ZAV_MODULE_SIGNATURE, start, stop};
 *
 * The code and the static data of a module that has been started stay in memory until the process ends,
 * because methods and cleanups may still point to them. Its functions can thus be called after its
 * `terminate`, and should then fail or do nothing; and `init` may find what an earlier load left.
 *
 * The loader is for the interpreter's thread only. */
#ifndef ZAV_MODULE_H
#define ZAV_MODULE_H

#include <apr_dso.h>
#include <zav/types.h>

ZAVKL_BEGIN_API

#define ZAV_MODULE_SIGNATURE 0x8d37077fu

/* A module must have been built for this major version. */
enum { ZAV_MODULE_INTERFACE_MAJOR = 1, ZAV_MODULE_INTERFACE_MINOR = 0 };

typedef struct zav_moddesc_t zav_moddesc_t;

struct zav_moddesc_t {
    int32_t version_major;
    int32_t version_minor;
    const char* name; /* set by the loader */
    apr_pool_t* pool; /* set by the loader: the module's own, destroyed after `terminate` */
    uint32_t signature;

    /* `pool` is the loading caller's, and temporary. If this fails, `terminate` is called with NULL. */
    zavkl_error_t* (*init)(zav_moddesc_t* self, zav_parser_t* parser, apr_pool_t* pool);

    /* May be NULL. `argument` is the parser when a script unloads the module. At shut-down it is the
     * host's, and the object engine has stopped already. */
    zavkl_error_t* (*terminate)(zav_moddesc_t* self, void* argument);

    void* reserved[2];
};

/* A loaded module. Destroying its pool unloads it. */
typedef struct zav_module_t {
    const char* name;
    apr_pool_t* pool;
    apr_dso_handle_t* library;
    void* terminate_argument;
    zav_moddesc_t* descriptor; /* NULL until it has passed the checks */
} zav_module_t;

/* The first node of the list of zav_module_t, in load order. Only the loader writes it. */
extern struct zavkl_dl_node_t* ZavModulesList;

/* For hosts that link their modules in; the library does not use them. */
extern void* zavhost_preloaded_modules;
extern void* zavhost_prelinked_modules;
extern void* zav_prelinked_module_symbols;

/* Entry points for the host that have nothing to do. */
zavkl_error_t* zav_mod_engine_init(void);
zavkl_error_t* zav_mod_setup_prelinked_modules(void);
zavkl_error_t* zav_mod_print_modules(void);

/* Without a file, takes the first [lib]NAME[-DIGITS].so in or below the module directory. */
zavkl_error_t* zav_mod_load_module(zav_parser_t* parser, const char* name, const char* file,
                                   apr_pool_t* pool);
zavkl_error_t* zav_mod_load_file(zav_parser_t* parser, const char* name, const char* file, apr_pool_t* pool);

/* `argument` goes to the module's `terminate`, whose failure is only printed. */
zavkl_error_t* zav_mod_unload(void* argument, const char* name);

/* In load order. The host calls it after zav_obj_engine_terminate. */
void zav_mod_unload_all(void* argument);

/* Stops the module and unloads its library, and leaves the record on the list. */
void zav_mod_unload_record(zav_module_t* module, void* argument);

/* The cleanup of a record's pool: zav_mod_unload_record, and removal from the list. */
apr_status_t zav_mod_record_cleanup(void* module);

ZAVKL_END_API

#endif
