// Vector's data, and the tags of its two subclasses, which keep their elements in it.
#pragma once

#include <zav/fvector.h>
#include <zav/ivector.h>

#include "classes/vectors/container.hpp"

namespace zav {

struct Vector {
    using Data = RecordCell<zavml_vector_t, zavml_vector_free>;
    static constexpr uint32_t kType = ZAV_DTYPE_VECTOR;
    static zavkl_obj_t* klass() { return ZavVectorClass; }
};

struct FVector : Vector {
    using Scalar = Float;
    using Element = double;
    static constexpr uint32_t kElementType = ZAVML_TYPE_DOUBLE;
    static zavkl_obj_t* klass() { return ZavFVectorClass; }

    static constexpr char kCannotCreate[] = "Cannot create fvector.";
    static constexpr char kCannotSet[] = "Cannot set data for fvector.";
    static constexpr char kCannotGet[] = "Cannot get data from fvector.";
    static constexpr char kCannotResize[] = "Cannot resize fvector";
    static constexpr char kCannotSetElement[] = "Cannot set fvector element.";
    static constexpr char kCannotConvert[] = "Cannot convert fvector to string.";
    static constexpr char kNotAnElement[] = "Argument %zu is not a float.";
};

struct IVector : Vector {
    using Scalar = Integer;
    using Element = int64_t;
    static constexpr uint32_t kElementType = ZAVML_TYPE_INT64;
    static zavkl_obj_t* klass() { return ZavIVectorClass; }

    static constexpr char kCannotCreate[] = "Cannot create ivector.";
    static constexpr char kCannotSet[] = "Cannot set data for ivector.";
    static constexpr char kCannotGet[] = "Cannot get data from ivector.";
    static constexpr char kCannotResize[] = "Cannot resize ivector.";
    static constexpr char kCannotSetElement[] = "Cannot set ivector element.";
    static constexpr char kCannotConvert[] = "Cannot convert ivector to string.";
    static constexpr char kNotAnElement[] = "Argument %zu is not an integer.";
};

inline size_t size_of(const Vector::Data& vector) {
    return vector.record ? vector.record->size : 0;
}

// Good until script code next runs.
template <typename V>
using Elements = std::span<typename V::Element>;

// Whether there is a vector, and no element of it is of another type.
template <typename V>
bool holds(const Vector::Data* vector) {
    return vector && (!vector->record || vector->record->type == V::kElementType);
}

template <typename V>
Elements<V> elements_in(const Vector::Data& vector) {
    if (!vector.record) return {};
    return {static_cast<typename V::Element*>(vector.record->data), vector.record->size};
}

// ZavWrongObjTypeEC unless holds<V>(vector).
template <typename V>
Result<Elements<V>> require_elements(const Vector::Data* vector) {
    if (holds<V>(vector)) [[likely]]
        return elements_in<V>(*vector);
    return wrong_type();
}

template <typename V>
Result<Elements<V>> receiver_elements(Call& call) {
    return require_elements<V>(call.self().as<V>());
}

// Contents of that many zeros.
template <typename V>
Result<Vector::Data> zero_vector(size_t size) {
    Vector::Data vector;
    if (size > 0) ZAV_TRY(zavml_vector_alloc(&vector.record, V::kElementType, ZAVML_DISCARD, size));
    return vector;
}

// Contents whose element i is `element(i)`, which runs no script code.
template <typename V, typename Rule>
Result<Vector::Data> build_vector(size_t size, Rule element) {
    Vector::Data vector = ZAV_TRY(zero_vector<V>(size));
    const Elements<V> elements = elements_in<V>(vector);
    for (size_t i = 0; i < size; ++i) elements[i] = element(i);
    return vector;
}

}  // namespace zav
