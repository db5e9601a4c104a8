// FVector and IVector are one design over two element types. V is the tag of either.
#pragma once

#include <zavkl/mem.h>

#include <algorithm>
#include <string>

#include "classes/vectors/element_format.hpp"
#include "classes/vectors/vector.hpp"

namespace zav {

// ---- Behind the C API

template <typename V>
Result<Vector::Data> copy_vector(size_t size, const typename V::Element* values) {
    return values ? build_vector<V>(size, [values](size_t i) { return values[i]; }) : zero_vector<V>(size);
}

// Keeps the old elements, if they are of the same type.
template <typename V>
Error resize_vector(zavkl_obj_t* object, size_t size) {
    Vector::Data* vector = ZAV_TRY(require<V>(object));
    ZAV_TRY(zavml_vector_realloc(&vector->record, V::kElementType, ZAVML_KEEP, size));
    changed(object);
    return {};
}

template <typename V>
Error set_vector(zavkl_obj_t* object, size_t size, const typename V::Element* values) {
    if (size > 0 && !values) return resize_vector<V>(object, size).wrap(V::kCannotSet);
    return replace_contents<V>(object, copy_vector<V>(size, values)).wrap(V::kCannotSet);
}

template <typename V>
Result<Value> make_vector(Result<Vector::Data> contents) {
    return make_container<V>(V::klass(), std::move(contents)).wrap(V::kCannotCreate);
}

template <typename V>
Error lend_elements(zavkl_obj_t* object, size_t* size, typename V::Element** data) {
    *size = 0;
    if (data) *data = nullptr;
    const Elements<V> elements =
        ZAV_TRY(require_elements<V>(object ? data_of<V>(object) : nullptr), V::kCannotGet);
    *size = elements.size();
    if (data && !elements.empty()) *data = elements.data();
    return {};
}

template <typename V>
Error copy_elements(zavkl_obj_t* object, size_t* size, typename V::Element** copy) {
    ZAV_TRY(lend_elements<V>(object, size, copy));
    if (!copy || !*copy) return {};
    const Elements<V> elements(std::exchange(*copy, nullptr), std::exchange(*size, 0));
    void* block = nullptr;
    ZAV_TRY(zavkl_mem_malloc(elements.size_bytes(), &block), V::kCannotGet);
    *size = elements.size();
    *copy = static_cast<typename V::Element*>(block);
    std::ranges::copy(elements, *copy);
    return {};
}

// ---- Behind "init"

template <typename V>
Result<Vector::Data> vector_of_size(int64_t size) {
    if (size < 1) return fail(ZavNumericInvArgEC, "Integer argument may not be <= 0");
    return zero_vector<V>(size);
}

// The arguments are the first of `size` elements.
template <typename V>
Result<Vector::Data> vector_of_arguments(size_t size, Arguments arguments) {
    Vector::Data vector = ZAV_TRY(zero_vector<V>(size));
    size_t index = 0;
    for (Argument& argument : arguments) {
        const auto* element = argument.value.as<typename V::Scalar>();
        if (!element) return failf(ZavArgTypeIncorrectEC, V::kNotAnElement, index);
        elements_in<V>(vector)[index++] = *element;
    }
    return vector;
}

// `contents` reads the arguments, of which there is at least one.
template <typename V, Result<Vector::Data> (*contents)(Call&)>
Error init_vector(Call& call) {
    ZAV_TRY(init_superclass(call, V::klass()));
    ZAV_TRY(call.receiver<V>());
    return call.count() == 0 ? Error() : replace_contents<V>(call.self().object(), contents(call));
}

// ---- Elements

template <typename V>
Result<typename V::Element> element_at(Elements<V> elements, Value& position, int32_t type_error) {
    const int64_t* index = position.as<Integer>();
    if (!index) return fail(type_error, "Cannot retrive element of array with non-integer index.");
    if (is_index(*index, elements.size())) [[likely]]
        return elements[*index];
    return failf(ZavArgTypeIncorrectEC, "Cannot retrive element of array: index %ld is out of range [0,%zd].",
                 *index, std::ssize(elements) - 1);
}

// Of several bad indices the last is reported.
template <typename V>
Error get_several_elements(Call& call) {
    std::vector<Value> values(call.count());
    for (size_t i = call.count(); i-- > 0;) {
        const Elements<V> elements = ZAV_TRY(receiver_elements<V>(call));
        const auto element = ZAV_TRY(element_at<V>(elements, call.arguments()[i].value, ZavWrongObjTypeEC));
        values[i] = ZAV_TRY(make<typename V::Scalar>(element));
    }
    return call.answer(Value::list(std::move(values)));
}

template <typename V>
Error get_element(Call& call) {
    const Elements<V> elements = ZAV_TRY(receiver_elements<V>(call));
    if (call.count() != 1) return get_several_elements<V>(call);
    const auto element = ZAV_TRY(element_at<V>(elements, call.arguments()[0].value, ZavArgTypeIncorrectEC));
    return call.answer<typename V::Scalar>(element);
}

template <typename V>
Error set_element(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {
        {nullptr, {Integer::kType}, ZAV_ARG_REQUIRED},
        {nullptr, {V::Scalar::kType}, ZAV_ARG_REQUIRED},
    };
    const std::array<Value*, 2> matched = ZAV_TRY(call.match(kArguments), V::kCannotSetElement);
    const auto [position, value] = matched;
    const Elements<V> elements = ZAV_TRY(receiver_elements<V>(call));
    const int64_t index = *position->as<Integer>();
    if (!is_index(index, elements.size())) {
        return failf(ZavOutOfRangeEC, "Index %ld is out of range [0,%zd].", index, std::ssize(elements) - 1)
            .wrap(V::kCannotSetElement);
    }
    elements[index] = *value->as<typename V::Scalar>();
    changed(call.self().object());
    return call.answer(std::move(*value));
}

// ---- Text

// `printf_format` turns the script's format, which may be null, into one that is safe for an element.
template <typename V, Result<std::string> (*printf_format)(const char*)>
Error vector_to_s(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {{"sep", {ZAV_DTYPE_STRING}},
                                                  {"format", {ZAV_DTYPE_STRING}}};
    const Elements<V> elements = ZAV_TRY(receiver_elements<V>(call));
    const auto [sep, given] = ZAV_TRY(call.match(kArguments));
    const std::string_view separator = sep ? ZAV_TRY(text_of(*sep), V::kCannotConvert).data() : ",";
    const char* given_format = given ? ZAV_TRY(text_of(*given), V::kCannotConvert).data() : nullptr;
    const std::string format = ZAV_TRY(printf_format(given_format), V::kCannotConvert);

    Text text;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) text.append(separator);
        if (Error error = append_element(text, format.c_str(), elements[i])) {
            error.clear();
            return too_wide(given_format ? given_format : format.c_str()).wrap(V::kCannotConvert);
        }
    }
    return call.answer_text(text.view());
}

}  // namespace zav
