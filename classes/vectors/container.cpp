// The parts of vectors and matrices that depend on neither.
#include "classes/vectors/container.hpp"

#include "engine/dispatch/lookup.hpp"

namespace zav {

const char* element_type_name(uint32_t type) {
    switch (type) {
        case ZAVML_TYPE_DOUBLE: return "double";
        case ZAVML_TYPE_INT64: return "int64";
        default: return "undefined";
    }
}

Error init_superclass(Call& call, zavkl_obj_t* klass) {
    static const Name kInit = intern("init");

    // A callee may take its arguments away, and the caller still needs them.
    std::vector<Argument> arguments;
    arguments.reserve(call.count());
    for (Argument& argument : call.arguments()) arguments.push_back({argument.value.share(), argument.name});

    Value result;
    Error error = send_above(as_object(klass), call.self(), kInit, arguments, result);
    if (error && error->code == static_cast<int32_t>(ZavNoMethodEC)) error.clear();
    return !error && result.is_raised() ? carry(std::move(result)) : error;
}

}  // namespace zav
