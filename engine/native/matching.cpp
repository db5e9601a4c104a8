// Matching the arguments of a native method against its table of definitions.
#include <zavxx/text.hpp>

#include "engine/native/call.hpp"

namespace zav {
namespace {

using Definitions = std::span<const zav_argdef_t>;

// The first of the definition's types that the value has, or 0.
uint32_t matching_type(const zav_argdef_t& definition, const Value& value) {
    // The order in the table decides when a value has data of several listed types. A zero ends
    // the list early, and ZAV_ARG_ANY_TYPE is returned as itself, not as the value's real type.
    for (const uint32_t type : definition.types) {
        if (type == 0) break;
        if (type == ZAV_ARG_ANY_TYPE || value.has_data(type)) return type;
    }
    return 0;
}

Text _dtypes_to_str(const zav_argdef_t& definition) {
    Text text;
    for (const uint32_t type : definition.types) {
        if (type == 0) break;
        char name[20] = "unknown";
        if (type != ZAV_ARG_ANY_TYPE) zav_objdtyp_name(type, name, sizeof name);
        // Two types named a and b come out as "a, b"; the separator is skipped while the text is
        // empty.
        text.appendf("%s%s", text.size() > 0 ? ", " : "", type == ZAV_ARG_ANY_TYPE ? "any" : name);
    }
    return text;
}

// `place` is the first definition that may still take a positional argument, `number` counts those.
Error match_positional(Value& value, int number, Definitions definitions, size_t& place, Value** matched) {
    // Take a repeating integer definition followed by a string one, and the arguments 1, 2, "a".
    // Both numbers match place 0, which does not advance, and 2 replaces 1 in matched[0]. "a" does
    // not fit place 0, but that slot is filled, so the loop moves on to place 1.
    for (; place < definitions.size(); ++place) {
        const zav_argdef_t& definition = definitions[place];
        if (definition.name) continue;
        if (matching_type(definition, value)) {
            matched[place] = &value;
            if (!(definition.flags & ZAV_ARG_REPEAT)) ++place;
            return {};
        }
        // An empty slot is not skipped, even if its definition is optional: a positional argument
        // must fit the next open definition.
        if (!matched[place]) {
            return failf(ZavNumArgIncorrectEC, "Normal argument #%d has no required data (expecting %s).",
                         number, _dtypes_to_str(definition).c_str());
        }
    }
    return failf(ZavNumArgIncorrectEC, "Unexpected normal argument #%d.", number);
}

Error match_named(Argument& argument, Definitions definitions, Value** matched) {
    const char* name = argument.name->c_str();
    for (size_t i = 0; i < definitions.size(); ++i) {
        if (!definitions[i].name || argument.name->text != definitions[i].name) continue;
        // A name may be given once only; ZAV_ARG_REPEAT is not looked at for named arguments.
        if (matched[i]) return failf(ZavNumArgIncorrectEC, "Duplicated named argument '%s'.", name);
        if (!matching_type(definitions[i], argument.value)) {
            return failf(ZavNumArgIncorrectEC, "Named argument '%s' has invalid type.", name);
        }
        matched[i] = &argument.value;
        return {};
    }
    return failf(ZavNumArgIncorrectEC, "Unexpected named argument '%s'.", name);
}

Error missing(const zav_argdef_t& definition, size_t index) {
    if (definition.name) {
        return failf(ZavNumArgIncorrectEC, "Required named argument '%s' has not been found.",
                     definition.name);
    }
    return failf(ZavNumArgIncorrectEC, "Required normal argument #%d has not been found (expecting %s).",
                 static_cast<int>(index + 1), _dtypes_to_str(definition).c_str());
}

}  // namespace

// The caller provides one null entry in `matched` for each definition, because null means "not
// filled yet" to the helpers. The results point into `arguments` and are good only as long as
// those are.
Error match_arguments(Arguments arguments, Definitions definitions, Value** matched) {
    size_t place = 0;
    int positional = 0;
    for (Argument& argument : arguments) {
        // Only positional arguments raise the number, so in f(1, x: 2, 3) the 3 is reported as #2.
        ZAV_TRY(argument.name ? match_named(argument, definitions, matched)
                              : match_positional(argument.value, ++positional, definitions, place, matched));
    }
    // Required definitions are checked after all arguments, since a named one may stand anywhere
    // in the call.
    for (size_t i = 0; i < definitions.size(); ++i) {
        if ((definitions[i].flags & ZAV_ARG_REQUIRED) && !matched[i]) return missing(definitions[i], i);
    }
    return {};
}

}  // namespace zav

using namespace zav;

zavkl_error_t* zav_arg_get_defined(zav_ast_t* chain, int count, const zav_argdef_t* definitions,
                                   zav_argdef_t* out) {
    // A negative count is treated as an empty table, as it would otherwise turn into a huge size.
    const Definitions table(definitions, count > 0 ? count : 0);
    BorrowedArguments arguments(chain);
    std::vector<Value*> matched(table.size());
    const Error error = match_arguments(arguments.get(), table, matched.data());

    // This also runs after an error, so each entry of `out` gets either what was matched until
    // then or null pointers.
    for (size_t i = 0; i < table.size(); ++i) {
        const uint32_t type = matched[i] ? matching_type(table[i], *matched[i]) : 0;
        out[i].object = matched[i] ? matched[i]->object() : nullptr;
        out[i].data = matched[i] ? zav_obj_get_data(out[i].object, type) : nullptr;
        // Tells the caller which of the allowed types was found; without a match the entry's types
        // are left alone.
        if (matched[i]) out[i].types[0] = type;
    }
    return error;
}
