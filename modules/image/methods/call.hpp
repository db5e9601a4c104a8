// One call of an image method: its receiver, its arguments and its answer.
#pragma once

#include <zav/arguments.h>
#include <zav/datatype.h>
#include <zavm/image_module.h>

#include <array>
#include <span>
#include <variant>

#include "modules/image/pixels/record.hpp"

namespace zav::img {

// An object and the record that it carries.
struct ImageObject {
    zavkl_obj_t* object = nullptr;
    Image* image = nullptr;
};

Result<Image*> image_of(zavkl_obj_t* object);

using Number = std::variant<int64_t, double>;

struct Call {
    zavkl_obj_t* self;
    zav_ast_t* arguments;
    zav_ast_t** result;
    uint32_t variant;  // the method data, for functions that serve several names
    zav_parser_t* parser;
    apr_pool_t* pool;

    Result<Image*> receiver() const { return image_of(self); }

    template <size_t count>
    Result<std::array<zav_argdef_t, count>> match(const zav_argdef_t (&definitions)[count]) const {
        std::array<zav_argdef_t, count> matched{};
        ZAV_TRY(zav_arg_get_defined(arguments, count, definitions, matched.data()));
        return matched;
    }

    // A new object of the receiver's class, with the receiver's description and no plane. The class's "init"
    // runs and may do anything to the receiver, so pixels and selections are taken only afterwards.
    Result<ImageObject> new_image() const;

    // The receiver for a name that ends in "!", else a new image.
    Result<ImageObject> target() const;

    // The same for an operation that starts from the receiver's pixels.
    Result<ImageObject> target_of_copy() const;

    Error answer(zavkl_obj_t* object) const;
    Error answer(Number number) const;
    Error answer(Bits bits) const;
    Error answer_list(std::span<const Number> numbers) const;
    Error answer_nil() const;
};

constexpr zav_argdef_t required(uint32_t type, const char* name = nullptr) {
    return {name, {type}, ZAV_ARG_REQUIRED};
}

constexpr zav_argdef_t optional(uint32_t type, const char* name) {
    return {name, {type}};
}

// The values of matched arguments; the fallback stands in for one that was not given.
Result<int64_t> integer_of(const zav_argdef_t& argument);
Result<double> float_of(const zav_argdef_t& argument, double fallback = 0);
Result<const char*> symbol_of(const zav_argdef_t& argument);  // NULL when not given

// Refuses 0 and less by the argument's name.
Result<double> positive_float_of(const zav_argdef_t& argument, const char* name, double fallback = 0);

}  // namespace zav::img
