// Variables as C code sees them.
//
// The value always lives in a table's entry. The kernel object with its flags and signals is made when
// somebody asks for it, and finds its entry by name; a variable that is in no object has a table of its own.
#include "engine/objects/variable.hpp"

#include <zav/config.h>
#include <zav/errors.h>
#include <zavkl/signal.h>

#include <cstdio>
#include <unordered_set>
#include <zavxx/owners.hpp>

#include "engine/dispatch/lookup.hpp"
#include "engine/native/border.hpp"
#include "engine/objects/heap.hpp"
#include "engine/upcalls.hpp"

// Gives C code a kernel object for a table's entry and keeps the two in step. variable_of makes
// the Variable record on the first request and ties it to the entry; from then on assignments go
// through assign_watched, which tests for read-only and emits the two change signals. Destroying
// the kernel object runs Variable::cleanup, which takes the entry out of its table as well.
// zav_var_engine_init has to run before the first variable is made, since every new one adds both
// signals.
uint32_t ZavVarPreChanSignal = 0;
uint32_t ZavVarPostChanSignal = 0;

namespace zav {

struct Variable {
    zavkl_obj_t* handle;
    Name name;
    // The table that holds the entry now: an object's, or `own`.
    Table* table;
    Object* owner;  // whose method this is, or null
    uint32_t flags = 0;
    Table own;

    // Null once the kernel object is gone. An assignment shares it, since its slots may destroy that.
    std::shared_ptr<Variable> life;

    static Result<Variable*> create(Name name, Table* table, Object* owner, apr_pool_t* pool);
    static void cleanup(zavkl_obj_t* handle, void* variable);

    // Looked up by name on each call, so it stays right when leave_table moves the entry. Callers
    // do not test for null: the entry exists from the making of the variable until the end of
    // cleanup.
    Entry* entry() const { return table->find(name); }

    // Moves the entry from its object's table into the variable's own.
    void leave_table() {
        // The entry must be found through the old table before `table` changes, and the owner told
        // before it is forgotten. The value is moved, not released.
        own.attach(own.add(name, table->unlink(*entry())), this);
        table = &own;
        tell_owner();
        owner = nullptr;
    }

    void tell_owner() const {
        if (owner) behaviour_changed(owner);
    }

