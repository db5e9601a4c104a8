// What the author of a built-in class works with. A method is one short function and one table row:
//
//     Error plus(Call& call) {
//         const apr_time_t time = *ZAV_TRY(call.receiver<Time>());
//         const int64_t* offset = call.last_argument<Integer>();
//         if (!offset) return fail(ZavArgTypeIncorrectEC, "Expecting integer number as the input
//         parameter."); return call.answer<Time>(time + *offset);
//     }
//
//     constexpr Method kMethods[] = {{"init", init<Time>, kLifecycle}, {"+", plus}};
//
// The receiver and the arguments are pinned for the whole call.
#pragma once

#include <zav/arguments.h>
#include <zav/errors.h>

#include <array>

#include "engine/dispatch/function.hpp"
#include "engine/native/border.hpp"
#include "engine/objects/construct.hpp"

namespace zav {

// Matches arguments against definitions and stores, for each definition, its last argument or null.
Error match_arguments(Arguments arguments, std::span<const zav_argdef_t> definitions, Value** matched);

class Call {
public:
    Call(Value& self, Arguments arguments, intptr_t variant, Value& result)
        : self_(self), arguments_(arguments), variant_(variant), result_(result) {}

    // ---- The receiver

    Value& self() { return self_; }

    // Its data, or ZavWrongObjTypeEC.
    template <typename T>
    Result<typename T::Data*> receiver() {
        if (auto* data = self_.as<T>()) [[likely]] {
            return data;
        }
        return wrong_type();
    }

    // ---- The arguments, named ones included, in source order

    Arguments arguments() const { return arguments_; }
    size_t count() const { return arguments_.size(); }

    // Null when the argument is missing or of another class.
    template <typename T>
    typename T::Data* argument(size_t index) {
        return index < count() ? arguments_[index].value.as<T>() : nullptr;
    }

    template <typename T>
    typename T::Data* last_argument() {
        return argument<T>(count() - 1);
    }

    // The last argument whatever its class, or ZavNumArgIncorrectEC.
    Result<Value*> operand() {
        if (arguments_.empty()) return fail(ZavNumArgIncorrectEC, "No argument is given.");
        return &arguments_.back().value;
    }

    // For example: const auto [base] = ZAV_TRY(call.match(kBaseArgument));
    template <size_t N>
    Result<std::array<Value*, N>> match(const zav_argdef_t (&definitions)[N]) {
        std::array<Value*, N> matched{};
        ZAV_TRY(match_arguments(arguments_, definitions, matched.data()));
        return matched;
    }

    // ---- The answer. A method that gives none yields nothing.

    Error answer(Value value) {
        result_ = std::move(value);
        return {};
    }
    Error answer(Result<Value> value) { return answer(ZAV_TRY(std::move(value))); }

    template <typename T>
    Error answer(typename T::Data data) {
        return answer(make<T>(std::move(data)));
    }

    Error answer_text(std::string_view text) { return answer(make_string(text)); }
    Error answer_boolean(bool truth) { return answer(Value::boolean(truth)); }
    Error answer_nil() { return answer(Value::nil()); }
    Error answer_self() { return answer(self_.share()); }

    // ---- The surroundings

    // The last column of the method's table row.
    template <typename T = intptr_t>
    T variant() const {
        return static_cast<T>(variant_);
    }

    // Null when the host calls a method outside any session.
    zav_parser_t* parser() const { return runtime.parser; }

    // Lasts until the method returns.
    apr_pool_t* pool() { return scratch_.get(); }

private:
    Value& self_;
    Arguments arguments_;
    intptr_t variant_;
    Value& result_;
    ScratchPool scratch_;
};

// The usual "init": attaches empty data.
template <typename T>
Error init(Call& call) {
    return attach<T>(call.self().object()).error();
}

// Every built-in "fini" does this and no more, so the engine need not call it to delete an object.
template <typename T>
Error fini(Call& call) {
    Object* self = call.self().object();
    if (auto* data = data_of<T>(self)) reset_data(*data);
    if (!(self->marks & Object::kDying)) changed(self);
    return {};
}

// ---- Defining classes and packages at start-up

inline constexpr uint32_t kLifecycle = ZAV_FUNC_LIFECYCLE;

struct Method {
    template <typename Variant = int>
    constexpr Method(const char* name_, Builtin builtin_, uint32_t flags_ = 0, Variant variant_ = {})
        : name(name_), builtin(builtin_), flags(flags_), variant(static_cast<intptr_t>(variant_)) {}

    const char* name;
    Builtin builtin;
    uint32_t flags;
    intptr_t variant;
};

using Methods = std::span<const Method>;

Error register_type(uint32_t type, const char* name);

// Defines a class with its instance methods, in the main object unless a scope is given.
Error define_class(zavkl_obj_t** out, const char* name, zavkl_obj_t* superclass, Methods methods,
                   zavkl_obj_t* scope = nullptr);
Error define_package(zavkl_obj_t** out, const char* name);

// Instance methods of a class, or the methods that a package lends.
Error add_methods(zavkl_obj_t* package, Methods methods);

// Methods of the object itself, as in Symbol.new().
Error add_own_methods(zavkl_obj_t* object, Methods methods);

// Functions bound as variables.
Error add_functions(zavkl_obj_t* object, Methods functions);

// A read-only variable whose value is kept.
Error add_constant(zavkl_obj_t* object, const char* name, Result<Value> value);

}  // namespace zav
