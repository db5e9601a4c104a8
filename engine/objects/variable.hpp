// Assigning to the entries of a table, and the kernel object through which C code sees an entry.
#pragma once

#include <zav/variable.h>

#include "engine/objects/value.hpp"

namespace zav {

// The kernel object of an entry, made on the first request. `owner` is the object whose method table
// this is, and null for a table of variables.
zavkl_obj_t* variable_of(Table& table, Entry& entry, Object* owner = nullptr);

// The entry's variable flags; an entry that nobody has asked for has none.
uint32_t flags_of(const Entry& entry);

// Assigns with the read-only test and the change signals.
Error assign_watched(Variable* variable, Object* value);

// Stores a value and tests the old one for deletion. Not for the entries of method tables.
inline Error assign(Entry& entry, Value&& value) {
    if (entry.variable) [[unlikely]] {
        return assign_watched(entry.variable, value.object());
    }
    std::exchange(entry.cell, Cell::take(std::move(value))).release();
    return {};
}

// Fails when the object already has a variable of that name.
Error add_variable(Object* object, Name name, Value value);

// For the C API: an entry by the text of its name, and a walk over the variables of a table.
Entry* find_entry(Table& table, const char* name);
Error walk_entries(Table& table, Object* owner, zav_var_walk_fn visit, void* user);

// To be called before objects are deleted that may still be held. A variable learns of its value's death
// only when it is next read, so the trace of variables has to make them all listen for it.
void trace_forgotten_values();

// Ends the variables that are in no object, before the objects' memory goes.
void destroy_free_variables();

}  // namespace zav