    // An error from a slot is dropped, so a slot cannot veto a change by failing.
    void emit(uint32_t signal, zav_parser_t* parser) const {
        zavkl_error_clear(zavkl_obj_emit_signal(handle, signal, parser));
    }
};

namespace {

// Holds only what zav_var_create made, and does not own it; cleanup takes each one out.
std::unordered_set<Variable*> free_variables;

Variable* variable_in(zavkl_obj_t* handle) {
    return static_cast<Variable*>(zavkl_obj_get_data(handle));
}

void trace(const char* what, const Variable& variable) {
    if (!ZavDebugVardel) return;
    flush_output();
    std::fprintf(stderr, "%s: %p [%s]\n", what, static_cast<void*>(variable.handle), variable.name->c_str());
}

// The variable may have been given another value since it was connected.
void var_objdel_slot(zavkl_obj_t* value, int32_t, void* handle, void*, void*) {
    const Variable& variable = *variable_in(static_cast<zavkl_obj_t*>(handle));
    if (variable.entry()->cell.object() != value) return;
    flush_output();
    std::fprintf(stderr, "Objdel slot for variable: %p [%s] from object %p\n", handle, variable.name->c_str(),
                 static_cast<void*>(value));
}

}  // namespace

Result<Variable*> Variable::create(Name name, Table* table, Object* owner, apr_pool_t* pool) {
    zavkl_obj_t* created = nullptr;
    ZAV_TRY(zavkl_obj_create(&created, name->c_str(), pool));
    // Destroys the kernel object if one of the steps below fails.
    Owned<zavkl_obj_t, zavkl_obj_destroy> handle(created);
    const std::shared_ptr<Variable> variable(new Variable{created, name, table, owner});
    if (!table) variable->table = &variable->own;

    ZAV_TRY(zavkl_obj_add_signal(created, ZavVarPreChanSignal));
    ZAV_TRY(zavkl_obj_add_signal(created, ZavVarPostChanSignal));
    ZAV_TRY(zavkl_obj_set_type(created, ZAV_CNT_VARIABLE));
    ZAV_TRY(zavkl_obj_set_data(created, variable.get()));
    // The last step that can fail. A failure before it deletes the record through the shared
    // pointer, without cleanup running on a half-made variable.
    ZAV_TRY(zavkl_obj_cleanup_register(created, cleanup, variable.get()));
    variable->handle = handle.release();
    // The record now owns itself, until cleanup takes this reference out.
    variable->life = variable;
    return variable.get();
}

void Variable::cleanup(zavkl_obj_t*, void* argument) {
    // Ends the self-ownership: the record lives until this function returns, and a null `life`
    // tells assign_watched that the variable is ending.
    const std::shared_ptr<Variable> variable = std::move(static_cast<Variable*>(argument)->life);
    trace("   cleanup for variable", *variable);
    free_variables.erase(variable.get());
    if (variable->table != &variable->own) variable->leave_table();

    // An empty cell and one whose object is dead both give None, and then no signal is sent.
    const bool has_value = variable->entry()->cell.glimpse().kind != Kind::None;
    if (has_value) variable->emit(ZavVarPreChanSignal, nullptr);
    const Cell old = std::exchange(variable->entry()->cell, Cell());
    if (has_value) variable->emit(ZavVarPostChanSignal, nullptr);
    old.release();

    variable->entry()->variable = nullptr;
    variable->own.unlink(*variable->entry()).release();
    variable->own.clear();
}

zavkl_obj_t* variable_of(Table& table, Entry& entry, Object* owner) {
    if (!entry.variable) {
        Result<Variable*> created = Variable::create(entry.name, &table, owner, ZavObjectsPool);
        if (created.error()) malfunction(created.error().wrap("Cannot create variable."));
        // From here on assign() finds entry.variable set and leaves the work to assign_watched.
        table.attach(entry, created.value());
    }
    return entry.variable->handle;
}

uint32_t flags_of(const Entry& entry) {
    return entry.variable ? entry.variable->flags : 0;
}

// With no kernel object nobody can be listening, so the value is simply released. Under
// ZavDebugVardel the kernel object is made all the same, so that its end is traced. `entry` must
// not be used after leave_table.
void Table::remove(Entry& entry) {
    if (!entry.variable && !ZavDebugVardel) return unlink(entry).release();
    zavkl_obj_t* handle = variable_of(*this, entry);
    entry.variable->leave_table();
    zav_var_destroy(handle);
}

Error assign_watched(Variable* variable, Object* value) {
    // Comes before the read-only test, so giving a read-only variable the object it already holds
    // succeeds, without signals.
    if (variable->entry()->cell.object() == value) return {};
    if (variable->flags & ZAV_VAR_READONLY)
        return fail(0, "Variable is readonly.").wrap("Cannot assign variable.");

    // Keeps the record's memory valid while slots run, even if one destroys the variable.
    const std::shared_ptr<Variable> record = variable->life;
    variable->emit(ZavVarPreChanSignal, runtime.parser);
    // A slot has destroyed the variable, or cleanup is already under way; the value is then not
    // stored.
    if (!variable->life) return {};
    const Cell old = std::exchange(variable->entry()->cell, Cell::hold(value));
    variable->tell_owner();
    variable->emit(ZavVarPostChanSignal, runtime.parser);
    // Released last, so slots of the second signal run while the old value is still held.
    old.release();
    return {};
}

Error add_variable(Object* object, Name name, Value value) {
    if (object->variables.find(name)) {
        return failf(ZavObjectVarEC, "Variable '%s' already exists in object.", name->c_str())
            .wrap("Cannot add variable to object.");
    }
    // Cell::take would turn nothing into nil, so a variable without a value gets an empty cell
    // instead.
    object->variables.add(name, value.is_nothing() ? Cell() : Cell::take(std::move(value)));
    return {};
}

// Makes a kernel object for every entry it visits. Each name is looked up again because `visit`
// may have removed that variable, which is then skipped. The first error ends the walk.
Error walk_entries(Table& table, Object* owner, zav_var_walk_fn visit, void* user) {
    for (const Name name : table.names()) {
        if (Entry* entry = table.find(name))
            ZAV_TRY(visit(variable_of(table, *entry, owner), name->c_str(), user));
    }
    return {};
}

// A text that was never interned cannot name an entry, so the table is not searched.
Entry* find_entry(Table& table, const char* name) {
    const Name interned = find_name(name);
    return interned ? table.find(interned) : nullptr;
}

void trace_forgotten_values() {
    if (!ZavDebugVardel) return;
    std::vector<Variable*> variables(free_variables.begin(), free_variables.end());
    for_each_block([&](void* block) {
        auto* owner = static_cast<Object*>(block);
        if (owner->serial == 0) return;
        for (const Name name : owner->variables.names())
            variables.push_back(variable_in(variable_of(owner->variables, *owner->variables.find(name))));
    });
    for (const Variable* variable : variables) {
        Cell& cell = variable->entry()->cell;
        // Numbers stored unboxed are passed over, as they have no object to listen to; calling
        // object() on them would make one.
        if (Object* value = cell.is_boxed() ? cell.object() : nullptr)
            report(zavkl_obj_connect(value, ZAVKL_SIG_DESTROYED, variable->handle, var_objdel_slot, nullptr));
    }
}

// Starts from begin() each time, because cleanup erases the variable from the set and its slots
// may destroy others.
void destroy_free_variables() {
    while (!free_variables.empty()) zavkl_obj_destroy((*free_variables.begin())->handle);
}

}  // namespace zav

