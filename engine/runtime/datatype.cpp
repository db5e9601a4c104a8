// The registry of data types. It holds a few dozen entries and is rarely asked, so it is a plain vector.
#include <zav/datatype.h>
#include <zavkl/str.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>
#include <zavxx/mutex.hpp>
#include <zavxx/owners.hpp>

#include "engine/runtime/pool_bound.hpp"

namespace zav {
namespace {

// Keeps the ids and optional names of object data types in a registry bound to the pool that
// zav_objdtyp_init makes. Without a registry, registering fails, while deregistering does nothing
// and asking for a name gives 0. Registering and deregistering change the vector under the
// registry's mutex.
struct DataType {
    uint32_t id;
    std::optional<std::string> name;
};

struct Registry {
    apr_thread_mutex_t* mutex = nullptr;
    std::vector<DataType> types;
    uint32_t next_id = ZAV_DTYPE_FIRST_DYNAMIC;

    const DataType* find(uint32_t id) const {
        const auto found = std::ranges::find(types, id, &DataType::id);
        return found == types.end() ? nullptr : &*found;
    }

    Error add(uint32_t& id, const char* name) {
        // Tested before an id is drawn, so a refused name uses none up. Types without a name never
        // match.
        if (name && std::ranges::any_of(types, [&](const DataType& type) { return type.name == name; })) {
            return failf(0, "Object data type '%s' already exists.", name);
        }
        // Zero or a negative number asks for a new id, written back to the caller: 0xFFFFFFFF
        // reads as -1 and is replaced.
        if (static_cast<int32_t>(id) <= 0) {
            id = next_id++;
        } else if (find(id)) {
            return failf(0, "Object data type %d already exists.", id);
        }
        types.push_back({id});
        if (name) types.back().name = name;
        return {};
    }
};

PoolBound<Registry> registry;

}  // namespace
}  // namespace zav

using namespace zav;

zavkl_error_t* zav_objdtyp_init(apr_pool_t* parent) {
    constexpr const char* kContext = "Cannot initialize object data type managing system.";
    Pool pool = ZAV_TRY(create_pool(parent, "ZavOdtypesPool"), kContext);
    registry.reset();  // the pool of an earlier start may still be there
    Registry& started = registry.in(pool.get());
    ZAV_TRY(check_apr(apr_thread_mutex_create(&started.mutex, APR_THREAD_MUTEX_DEFAULT, pool.get())),
            kContext);
    // Until here a failure destroys the pool and the registry with it.
    pool.release();
    return nullptr;
}

zavkl_error_t* zav_objdtyp_register(uint32_t* id, const char* name) {
    constexpr const char* kContext = "Cannot register object data type.";
    if (!registry.get()) return fail(ZAVKL_EC_NOT_INITIALIZED).wrap(kContext);
    Lock lock(kContext);
    ZAV_TRY(lock.acquire(registry.get()->mutex));
    return registry.get()->add(*id, name).wrap(kContext);
}

zavkl_error_t* zav_objdtyp_deregister(uint32_t id) {
    // Plug-ins are stopped after the object engine, whose registry may be gone by then.
    if (!registry.get()) return nullptr;
    Lock lock("Cannot deregister Zav object data type.");
    ZAV_TRY(lock.acquire(registry.get()->mutex));
    // An unknown id is no error.
    std::erase_if(registry.get()->types, [&](const DataType& type) { return type.id == id; });
    return nullptr;
}

int zav_objdtyp_name(uint32_t id, char* buffer, size_t size) {
    const DataType* type = registry.get() ? registry.get()->find(id) : nullptr;
    if (!type) return 0;
    // A type with id 7 and no name is written as "dtype7".
    if (!type->name) return zavkl_str_snprintf(buffer, size, "dtype%d", id);
    return static_cast<int>(zavkl_str_strlcpy(buffer, type->name->c_str(), size));
}
