// The registries of object types and of signal types, and the start and stop that they live between.
#include <apr_strings.h>
#include <zavkl/objtype.h>
#include <zavkl/signal.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <zavxx/mutex.hpp>
#include <zavxx/owners.hpp>

using namespace zav;

namespace {

constexpr int32_t kFirstSignalCode = 100;

struct zavkl_objtype_t {
    uint32_t code;
    zavkl_strlist_t* names;
    zavkl_objtype_create_fn create;
};

struct zavkl_objsig_t {
    int32_t code;
    const char* name;
};

struct Registries {
    apr_pool_t* pool = nullptr;
    apr_thread_mutex_t* type_mutex = nullptr;
    apr_thread_mutex_t* signal_mutex = nullptr;
    std::vector<zavkl_objtype_t> types;
    std::vector<zavkl_objsig_t> signals;
    int32_t next_signal_code = kFirstSignalCode;
} registries;

zavkl_error_t* zavkl_objtype_default_create(const char* object_name, zavkl_obj_t** out, apr_pool_t* pool) {
    return zavkl_obj_create(out, object_name, pool);
}

const zavkl_objtype_t* find_type(const char* name) {
    const auto found = std::ranges::find_if(registries.types, [&](const zavkl_objtype_t& type) {
        return zavkl_strlist_is_exists(type.names, name);
    });
    return found == registries.types.end() ? nullptr : &*found;
}

}  // namespace

zavkl_error_t* zavkl_obj_engine_init(apr_pool_t* parent) {
    constexpr const char* kContext = "Cannot initialize OBJECT engine.";
    Pool pool = ZAV_TRY(create_pool(parent, "MainObjectsPool"), kContext);
    for (apr_thread_mutex_t** mutex : {&registries.type_mutex, &registries.signal_mutex}) {
        ZAV_TRY(check_apr(apr_thread_mutex_create(mutex, APR_THREAD_MUTEX_DEFAULT, pool.get())), kContext);
    }
    registries.pool = pool.release();
    return nullptr;
}

zavkl_error_t* zavkl_obj_engine_terminate(void) {
    const Registries ended = std::exchange(registries, {});
    if (!ended.pool) return nullptr;
    for (apr_thread_mutex_t* mutex : {ended.type_mutex, ended.signal_mutex}) {
        ZAV_TRY(check_apr(apr_thread_mutex_destroy(mutex)), "Cannot terminate OBJECT engine correctly.");
    }
    apr_pool_destroy(ended.pool);
    return nullptr;
}

zavkl_error_t* zavkl_objtype_register(uint32_t* code, const zavkl_strlist_t* names,
                                      zavkl_objtype_create_fn create) {
    constexpr const char* kContext = "Cannot register object type.";
    Lock lock(kContext);
    ZAV_TRY(lock.acquire(registries.type_mutex));
    if (zavkl_objtype_is_names_exist(names)) return fail(ZAVKL_EC_TYPE_NAME_EXISTS);

    zavkl_objtype_t type{static_cast<uint32_t>(registries.types.size() + 1), nullptr,
                         create ? create : zavkl_objtype_default_create};
    ZAV_TRY(zavkl_strlist_create(&type.names, registries.pool), kContext);
    ZAV_TRY(zavkl_strlist_copy(type.names, names, registries.pool), kContext);
    registries.types.push_back(type);
    *code = type.code;
    return nullptr;
}

zavkl_error_t* zavkl_objtype_create_object(const char* type_name, const char* object_name, zavkl_obj_t** out,
                                           apr_pool_t* pool) {
    const zavkl_objtype_t* type = find_type(type_name);
    if (!type) {
        return failf(0, "Cannot create object. Type [%s] is not registered.",
                     type_name ? type_name : "undefined");
    }
    return Error(type->create(object_name, out, pool)).wrap("Cannot create object.");
}

int zavkl_objtype_is_names_exist(const zavkl_strlist_t* names) {
    for (int32_t i = 0; const char* name = zavkl_strlist_getn(names, i); ++i) {
        if (find_type(name)) return 1;
    }
    return 0;
}

uint32_t zavkl_objtype_query_typecode(const char* name) {
    const zavkl_objtype_t* type = find_type(name);
    return type ? type->code : 0;
}

zavkl_error_t* zavkl_objsig_register(int32_t* code, const char* name) {
    constexpr const char* kContext = "Cannot register signal.";
    Lock lock(kContext);
    ZAV_TRY(lock.acquire(registries.signal_mutex));
    if (name && zavkl_objsig_query_type(name) != 0) {
        return failf(ZAVKL_EC_SIGNAL_NAME_EXISTS, "Object signal type [%s] already exists.", name)
            .wrap(kContext);
    }
    *code = registries.next_signal_code++;
    if (name) registries.signals.push_back({*code, apr_pstrdup(registries.pool, name)});
    return nullptr;
}

zavkl_error_t* zavkl_objsig_deregister(int32_t code) {
    Lock lock("Cannot deregister signal.");
    ZAV_TRY(lock.acquire(registries.signal_mutex));
    std::erase_if(registries.signals, [&](const zavkl_objsig_t& signal) { return signal.code == code; });
    return nullptr;
}

int32_t zavkl_objsig_query_type(const char* name) {
    for (const zavkl_objsig_t& signal : registries.signals) {
        if (std::strcmp(signal.name, name) == 0) return signal.code;
    }
    return 0;
}
