// The life of a kernel object, its cleanups and its children.
//
// An object gets no pool until one is asked for. It is listed instead under the pool it was created in,
// its home, where one cleanup ends all such objects before the pool's own sub-pools go. The home keeps the
// blocks of its dead objects for the next ones, as an APR allocator keeps those of its dead pools.
#include <algorithm>
#include <zavxx/owners.hpp>

#include "kernel/objects/extras.hpp"

namespace zav {

// The block of an object that is not embedded.
struct FreeStanding : zavkl_obj_t {
    zavkl_obj_extras_t own_extras;
    FreeStanding* next_spare;
};

struct Home {
    apr_pool_t* pool;
    zavkl_obj_t* newest;
    FreeStanding* spare;
};

namespace {

// The bits of an object's state.
constexpr uint32_t kEnding = 1;
constexpr uint32_t kNamed = 2;

constexpr const char* kHomeKey = "zavkl_obj_home";

// GCC tells of AddressSanitizer by a macro, Clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReuseBlocks = false;
#elif defined(__has_feature)
constexpr bool kReuseBlocks = !__has_feature(address_sanitizer);
#else
constexpr bool kReuseBlocks = true;
#endif

void leave_home(zavkl_obj_extras_t& extras) {
    if (!extras.home) return;
    (extras.newer ? extras.newer->extras->older : extras.home->newest) = extras.older;
    if (extras.older) extras.older->extras->newer = extras.newer;
    extras.home = nullptr;
}

apr_status_t end_home(void* record) {
    auto* home = static_cast<Home*>(record);
    while (zavkl_obj_t* object = home->newest) {
        zavkl_obj_extras_t& extras = *object->extras;
        if (object->state & kEnding) {
            // One of its own cleanups is destroying this pool, and the object's pool with it.
            leave_home(extras);
            if (extras.pool)
                apr_pool_cleanup_kill(std::exchange(extras.pool, nullptr), object, zavkl_obj_cleanup);
        } else if (extras.pool) {
            apr_pool_destroy(extras.pool);  // what lives in its pool dies first on this road
        } else {
            zavkl_obj_destroy(object);
        }
    }
    while (home->spare) delete std::exchange(home->spare, home->spare->next_spare);
    return APR_SUCCESS;
}

Home& home_in(apr_pool_t* pool) {
    void* known = nullptr;
    apr_pool_userdata_get(&known, kHomeKey, pool);
    if (known) return *static_cast<Home*>(known);

    Home* home = pool_new<Home>(pool);
    home->pool = pool;
    apr_pool_userdata_setn(home, kHomeKey, nullptr, pool);
    apr_pool_pre_cleanup_register(pool, home, end_home);
    return *home;
}

void enter_home(zavkl_obj_t* object, Home& home) {
    zavkl_obj_extras_t& extras = extras_of(object);
    leave_home(extras);
    extras.home = &home;
    extras.newer = nullptr;
    extras.older = std::exchange(home.newest, object);
    if (extras.older) extras.older->extras->newer = object;
}

// The places of the cleanups in the order they run. An embedder's own cleanup counts as the first.
size_t cleanup_place(const zavkl_obj_t* object, size_t turn, size_t count) {
    if (object->kind && object->kind->cleanup) return count - 1 - turn;
    return turn == 0 ? 0 : count - turn;
}

void run_cleanups(zavkl_obj_t* object) {
    if (object->kind && object->kind->cleanup) object->kind->cleanup(object);
    const std::vector<Cleanup>& cleanups = object->extras->cleanups;
    for (size_t turn = 0, count = cleanups.size(); turn < count; ++turn) {
        const Cleanup cleanup = cleanups[cleanup_place(object, turn, count)];
        if (cleanup.function) cleanup.function(object, cleanup.argument);
    }
}

zavkl_obj_t* remove_child(zavkl_obj_t* parent, zavkl_obj_t* child) {
    const Child* record = child && parent->extras ? parent->extras->children.find(child) : nullptr;
    if (!record) return child;
    if (record->name) parent->extras->children_by_name.erase(record->name);
    parent->extras->children.erase(child);
    child->extras->parent = nullptr;
    return child;
}

// The block becomes as new, except that it keeps the room that it had for a name.
void keep_as_spare(FreeStanding* block, Home& home) {
    std::string room = std::move(block->own_extras.first_name);
    std::destroy_at(block);
    block = new (block) FreeStanding{};
    block->next_spare = home.spare;
    block->own_extras.first_name = std::move(room);
    home.spare = block;
}

FreeStanding* new_block(Home* home) {
    if (home && home->spare) return std::exchange(home->spare, home->spare->next_spare);
    return new (std::nothrow) FreeStanding{};
}

void free_record(zavkl_obj_t* object) {
    Home* home = object->extras->home;
    leave_home(*object->extras);
    if (object->kind) {
        delete std::exchange(object->extras, nullptr);
        object->state = 0;
        return object->kind->release(object);
    }
    auto* block = static_cast<FreeStanding*>(object);
    if (kReuseBlocks && home) return keep_as_spare(block, *home);
    delete block;
}

enum class OwnPool { Destroy, Leave };

void end_object(zavkl_obj_t* object, OwnPool own_pool) {
    zavkl_obj_extras_t& extras = extras_of(object);
    object->state |= kEnding;
    if (extras.signals) Error(zavkl_obj_emit_signal(object, ZAVKL_SIG_DESTROYED, nullptr)).clear();
    run_cleanups(object);
    while (!extras.children.empty()) zavkl_obj_destroy(remove_child(object, extras.children.begin()->key));
    if (extras.parent) remove_child(extras.parent, object);

    if (extras.pool) apr_pool_cleanup_kill(extras.pool, object, zavkl_obj_cleanup);
    if (extras.pool && own_pool == OwnPool::Destroy) apr_pool_destroy(extras.pool);
    if (extras.signals) zavkl_obj_delete_signals(object);
    free_record(object);
}

}  // namespace
}  // namespace zav

