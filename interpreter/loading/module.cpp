// Loading and unloading plug-in modules.
//
// A module's record lives in a pool whose cleanup unloads it, so every failure of a load just lets the pool
// go. Methods, cleanups and slots may still point into a module after it is unloaded; the code of one that
// was started therefore stays in memory.
#include <apr_strings.h>
#include <zav/errors.h>
#include <zav/hooks.h>
#include <zav/module.h>
#include <zav/session.h>
#include <zavkl/dllist.h>

#include <cstring>
#include <zavxx/owners.hpp>

#include "interpreter/loading/module_search.hpp"
#include "interpreter/session/log.hpp"
#include "platform/os/binary.hpp"

// Loads a plug-in library, checks the descriptor it exports, starts it and keeps its record in
// ZavModulesList. A load by name alone first searches for the file and then takes the same way as
// a load by file. Unloading runs the record's cleanup, which stops the module, lets its library go
// and takes it off the list; the same cleanup serves a failed load and the end of ZavMainPool.
zavkl_dl_node_t* ZavModulesList;
void* zavhost_preloaded_modules;
void* zavhost_prelinked_modules;
void* zav_prelinked_module_symbols;

namespace zav {
namespace {

constexpr const char* kUnableToLoad = "Unable to load Zav module.";

// A null name matches nothing.
zav_module_t* find_loaded(const char* name) {
    for (const zavkl_dl_node_t* node = ZavModulesList; node && name; node = node->next) {
        auto* module = static_cast<zav_module_t*>(node->data);
        if (std::strcmp(module->name, name) == 0) return module;
    }
    return nullptr;
}

Error library_error(apr_dso_handle_t* library) {
    // The system's text begins with the file's path, and tells what is wrong only after it.
    char text[APR_PATH_MAX];
    apr_dso_error(library, text, sizeof text);
    return fail(ZavModuleEC, text);
}

Error open_library(zav_module_t& module, const char* file) {
    log_main("Loading '%s'\n", file);

    // The system looks for a bare file name only among its own libraries.
    apr_finfo_t info;
    // "m.so" in the current directory becomes "./m.so"; if it is not there, or the name has a
    // slash, the name goes to the system unchanged.
    const bool is_here =
        !std::strchr(file, '/') && apr_stat(&info, file, APR_FINFO_TYPE, module.pool) == APR_SUCCESS;
    const char* path = is_here ? apr_pstrcat(module.pool, "./", file, nullptr) : file;
    if (apr_dso_load(&module.library, path, module.pool) != APR_SUCCESS) {
        // A failed apr_dso_load() still sets the handle, and the error text is read from it.
        return library_error(module.library)
            .wrapf("Failed loading dynamic library '%s'.", file)
            .wrap("This may be due to missing other libraries.");
    }
    // Registered only after the library is open, so a failed open has nothing to unload. Cleanups
    // run last in, first out, so this one comes before the one apr_dso_load() registered, and the
    // library is still loaded when the module is stopped.
    apr_pool_cleanup_register(module.pool, &module, zav_mod_record_cleanup, apr_pool_cleanup_null);
    return {};
}

Result<zav_moddesc_t*> find_descriptor(const zav_module_t& module, const char* file) {
    void* symbol = nullptr;
    // The library must export its descriptor under the module's own name: a module loaded as "m"
    // needs a symbol `m`.
    if (const apr_status_t status = apr_dso_sym(&symbol, module.library, module.name)) {
        return Error(zavkl_error_compose_create(library_error(module.library), check_apr(status)));
    }
    auto* descriptor = static_cast<zav_moddesc_t*>(symbol);
    // Checked before the other fields, which mean nothing unless the symbol really is a
    // descriptor.
    if (descriptor->signature != ZAV_MODULE_SIGNATURE) {
        using Hex = unsigned long;
        return failf(
            ZavModuleEC,
            "Wrong or incompatible module structure in file '%s'. Expected signature %08lx but found %08lx.",
            file, Hex{ZAV_MODULE_SIGNATURE}, Hex{descriptor->signature});
    }
    // Only the major number decides; the minor one is just shown in the message.
    if (descriptor->version_major != ZAV_MODULE_INTERFACE_MAJOR) {
        return failf(ZavModuleEC,
                     "Module '%s' (built for interface ver. %d.%d) is incompatible with this version of Zav "
                     "(interface ver. %d.%d).",
                     file, descriptor->version_major, descriptor->version_minor, ZAV_MODULE_INTERFACE_MAJOR,
                     ZAV_MODULE_INTERFACE_MINOR);
    }
    return descriptor;
}

Error check_request(const char* name, const char* file) {
    if (!name) return fail(ZavModuleEC, "Name of module has not been specified.");
    if (!file) return fail(ZavModuleEC, "Module file has not been specified.");
    // Names must be unique, because unloading finds a module by its name alone.
    if (find_loaded(name)) return failf(ZavModuleEC, "Module with name '%s' has been already loaded.", name);
    return {};
}

// Unloading may happen in a pool cleanup, which has no caller to give an error to. So the error
// ends here: in the main log if there is one, otherwise through the standard handler after a
// flush.
void report_unload_error(Error error) {
    if (!error) return;
    if (ZavMainLog) {
        log_chain(error);
    } else {
        zav_ses_flush(nullptr);
        zavkl_error_handle(error, zavkl_error_stdhandler, nullptr);
    }
    error.clear();
}

void unload(zav_module_t& module, void* argument) {
    // The cleanup receives nothing but the record, so the argument for terminate() travels in it.
    module.terminate_argument = argument;
    apr_pool_t* pool = module.pool;
    // Runs the cleanup now and removes it from the pool, so destroying the pool does not run it
    // again. The record lies in that pool, and `module` is invalid afterwards.
    apr_pool_cleanup_run(pool, &module, zav_mod_record_cleanup);
    apr_pool_destroy(pool);
}

}  // namespace
}  // namespace zav

