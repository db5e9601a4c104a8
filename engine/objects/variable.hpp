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

// Empties the variables that are in no table, before the objects' memory goes.
void empty_free_variables();

}  // namespace zav
