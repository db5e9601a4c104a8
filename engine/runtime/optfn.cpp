// Optional functions, kept as the named children of one kernel object.
#include <zav/optfn.h>
#include <zavkl/object.h>

#include <zavxx/owners.hpp>

// The parent of all entries. The functions below use it without a check, so zav_optfn_engine_init
// must come first.
zavkl_obj_t* ZavOptfnObject;

namespace zav {
namespace {

Error add_function(const char* name, void* function) {
    zavkl_obj_t* created = nullptr;
    ZAV_TRY(zavkl_obj_create(&created, name, zavkl_obj_get_pool(ZavOptfnObject)));
    // Destroys the new entry if adding it fails. Once it is in the tree, release() gives up that
    // duty, or the parent would keep a destroyed child.
    Owned<zavkl_obj_t, zavkl_obj_destroy> entry(created);
    zavkl_obj_set_data(created, function);
    ZAV_TRY(zavkl_obj_addc(ZavOptfnObject, created));
    entry.release();
    return {};
}

}  // namespace
}  // namespace zav

using namespace zav;

zavkl_error_t* zav_optfn_engine_init(apr_pool_t* pool) {
    return Error(zavkl_obj_create(&ZavOptfnObject, "ZavOptfnObject", pool))
        .wrap("Cannot initialize optional functions engine.");
}

zavkl_error_t* zav_optfn_register(const char* name, void* function) {
    return add_function(name, function).wrap("Cannot register optional function.");
}

// Null means an unknown name, but also an entry registered with a null function; callers can't
// tell the two apart.
void* zav_optfn_retrieve(const char* name) {
    zavkl_obj_t* entry = zavkl_obj_getc(ZavOptfnObject, name);
    return entry ? zavkl_obj_get_data(entry) : nullptr;
}

void zav_optfn_deregister(const char* name) {
    // The entry leaves the tree before it is destroyed, and an unknown name changes nothing.
    if (zavkl_obj_t* entry = zavkl_obj_removec(ZavOptfnObject, name, nullptr)) zavkl_obj_destroy(entry);
}
