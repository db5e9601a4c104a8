// The class Symbol, and the table that keeps one Symbol for each name.
#include "classes/text/symbol.hpp"

#include <apr_thread_rwlock.h>
#include <zav/class.h>
#include <zav/comparable.h>

#include <cstring>
#include <zavxx/ordered_map.hpp>
#include <zavxx/owners.hpp>

#include "classes/text/string.hpp"
#include "engine/native/call.hpp"

// Finds or makes the Symbol for a name, for scripts through "new" and for C code through
// zav_symbc_instance_create(). Both look the name up under the read lock and reach add_symbol(),
// which takes the write lock, only for an unknown name. The engine's init creates the pool and
// then the lock in it; while there is no lock, every lookup fails with ZavInternalEC.
zavkl_obj_t* ZavSymbolClass = nullptr;

namespace zav {
namespace {

constexpr const char* kCannotCreate = "Cannot create symbol.";

apr_pool_t* zav_symbc_pool = nullptr;
apr_thread_rwlock_t* zav_symbc_rwlock = nullptr;
OrderedMap<std::string_view, Object*> zav_symbc_table;  // its Symbols are pinned until the heap stops

// An unknown name gives null and not an error. An entry for which living() gives null counts as
// unknown too, and add_symbol() then overwrites it.
Result<Object*> find_symbol(std::string_view name) {
    if (!zav_symbc_rwlock) return fail(ZavInternalEC);
    ZAV_TRY(check_apr(apr_thread_rwlock_rdlock(zav_symbc_rwlock)));
    Object* const* entry = zav_symbc_table.find(name);
    Object* symbol = entry ? living(*entry) : nullptr;
    ZAV_TRY(check_apr(apr_thread_rwlock_unlock(zav_symbc_rwlock)));
    return symbol;
}

Result<Value> add_symbol(Name name) {
    // Made before the lock is taken, because ZAV_TRY returns at once on a failure and would leave
    // the table locked.
    Value symbol = ZAV_TRY(make<Symbol>(name->c_str()));
    ZAV_TRY(check_apr(apr_thread_rwlock_wrlock(zav_symbc_rwlock)));
    // The key is the interned name's own text, not the view that the caller passed in, which may
    // end sooner.
    pin(zav_symbc_table.find_or_insert(name->text) = symbol.object());
    ZAV_TRY(check_apr(apr_thread_rwlock_unlock(zav_symbc_rwlock)));
    return symbol;
}

Result<std::string_view> name_of(Call& call) {
    const char* name = *ZAV_TRY(call.receiver<Symbol>());
    return std::string_view(name ? name : "");
}

Error new_symbol(Call& call) {
    const StringData* text = call.last_argument<String>();
    if (!text) return fail(ZavArgTypeIncorrectEC, "Expecting string as the input parameter.");
    if (text->view().empty()) return fail(ZavArgTypeIncorrectEC, "Input string in empty.");
    Value symbol = ZAV_TRY(make_symbol(text->view()));
    ZAV_TRY(zav_obj_set_class(symbol.object(), call.self().object()));
    return call.answer(std::move(symbol));
}

Error init_symbol(Call& call) {
    ZAV_TRY(init<Symbol>(call));
    call.self().object()->flags |= ZAV_OBJ_KEEP;
    return {};
}

Error to_s(Call& call) {
    return call.answer_text(ZAV_TRY(name_of(call)));
}

Error inspect(Call& call) {
    return call.answer_text('\'' + std::string(ZAV_TRY(name_of(call))) + '\'');
}

Error compare(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {
        {nullptr, {ZAV_DTYPE_SYMBOL, ZAV_ARG_ANY_TYPE}, ZAV_ARG_REQUIRED}};
    constexpr const char* kContext = "Cannot compare symbol.";
    const char* name = *ZAV_TRY(call.receiver<Symbol>());
    const auto [argument] = ZAV_TRY(call.match(kArguments), kContext);
    // The match lets any type through, so an argument that is no Symbol becomes null here and is
    // answered with nil, not an error.
    const char* const* other = argument->as<Symbol>();
    if (!name || !other || !*other) return call.answer_nil();
    // strcmp() promises only a sign, so 7 becomes 1 - 0 = 1 and -7 becomes 0 - 1 = -1.
    const int order = std::strcmp(name, *other);
    return call.answer<Integer>((order > 0) - (order < 0)).wrap(kContext);
}

constexpr Method kClassMethods[] = {{"new", new_symbol}};

constexpr Method kMethods[] = {
    {"init", init_symbol, kLifecycle},
    {"to_s", to_s},
    {"inspect", inspect},
    {"<=>", compare},
};

}  // namespace

Result<Value> make_symbol(std::string_view name) {
    if (Object* known = ZAV_TRY(find_symbol(name), kCannotCreate)) return Value::of(known);
    return add_symbol(intern(name)).wrap(kCannotCreate);
}

}  // namespace zav

using namespace zav;

zavkl_error_t* zav_symbc_engine_init(apr_pool_t* parent, apr_pool_t*) {
    constexpr const char* kContext = "Cannot initialize Symbol class.";
    ZAV_TRY(register_type(Symbol::kType, "symbol"), kContext);
    ZAV_TRY(define_class(&ZavSymbolClass, "Symbol", ZavObjectClass, kMethods), kContext);
    ZAV_TRY(add_own_methods(ZavSymbolClass, kClassMethods), kContext);
    // release() hands the pool to the global, so zav_symbc_engine_terminate() has to destroy it.
    zav_symbc_pool = ZAV_TRY(create_pool(parent, "ZavSymbolPool"), kContext).release();
    return check_apr(apr_thread_rwlock_create(&zav_symbc_rwlock, zav_symbc_pool)).wrap(kContext);
}

zavkl_error_t* zav_symbc_engine_init2(apr_pool_t*) {
    return Error(zav_class_append_package(ZavSymbolClass, ZavComparablePackage))
        .wrap("Cannot initialize Symbol class.");
}

// The lock goes before the pool it was allocated from. Each global is nulled as it is given up, so
// a second call finds neither, and a late find_symbol() fails instead of using a destroyed lock.
zavkl_error_t* zav_symbc_engine_terminate(void) {
    if (zav_symbc_rwlock) {
        ZAV_TRY(check_apr(apr_thread_rwlock_destroy(std::exchange(zav_symbc_rwlock, nullptr))),
                "Cannot terminate Symbol class.");
    }
    zav_symbc_table.clear();
    if (zav_symbc_pool) apr_pool_destroy(std::exchange(zav_symbc_pool, nullptr));
    return nullptr;
}

// For a known name the flags, parser and pool go unused. The name must not be null, since it
// becomes a std::string_view.
zavkl_error_t* zav_symbc_instance_create(zavkl_obj_t** out, const char* name, uint32_t flags,
                                         zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    *out = ZAV_TRY(find_symbol(name), kCannotCreate);
    return *out ? nullptr : Creation(out, flags, parser, pool).deliver(make_symbol(name));
}

// Lends the text, which belongs to the interned name; the caller must not free it.
zavkl_error_t* zav_symbc_get_str(zavkl_obj_t* symbol, const char** out) {
    const char* name = *ZAV_TRY(require<Symbol>(symbol));
    *out = name ? name : "";
    return nullptr;
}
