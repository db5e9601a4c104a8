// The global functions and variables. A function that is called by its name has the current `self` as its
// receiver: the class in a class body, the main object at the top level.
#include <zav/config.h>
#include <zav/exception.h>
#include <zav/globals.h>
#include <zav/module.h>
#include <zav/session.h>

#include "classes/text/symbol.hpp"
#include "engine/core/exception.hpp"
#include "engine/core/package.hpp"
#include "engine/objects/variable.hpp"
#include "interpreter/globals/functions.hpp"

namespace zav::globals {

// Puts the built-in functions on the main object and holds the argument helpers they share.
// zav_objglobal_init() runs bind_all(), which turns kFunctions into methods and then adds a
// variable and the constants, so ZavMainObject has to exist before it is called. Several script
// names share one C++ function, and the variant in their table entry tells the function which name
// it serves. A function copies its text arguments into strings of its own before it hands them to
// the module loader or the parser, and a failure on the way leaves through ZAV_TRY.
Result<std::string> string_argument(Arguments arguments, size_t index, const char* complaint) {
    // Callers that want the last argument pass count() - 1. Without arguments that wraps to the
    // largest size_t, so this test catches it and the complaint is the same as for a wrong type.
    if (index >= arguments.size() || !arguments[index].value.has_data(ZAV_DTYPE_STRING)) {
        return fail(ZavArgTypeIncorrectEC, complaint);
    }
    return std::string(ZAV_TRY(text_of(arguments[index].value)));
}

Result<std::string> string_argument(Call& call, size_t index, const char* complaint) {
    return string_argument(call.arguments(), index, complaint);
}

Result<std::string> symbol_argument(Call& call, size_t index, const char* complaint) {
    const auto* symbol = call.argument<Symbol>(index);
    if (!symbol) return fail(ZavArgTypeIncorrectEC, complaint);
    // A symbol may hold a null pointer, from which a std::string must not be built; it counts as
    // empty text.
    return std::string(*symbol ? *symbol : "");
}

void flush_session(Call& call) {
    // A call without a parser has no session, so there is nothing to flush.
    if (call.parser()) zav_ses_flush(call.parser()->session);
}

namespace {

// ---- Leaving

// The rest of the top-level line still runs.
Error exit(Call& call) {
    // Both flags are set: one for the parser that runs this line, one for the session it belongs
    // to. Without a parser the call does nothing and still succeeds.
    if (zav_parser_t* parser = call.parser()) parser->stop = parser->session->stop = 1;
    return {};
}

Error raise(Call& call) {
    // Wrong arguments leave as an ordinary error through ZAV_TRY; only a finished exception
    // becomes the answer, marked as raised.
    return call.answer(Value::raised(ZAV_TRY(exception_to_raise(call.arguments())), false));
}

// ---- Modules and libraries

constexpr const char* kExpectedString = "Expected string as a parameter.";

Error loadmod(Call& call) {
    if (call.count() == 1) {
        const std::string name = ZAV_TRY(string_argument(call, 0, kExpectedString));
        // The null file makes zav_mod_load_module() search for the module by its name. With two
        // arguments, as in loadmod("m", "./m.so"), the search is skipped and the given file is
        // used.
        ZAV_TRY(zav_mod_load_module(call.parser(), name.c_str(), nullptr, call.pool()));
    } else if (call.count() == 2) {
        const std::string name = ZAV_TRY(string_argument(call, 0, "Expected string as a first parameter."));
        const std::string file = ZAV_TRY(string_argument(call, 1, "Expected string as a second parameter."));
        ZAV_TRY(zav_mod_load_module(call.parser(), name.c_str(), file.c_str(), call.pool()));
    } else {
        return failf(ZavNumArgIncorrectEC, "Incorrect number of arguments: %d (expected 1 or 2)",
                     static_cast<int>(call.count()));
    }
    return call.answer_nil();
}

Error unloadmod(Call& call) {
    // The name is the last argument, so of two strings only the second counts.
    const std::string name = ZAV_TRY(string_argument(call, call.count() - 1, kExpectedString));
    ZAV_TRY(zav_mod_unload(call.parser(), name.c_str()));
    return call.answer_nil();
}

// The one argument of a function that runs a script file.
Result<std::string> script_argument(Call& call) {
    static constexpr zav_argdef_t kName[] = {{nullptr, {ZAV_DTYPE_STRING}, ZAV_ARG_REQUIRED}};
    const auto [name] = ZAV_TRY(call.match(kName));
    // The callers need a parser, because zav_parse_file() reads the session from it.
    if (!call.parser()) return fail(ZavInternalEC, "There is no session to run it in.");
    return std::string(ZAV_TRY(text_of(*name)));
}

// The variant tells whether a library may be run again.
Error import(Call& call) {
    constexpr const char* kContext = "Cannot import library.";
    const std::string name = ZAV_TRY(script_argument(call), kContext);
    // The variant is true for `import` and false for `import_once`; it becomes the `reimport`
    // flag.
    Error error = zav_parse_import(call.parser(), name.c_str(), call.variant<bool>());
    const auto code = static_cast<uint32_t>(error ? error->code : 0);
    // Neither an empty library nor one that is already imported is a failure for the script. A
    // second import_once of the same text therefore answers nil, while other errors go on with the
    // context added.
    if (code == ZavImportLibIsEmptyEC || code == ZavAlreadyImportedLibEC) error.clear();
    ZAV_TRY(error, kContext);
    return call.answer_nil();
}

Error include(Call& call) {
    constexpr const char* kContext = "Cannot include file.";
    const std::string path = ZAV_TRY(script_argument(call), kContext);
    // Unlike import, this records no checksum and searches no library directories: the path is
    // used as given, and the file runs again at each call.
    ZAV_TRY(zav_parse_file(call.parser(), path.c_str()), kContext);
    return call.answer_nil();
}

// ---- Building classes

enum Access { kRead = 1 << 0, kWrite = 1 << 1 };

// The accessors are added while the arguments are read. If the second of two arguments is not a
// symbol, the call fails but the accessors for the first one stay.
Error add_accessors(Call& call) {
    const Audience audience = audience_of(call.parser());
    Object* owner = call.self().object();
    for (size_t i = 0; i < call.count(); ++i) {
        const Name name =
            intern(ZAV_TRY(symbol_argument(call, i, "Expecting symbol as the input parameter.")));
        // The variant is a set of bits. For add_accessors it is 1 | 2 = 3, so both tests hold and
        // each name gets a reader and a writer.
        if (call.variant() & kRead) ZAV_TRY(add_accessor(audience, owner, Accessor::Reader, name));
        if (call.variant() & kWrite) ZAV_TRY(add_accessor(audience, owner, Accessor::Writer, name));
    }
    return call.answer_nil();
}

// Only the last argument is looked at; the variant says at which end the package is mixed in.
Error add_package(Call& call) {
    if (!call.last_argument<Package>()) {
        return fail(ZavArgTypeIncorrectEC, "Expecting package as the input parameter.");
    }
    ZAV_TRY(mix_in(audience_of(call.parser()), call.self().object(), call.variant<Position>(),
                   call.arguments().back().value.object()));
    return call.answer_nil();
}

// ---- The main object

Error global_variables(Call& call) {
    // Being static, the name is interned at the first call and reused afterwards. The array starts
    // empty and grows by one `<<` for each variable name.
    static const Name kAppend = intern("<<");
    Value array = ZAV_TRY(make_array({}));
    for (const Name name : as_object(ZavMainObject)->variables.names()) {
        ZAV_TRY(apply(array, kAppend, ZAV_TRY(make_symbol(name->text))));
    }
    return call.answer(std::move(array));
}

// The last value of an entry is what call.variant() gives back, so its type must match what the
// function asks for: a bool for import, a Position for add_package, Access bits for add_accessors.
constexpr Method kFunctions[] = {
    {"exit", exit},
    {"print", print_values},
    {"print_table", print_table},
    {"loadmod", loadmod},
    {"unloadmod", unloadmod},
    {"raise", raise},
    {"global_variables", global_variables},
    {"import", import, 0, true},
    {"import_once", import, 0, false},
    {"include", include},
    {"add_reader", add_accessors, 0, kRead},
    {"add_writer", add_accessors, 0, kWrite},
    {"add_accessors", add_accessors, 0, kRead | kWrite},
    {"append_pkg", add_package, 0, Position::Append},
    {"prepend_pkg", add_package, 0, Position::Prepend},
    {"system", system},
    {"import_table", import_table},
    {"debug", debug},
    {"test_calce", test_calce},
    {"test_calcdere", test_calcdere},
};

// If ZavScriptArgv is null the loop never starts and the result is an empty array.
Result<Value> script_arguments() {
    std::vector<Value> strings;
    for (int i = 0; ZavScriptArgv && i < ZavScriptArgv->nelts; ++i) {
        strings.push_back(ZAV_TRY(make_string(APR_ARRAY_IDX(ZavScriptArgv, i, const char*))));
        zav_obj_set_flags(strings.back().object(), ZAV_OBJ_KEEP);
    }
    return make_array(strings);
}

// Stops at the first failure and leaves in place what was bound before it.
Error bind_all(const zav_hostctx_t& host) {
    ZAV_TRY(add_functions(ZavMainObject, kFunctions));
    ZAV_TRY(add_variable(as_object(ZavMainObject), intern("0"), Value::nil()));
    ZAV_TRY(add_constant(ZavMainObject, "$", make<Integer>(host.pid)));
    ZAV_TRY(add_constant(ZavMainObject, "*", script_arguments()));
    ZAV_TRY(add_constant(ZavMainObject, "ZAV_VERSION_MAJOR", make<Integer>(zav_version_major())));
    ZAV_TRY(add_constant(ZavMainObject, "ZAV_VERSION_MINOR", make<Integer>(zav_version_minor())));
    return add_constant(ZavMainObject, "ZAV_VERSION_STRING", make_string(zav_version_string()));
}

}  // namespace

// The number of arguments picks the form. None gives a ZavRuntimeErrorClass exception with an
// empty message; a class alone gives that class with an empty message; a string alone gives
// ZavRuntimeErrorClass with that message; two must be a class and then a string.
Result<Value> exception_to_raise(Arguments arguments) {
    if (arguments.empty()) return make_exception(ZavRuntimeErrorClass, std::string());
    if (arguments.size() > 2) {
        return failf(ZavNumArgIncorrectEC, "Incorrect number of arguments: %d",
                     static_cast<int>(arguments.size()));
    }
    // The message is read where it lies: make_exception() copies it before anything can change it.
    const auto message = [&](size_t index, const char* complaint) -> Result<std::string_view> {
        Value& text = arguments[index].value;
        if (!text.has_data(ZAV_DTYPE_STRING)) return fail(ZavArgTypeIncorrectEC, complaint);
        return text_of(text);
    };
    // Stays null when the first argument is no class. With one argument that means it must be the
    // message; with two it is an error, so raise("a", "b") fails with kExpectingBoth.
    Object* klass = arguments[0].value.as<Class>() ? arguments[0].value.object() : nullptr;
    if (arguments.size() == 1) {
        if (klass) return make_exception(klass, std::string());
        return make_exception(ZavRuntimeErrorClass,
                              ZAV_TRY(message(0, "Expecting class or string as input parameter.")));
    }
    constexpr const char* kExpectingBoth = "Expecting class and string as input parameters.";
    if (!klass) return fail(ZavArgTypeIncorrectEC, kExpectingBoth);
    return make_exception(klass, ZAV_TRY(message(1, kExpectingBoth)));
}

// Compares the function's address and not its name, so a script's own `raise` does not count. A
// null function gives false.
bool is_raise(const Function* function) {
    return function && function->builtin == raise;
}

}  // namespace zav::globals

// The host is read at once, so it must not be null; the pool is not used.
zavkl_error_t* zav_objglobal_init(zav_hostctx_t* host, apr_pool_t*) {
    return zav::globals::bind_all(*host).wrap("Cannot initialize global objects.");
}