using namespace zav;

zavkl_error_t* zav_mod_engine_init(void) {
    return nullptr;
}

zavkl_error_t* zav_mod_setup_prelinked_modules(void) {
    return nullptr;
}

zavkl_error_t* zav_mod_print_modules(void) {
    return nullptr;
}

zavkl_error_t* zav_mod_load_module(zav_parser_t* parser, const char* name, const char* file,
                                   apr_pool_t* pool) {
    constexpr const char* kContext = "Cannot load module.";
    // Declared outside the block because `file` points into it until the load is over.
    std::string found;
    // A missing name skips the search and is refused later by check_request().
    if (name && !file) {
        found = ZAV_TRY(find_module_file(name, pool), kContext);
        file = found.c_str();
    }
    return Error(zav_mod_load_file(parser, name, file, pool)).wrap(kContext);
}

zavkl_error_t* zav_mod_load_file(zav_parser_t* parser, const char* name, const char* file, apr_pool_t* pool) {
    ZAV_TRY(check_request(name, file), kUnableToLoad);

    // A pool ends its youngest child first. In this order the module still has its own pool when the end of
    // ZavMainPool unloads it.
    Pool own_pool = ZAV_TRY(create_pool(ZavMainPool), kUnableToLoad);
    Pool record_pool = ZAV_TRY(create_pool(ZavMainPool), kUnableToLoad);
    auto* module = pool_new<zav_module_t>(record_pool.get());
    module->pool = record_pool.get();
    module->name = apr_pstrdup(module->pool, name);
    ZAV_TRY(open_library(*module, file));

    zav_moddesc_t* descriptor = ZAV_TRY(find_descriptor(*module, file), kUnableToLoad);
    os::keep_mapped(descriptor);
    // Set only after the checks. Until then the cleanup finds a null descriptor and lets the
    // library go without calling hooks or terminate().
    module->descriptor = descriptor;
    descriptor->name = module->name;
    // From here the descriptor owns this pool, and zav_mod_unload_record() destroys it.
    descriptor->pool = own_pool.release();
    // If init() fails, `record_pool` ends on return and its cleanup calls terminate(), which must
    // therefore cope with a start that was only partly done.
    if (descriptor->init) ZAV_TRY(descriptor->init(descriptor, parser, pool), kUnableToLoad);

    ZAV_TRY(zavkl_dlm_append(&ZavModulesList, 0, module, nullptr), kUnableToLoad);
    // Given up only after the module is in the list; until then each failure still unloads it.
    // ZavMainPool now owns the record.
    record_pool.release();
    zav_mod_run_mod_loaded(descriptor);
    return nullptr;
}

zavkl_error_t* zav_mod_unload(void* argument, const char* name) {
    if (!name) return fail(ZavModuleEC, "Name of module has not been specified.");
    zav_module_t* module = find_loaded(name);
    if (!module) return failf(ZavModuleNotFoundEC, "The module with name '%s' has not been found.", name);
    unload(*module, argument);
    return nullptr;
}

// A module that stops may unload others, so the list is looked at afresh each time.
void zav_mod_unload_all(void* argument) {
    while (ZavModulesList) unload(*static_cast<zav_module_t*>(ZavModulesList->data), argument);
}

void zav_mod_unload_record(zav_module_t* module, void* argument) {
    // Cleared before the hooks and terminate() run, so a second call for the same record does not
    // stop the module twice.
    if (zav_moddesc_t* descriptor = std::exchange(module->descriptor, nullptr)) {
        zav_mod_run_mod_pre_unload(descriptor);
        if (descriptor->terminate) report_unload_error(descriptor->terminate(descriptor, argument));
        if (descriptor->pool) apr_pool_destroy(descriptor->pool);
        zav_mod_run_mod_post_unload(descriptor);
    }
    // The library goes last, because the descriptor lies in it and the hooks above still use it.
    if (module->library)
        report_unload_error(check_apr(apr_dso_unload(std::exchange(module->library, nullptr))));
}

apr_status_t zav_mod_record_cleanup(void* record) {
    auto* module = static_cast<zav_module_t*>(record);
    // The module is still in the list while it stops and is taken off afterwards.
    zav_mod_unload_record(module, module->terminate_argument);
    zavkl_dlm_delete_obj(&ZavModulesList, module);
    return APR_SUCCESS;
}