using namespace zav;

zavkl_error_t* zavkl_obj_create(zavkl_obj_t** out, const char* name, apr_pool_t* pool) {
    Home* home = pool ? &home_in(pool) : nullptr;
    FreeStanding* object = new_block(home);
    if (!object) return check_apr(APR_ENOMEM).wrap("Cannot create object.");

    object->extras = &object->own_extras;
    if (home) enter_home(object, *home);
    *out = object;
    return zavkl_obj_set_name(object, name);
}

zavkl_error_t* zavkl_obj_set_home(zavkl_obj_t* object, apr_pool_t* pool) {
    enter_home(object, home_in(pool));
    return nullptr;
}

void zavkl_obj_destroy(zavkl_obj_t* object) {
    if (!(object->state & kEnding)) end_object(object, OwnPool::Destroy);
}

void zavkl_obj_destroy_callback(uint32_t, void* object, void*) {
    if (object) zavkl_obj_destroy(static_cast<zavkl_obj_t*>(object));
}

apr_status_t zavkl_obj_cleanup(void* record) {
    auto* object = static_cast<zavkl_obj_t*>(record);
    if (object->state & kEnding) {
        object->extras->pool = nullptr;  // it is going while the object's cleanups run
    } else {
        end_object(object, OwnPool::Leave);
    }
    return APR_SUCCESS;
}

zavkl_error_t* zavkl_obj_set_name(zavkl_obj_t* object, const char* name) {
    zavkl_obj_extras_t& extras = extras_of(object);
    if (name && !(object->state & kNamed)) {
        object->state |= kNamed;
        extras.name = extras.first_name.assign(name).c_str();
    } else {
        extras.name = name ? extras.later_names.emplace_front(name).c_str() : nullptr;
    }
    return nullptr;
}

const char* zavkl_obj_get_name(const zavkl_obj_t* object) {
    return object->extras ? object->extras->name : nullptr;
}

