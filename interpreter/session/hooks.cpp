// The five hook lists. Callers may walk them, so each is a kernel list sorted by order. An entry that is
// unhooked stays in the list, to be used again.
#include <zav/hooks.h>
#include <zavkl/dllist.h>
#include <zavkl/str.h>

#include <zavxx/owners.hpp>

using namespace zav;

namespace {

// Kept in each node's tag. A new node is appended as kFree and turns kActive only once its hook is
// filled in.
enum Tag : uint32_t { kFree = 0, kActive = 1 };

zav_hook_t& hook_of(const zavkl_dl_node_t* node) {
    return *static_cast<zav_hook_t*>(node->data);
}

// Callback is a function pointer type. Nodes and hooks share one pool, so they are freed together,
// and `generation_` tells a running walk that this happened.
template <typename Callback>
class HookList {
public:
    explicit constexpr HookList(const char* name) : name_(name) {}

    // Takes the first free entry, or appends one if there is none. Duplicates are not looked for:
    // a callback added twice runs twice.
    Error add(Callback callback, int order) {
        zavkl_dl_node_t* node = first();
        while (node && node->tag != kFree) node = node->next;
        if (!node) {
            ZAV_TRY(open_pool(), "Can't register hook.");
            ZAV_TRY(zavkl_dl_append(&list_, kFree, pool_new<zav_hook_t>(pool_), &node, pool_));
        }
        zav_hook_t& hook = hook_of(node);
        hook.fn = untyped(callback);
        hook.order = order;
        zavkl_str_strlcpy(hook.name, name_, sizeof hook.name);
        node->tag = kActive;
        // Needed for a reused entry too, as its new order may not suit its old place.
        return zavkl_dl_bubsort(list_, zavkl_hook_bubsort_callback, nullptr);
    }

    zavkl_dl_node_t* handle() const { return list_; }

    // Frees every entry of the callback, even if it was added several times. No node is unlinked,
    // so a callback may do this during run(), which then skips the entries it has not yet reached.
    void remove(Callback callback) {
        for (zavkl_dl_node_t* node = first(); node; node = node->next) {
            if (hook_of(node).fn == untyped(callback)) node->tag = kFree;
        }
    }

    // Destroying the pool calls forget(), which resets the pointers, so a second call does
    // nothing.
    void clear() {
        if (pool_) apr_pool_destroy(pool_);
    }

    template <typename... Arguments>
    void run(Arguments... arguments) const {
        // If a callback clears the list, the count goes from, say, 0 to 1, and the walk stops
        // before it reads `next` from a freed node. Testing `list_` for null would not do, for the
        // callback may have added a hook since.
        const uint64_t generation = generation_;
        for (const zavkl_dl_node_t* node = first(); node; node = node->next) {
            if (node->tag != kFree) reinterpret_cast<Callback>(hook_of(node).fn)(arguments...);
            if (generation != generation_) return;  // the callback freed the nodes
        }
    }

private:
    // All lists store their callbacks in the one type of `fn`; run() must cast back to Callback
    // before the call.
    static auto untyped(Callback callback) { return reinterpret_cast<decltype(zav_hook_t::fn)>(callback); }

    zavkl_dl_node_t* first() const { return list_ ? zavkl_dl_get_first(list_) : nullptr; }

    // A root pool, which APR destroys when it stops.
    Error open_pool() {
        if (pool_) return {};
        pool_ = ZAV_TRY(create_pool(nullptr)).release();
        // Both clear() and the end of APR thus pass through forget(), and no pointer to freed
        // nodes is left.
        apr_pool_cleanup_register(pool_, this, forget, apr_pool_cleanup_null);
        return {};
    }

    static apr_status_t forget(void* data) {
        auto& hooks = *static_cast<HookList*>(data);
        hooks.pool_ = nullptr;
        hooks.list_ = nullptr;
        ++hooks.generation_;
        return APR_SUCCESS;
    }

