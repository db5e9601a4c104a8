// All that the engine needs of the layers above it, which define what is declared here.
#pragma once

#include <zav/datatype.h>
#include <zav/special.h>
#include <zav/types.h>

#include <functional>
#include <span>
#include <string_view>
#include <zavxx/error.hpp>

ZAVKL_BEGIN_API
extern zavkl_obj_t* ZavIntegerClass;
extern zavkl_obj_t* ZavFloatClass;
extern zavkl_obj_t* ZavIntZeroObject;
ZAVKL_END_API

namespace zav {

class Value;
struct Argument;

// ---- From the classes

struct Integer {
    using Data = int64_t;
    static constexpr uint32_t kType = ZAV_DTYPE_INTEGER;
    static zavkl_obj_t* klass() { return ZavIntegerClass; }
};

struct Float {
    using Data = double;
    static constexpr uint32_t kType = ZAV_DTYPE_FLOAT;
    static zavkl_obj_t* klass() { return ZavFloatClass; }
};

Result<Value> make_string(std::string_view text);
Result<Value> make_symbol(std::string_view name);

// The values are moved into the Array.
Result<Value> make_array(std::span<Value> elements);

// The same for the values of arguments; their labels play no part.
Result<Value> make_array_from(std::span<Argument> arguments);

// The text of a String, which ends with a NUL and is good until script code next runs; an error for any
// other value.
Result<std::string_view> text_of(Value& string);

// ---- From the interpreter

// A script function made from syntax trees; the default values are evaluated now.
Result<Value> compile_function(zav_ast_t* body, zav_ast_t* formals);

// Runs `work` in a context that prints to standard output, for script code that no session runs.
Error with_own_parser(const std::function<void()>& work);

// Writes to the current parser's session on process 0, and does nothing without a parser.
void print(std::string_view text);

// Prints a String, or for any other value the wrong-type error.
void print_string(Value& string, int rank = 0);

// Writes what the sessions have printed and still hold, before the engine or a class writes to the
// process's own streams.
void flush_output();

// Prints and clears a chain on the current parser's session.
void print_error(Error error);

// Shows what a script raised that no script can rescue any more, as the cycle shows what reaches the top
// level, and counts it the same for the exit status. Where no session is left, it goes to standard error.
void show_uncaught(Value& raised);

// The start-up table: defines the classes, packages and globals, and names the methods to be watched.
Error start_builtins(zav_hostctx_t* host, apr_pool_t* parent, apr_pool_t* temporary);
Error stop_builtins();

}  // namespace zav
