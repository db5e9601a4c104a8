// The global functions that have files of their own; globals.cpp holds the rest, and the table of all.
#pragma once

#include <string>

#include "engine/native/call.hpp"

namespace zav::globals {

// ---- output.cpp

Error print_values(Call& call);
Error print_table(Call& call);
Error import_table(Call& call);
Error debug(Call& call);

// ---- commands.cpp

Error system(Call& call);
Error test_calce(Call& call);
Error test_calcdere(Call& call);

// ---- globals.cpp

// The exception that raise() raises with these arguments, or what it fails with. The evaluator makes it
// without the call where `raise` is still the built-in (is_raise).
Result<Value> exception_to_raise(Arguments arguments);
bool is_raise(const Function* function);

// ---- For all of them

// A copy of a String argument's text, or ZavArgTypeIncorrectEC with the complaint.
Result<std::string> string_argument(Arguments arguments, size_t index, const char* complaint);
Result<std::string> string_argument(Call& call, size_t index, const char* complaint);

// The same for a Symbol.
Result<std::string> symbol_argument(Call& call, size_t index, const char* complaint);

// Writes out what the session holds back, before something else writes to the same place.
void flush_session(Call& call);

}  // namespace zav::globals