zavkl_error_t* zavkl_obj_set_type(zavkl_obj_t* object, uint32_t type) {
    object->type = type;
    return nullptr;
}

uint32_t zavkl_obj_get_type(const zavkl_obj_t* object) {
    return object->type;
}

zavkl_error_t* zavkl_obj_set_data(zavkl_obj_t* object, void* data) {
    object->data = data;
    return nullptr;
}

void* zavkl_obj_get_data(const zavkl_obj_t* object) {
    return object->data;
}

apr_pool_t* zavkl_obj_get_pool(zavkl_obj_t* object) {
    zavkl_obj_extras_t& extras = extras_of(object);
    if (extras.pool) return extras.pool;

    apr_pool_t* parent = extras.home ? extras.home->pool : object->kind ? object->kind->parent_pool : nullptr;
    if (Error error = check_apr(apr_pool_create(&extras.pool, parent)))
        malfunction(error.wrap("Cannot create object."));
    apr_pool_cleanup_register(extras.pool, object, zavkl_obj_cleanup, apr_pool_cleanup_null);
    return extras.pool;
}

zavkl_error_t* zavkl_obj_addc(zavkl_obj_t* parent, zavkl_obj_t* child) {
    const char* name = zavkl_obj_get_name(child);
    if (name && zavkl_obj_getc(parent, name)) {
        return failf(ZAVKL_EC_CHILD_NAME_EXISTS, "There is already a child with name '%s'", name)
            .wrap("Cannot add child to object");
    }
    zavkl_obj_extras_t& extras = extras_of(child);
    if (extras.parent) remove_child(extras.parent, child);
    extras_of(parent).children.insert(child, {child->type, name});
    if (name) parent->extras->children_by_name.insert(name, child);
    extras.parent = parent;
    return nullptr;
}

zavkl_obj_t* zavkl_obj_getc(const zavkl_obj_t* parent, const char* name) {
    zavkl_obj_t* const* child =
        parent->extras && name ? parent->extras->children_by_name.find(name) : nullptr;
    return child ? *child : nullptr;
}

zavkl_obj_t* zavkl_obj_removec(zavkl_obj_t* parent, const char* name, zavkl_obj_t* child) {
    return remove_child(parent, name ? zavkl_obj_getc(parent, name) : child);
}

zavkl_obj_t* zavkl_obj_removec_func(zavkl_obj_t* parent, zavkl_walk_int_fn chosen, void* user) {
    for (const auto& child : extras_of(parent).children) {
        if (chosen(child.value.tag, child.key, user)) return remove_child(parent, child.key);
    }
    return nullptr;
}

zavkl_error_t* zavkl_obj_child_walk_err_first(zavkl_obj_t* parent, zavkl_walk_err_fn before,
                                              zavkl_walk_err_fn after, void* user) {
    constexpr const char* kContext = "Cannot walk objects childs";
    if (before) ZAV_TRY(before(0, nullptr, user), kContext);
    for (const auto& child : extras_of(parent).children) {
        if (before) ZAV_TRY(before(child.value.tag, child.key, user), kContext);
        if (after) ZAV_TRY(after(child.value.tag, child.key, user), kContext);
    }
    return after ? Error(after(0, nullptr, user)).wrap(kContext) : nullptr;
}

zavkl_error_t* zavkl_obj_cleanup_register(zavkl_obj_t* object, zavkl_obj_cleanup_fn cleanup, void* argument) {
    extras_of(object).cleanups.push_back({cleanup, argument});
    return nullptr;
}

void* zavkl_obj_cleanup_deregister(zavkl_obj_t* object, zavkl_obj_cleanup_fn function) {
    for (size_t turn = 0, count = object->extras ? object->extras->cleanups.size() : 0; turn < count;
         ++turn) {
        Cleanup& cleanup = object->extras->cleanups[cleanup_place(object, turn, count)];
        if (cleanup.function != function) continue;
        cleanup.function = nullptr;
        return &cleanup;
    }
    return nullptr;
}