    const char* name_;
    apr_pool_t* pool_ = nullptr;
    zavkl_dl_node_t* list_ = nullptr;
    // Never reset, since run() compares it with an earlier value.
    uint64_t generation_ = 0;
};

constinit HookList<zav_parse_hook_fn> pre_traverse("pre_traverse");
constinit HookList<zav_parse_hook_fn> post_traverse("post_traverse");
constinit HookList<zav_mod_hook_fn> mod_loaded("mod_loaded");
constinit HookList<zav_mod_hook_fn> mod_pre_unload("mod_pre_unload");
constinit HookList<zav_mod_hook_fn> mod_post_unload("mod_post_unload");

}  // namespace

zavkl_error_t* zav_parse_hook_pre_traverse(zav_parse_hook_fn fn, const void*, const void*, int order) {
    return pre_traverse.add(fn, order);
}
// Null while nothing is hooked. Whoever walks the list must skip entries whose tag is 0, which are
// unhooked.
zavkl_dl_node_t* zav_parse_hook_get_pre_traverse() {
    return pre_traverse.handle();
}
void zav_parse_unhook_pre_traverse(zav_parse_hook_fn fn) {
    pre_traverse.remove(fn);
}
void zav_parse_unhookall_pre_traverse() {
    pre_traverse.clear();
}
// Callbacks get the pointers by value: they can change the tree under the root, but not hand a
// different root to the next callback.
void zav_parse_run_pre_traverse(zav_ast_t* root, zav_parser_t* parser, apr_pool_t* cycle_pool) {
    pre_traverse.run(root, parser, cycle_pool);
}

zavkl_error_t* zav_parse_hook_post_traverse(zav_parse_hook_fn fn, const void*, const void*, int order) {
    return post_traverse.add(fn, order);
}
zavkl_dl_node_t* zav_parse_hook_get_post_traverse() {
    return post_traverse.handle();
}
void zav_parse_unhook_post_traverse(zav_parse_hook_fn fn) {
    post_traverse.remove(fn);
}
void zav_parse_unhookall_post_traverse() {
    post_traverse.clear();
}
void zav_parse_run_post_traverse(zav_ast_t* root, zav_parser_t* parser, apr_pool_t* cycle_pool) {
    post_traverse.run(root, parser, cycle_pool);
}

// The two unnamed pointers are ignored; only `order` decides the place.
zavkl_error_t* zav_mod_hook_mod_loaded(zav_mod_hook_fn fn, const void*, const void*, int order) {
    return mod_loaded.add(fn, order);
}
zavkl_dl_node_t* zav_mod_hook_get_mod_loaded() {
    return mod_loaded.handle();
}
void zav_mod_unhook_mod_loaded(zav_mod_hook_fn fn) {
    mod_loaded.remove(fn);
}
void zav_mod_unhookall_mod_loaded() {
    mod_loaded.clear();
}
void zav_mod_run_mod_loaded(zav_moddesc_t* descriptor) {
    mod_loaded.run(descriptor);
}

zavkl_error_t* zav_mod_hook_mod_pre_unload(zav_mod_hook_fn fn, const void*, const void*, int order) {
    return mod_pre_unload.add(fn, order);
}
zavkl_dl_node_t* zav_mod_hook_get_mod_pre_unload() {
    return mod_pre_unload.handle();
}
// The same function hooked in another list stays there.
void zav_mod_unhook_mod_pre_unload(zav_mod_hook_fn fn) {
    mod_pre_unload.remove(fn);
}
void zav_mod_unhookall_mod_pre_unload() {
    mod_pre_unload.clear();
}
void zav_mod_run_mod_pre_unload(zav_moddesc_t* descriptor) {
    mod_pre_unload.run(descriptor);
}

zavkl_error_t* zav_mod_hook_mod_post_unload(zav_mod_hook_fn fn, const void*, const void*, int order) {
    return mod_post_unload.add(fn, order);
}
zavkl_dl_node_t* zav_mod_hook_get_mod_post_unload() {
    return mod_post_unload.handle();
}
void zav_mod_unhook_mod_post_unload(zav_mod_hook_fn fn) {
    mod_post_unload.remove(fn);
}
// Called from one of these callbacks, it also ends the run in progress.
void zav_mod_unhookall_mod_post_unload() {
    mod_post_unload.clear();
}
void zav_mod_run_mod_post_unload(zav_moddesc_t* descriptor) {
    mod_post_unload.run(descriptor);
}
