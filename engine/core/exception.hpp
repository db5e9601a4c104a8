// Exceptions as the evaluator and native code make and mark them.
#pragma once

#include <string>
#include <string_view>

#include "engine/objects/value.hpp"

namespace zav {

// A place in a script. `input` is null for a node that carries no location.
struct Location {
    Name input = nullptr;
    uint32_t line = 0;
    int32_t first_column = 0;
    int32_t last_column = 0;
};

// Fails for a class whose instances are no exceptions. An empty message counts as none.
Result<Value> make_exception(zavkl_obj_t* klass, std::string_view message);
// The same, taking the message over.
Result<Value> make_exception(zavkl_obj_t* klass, std::string&& message);

// The exception that stands for a chain, which is cleared. Never fails. Not for ZavMPISynchEC.
// One that was only passing through native code has its place already, and comes back raised.
Value exception_for(Error error);

// Both do nothing to an object without exception data. `function` may be null.
void set_location(Object* exception, const Location& location, const char* function);
void add_backtrace(Object* exception, const Location& location, const char* function);

// Prints the exception and its backtrace on the current parser's session.
Error print_exception(Value& exception);

}  // namespace zav