using namespace zav;

zavkl_error_t* zav_var_engine_init(void) {
    for (uint32_t* signal : {&ZavVarPreChanSignal, &ZavVarPostChanSignal}) {
        ZAV_TRY(register_signal(signal), "Cannot initialize variables engine.");
    }
    return nullptr;
}

zavkl_error_t* zav_var_create(zavkl_obj_t** out, const char* name, apr_pool_t* pool) {
    Variable* variable =
        ZAV_TRY(Variable::create(intern(name), nullptr, nullptr, pool), "Cannot create variable.");
    // The variable's own table needs its entry, empty at first, before anything calls entry().
    variable->own.attach(variable->own.add(variable->name, Cell()), variable);
    free_variables.insert(variable);
    *out = variable->handle;
    return nullptr;
}

// Traced first, since the record is gone after the destroy call.
void zav_var_destroy(zavkl_obj_t* variable) {
    trace("Destroying variable", *variable_in(variable));
    zavkl_obj_destroy(variable);
}

zavkl_error_t* zav_var_assign(zavkl_obj_t* variable, zavkl_obj_t* value, zav_parser_t* parser) {
    // Needed before the assignment, which passes runtime.parser to the slots.
    const ParserScope scope(parser);
    return assign_watched(variable_in(variable), as_object(value));
}

// A number stored unboxed is boxed in its cell here, so the next call returns the same object. An
// empty cell or a dead object gives null.
zavkl_obj_t* zav_var_get_object(zavkl_obj_t* variable) {
    return variable_in(variable)->entry()->cell.object();
}

const char* zav_var_get_name(zavkl_obj_t* variable) {
    return variable_in(variable)->name->c_str();
}

// Only adds bits: flags 1 and bits 2 give 3. A read-only flag takes effect from the next
// assignment.
void zav_var_set_flags(zavkl_obj_t* variable, uint32_t bits) {
    variable_in(variable)->flags |= bits;
}

uint32_t zav_var_get_flags(zavkl_obj_t* variable) {
    return variable_in(variable)->flags;
}

void zav_var_clear_flags(zavkl_obj_t* variable, uint32_t bits) {
    variable_in(variable)->flags &= ~bits;
}

zavkl_error_t* zav_obj_add_variable(zavkl_obj_t* object, const char* name, zavkl_obj_t* value,
                                    zavkl_obj_t** out_variable, zav_parser_t*) {
    Borrowed borrowed(value);
    ZAV_TRY(add_variable(as_object(object), intern(name), std::move(borrowed.value())));
    // The kernel object is made only for a caller that wants it.
    if (out_variable) *out_variable = zav_obj_get_variable(object, name);
    return nullptr;
}

zavkl_obj_t* zav_obj_get_variable(zavkl_obj_t* object, const char* name) {
    Table& table = as_object(object)->variables;
    Entry* entry = find_entry(table, name);
    return entry ? variable_of(table, *entry) : nullptr;
}

uint32_t zav_obj_count_variables(zavkl_obj_t* object) {
    return as_object(object)->variables.size();
}

void zav_obj_del_variable(zavkl_obj_t* object, const char* name) {
    Table& table = as_object(object)->variables;
    if (Entry* entry = find_entry(table, name)) table.remove(*entry);
}

zavkl_error_t* zav_obj_walk_variables_err(zavkl_obj_t* object, zav_var_walk_fn visit, void* user) {
    // Pins the object, so that `visit` cannot cause its deletion during the walk.
    const Borrowed borrowed(object);
    return walk_entries(as_object(object)->variables, nullptr, visit, user);
}
