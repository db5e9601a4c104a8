// Direct access to the elements of the built-in containers, for the evaluator's shortcuts. It does what
// their methods "[]" and "[]=" do in the plain case, and declines every other.
#pragma once

#include "classes/collections/array.hpp"
#include "classes/vectors/matrix.hpp"
#include "classes/vectors/vector.hpp"

namespace zav {

// Where an element lies; good until script code next runs. The default is no element.
class Element {
public:
    Element() = default;
    explicit Element(Cell* cell) : kind_(Kind::Object), address_(cell) {}
    explicit Element(double* real) : kind_(Kind::Float), address_(real) {}
    explicit Element(int64_t* integer) : kind_(Kind::Integer), address_(integer) {}

    // Whether there is an element, which store() of a value that suits the container then fills.
    bool exists() const { return kind_ != Kind::None; }

    [[gnu::always_inline]] Glimpse glimpse() const {
        if (kind_ == Kind::Object) return cell().glimpse();
        if (kind_ == Kind::Float) return Glimpse::of(*static_cast<double*>(address_));
        return kind_ == Kind::Integer ? Glimpse::of(*static_cast<int64_t*>(address_)) : Glimpse{};
    }

    // An Array gives the element itself, a vector or matrix a new number.
    Value get() const { return kind_ == Kind::Object ? cell().get() : Value::unboxed(glimpse()); }

    // The object of an Array's element, boxed in place if need be, for a second holder to share; null for
    // a vector's number and where there is no element.
    Object* share() const { return kind_ == Kind::Object ? cell().object() : nullptr; }

    // share() where that boxes nothing: null also where an Array's element is a number that is not boxed.
    Object* held() const {
        if (kind_ != Kind::Object || !cell().is_boxed()) return nullptr;
        Object* object = cell().boxed();
        return object->dead() ? nullptr : object;
    }

    // False when the value does not suit the container; otherwise it may have been moved away.
    bool store(Value& value) const {
        if (kind_ == Kind::Object) {
            std::exchange(cell(), Cell::take(std::move(value))).release();
            return true;
        }
        return store_number(value.glimpse());
    }

    // The same for an object that the element is to hold, boxed or not, as it stands: a vector takes its
    // number. The old value is let go as below.
    [[gnu::always_inline]] bool store(Object* held) const {
        if (kind_ == Kind::Object) {
            const Cell old = std::exchange(cell(), Cell::hold(held));
            if (old.is_boxed() || !runtime.shortcuts) [[unlikely]] {
                release_replaced(old);
            }
            return true;
        }
        return store_number(Glimpse::of(held));
    }

    // The same for a value that is unboxed (a number, nil, true or false), as a glimpse shows it. The
    // cell takes it as it stands, as taking its Value would leave it, and the old value is let go out of
    // line where that may do anything, so that a caller on its common road saves no registers for it.
    [[gnu::always_inline]] bool store(Glimpse unboxed) const {
        if (kind_ == Kind::Object) {
            const Cell old = std::exchange(cell(), Cell::of_number(unboxed));
            if (old.is_boxed() || !runtime.shortcuts) [[unlikely]] {
                release_replaced(old);
            }
            return true;
        }
        return store_number(unboxed);
    }

private:
    Cell& cell() const { return *static_cast<Cell*>(address_); }

    [[gnu::noinline]] static void release_replaced(Cell old) { old.release(); }

    [[gnu::always_inline]] bool store_number(Glimpse number) const {
        if (kind_ == Kind::None || number.kind != kind_) return false;
        if (kind_ == Kind::Float) *static_cast<double*>(address_) = number.real();
        if (kind_ == Kind::Integer) *static_cast<int64_t*>(address_) = number.integer();
        return true;
    }

    Kind kind_ = Kind::None;
    void* address_ = nullptr;
};

// The data of an object that is of exactly T's class and has no methods of its own. kInBlock gives up
// where the data does not lie in the object's block, which would take a call to find.
template <typename T, bool kInBlock = false>
[[gnu::always_inline]] inline typename T::Data* if_exactly(Object* object) {
    if (object->klass != T::klass() || (object->marks & Object::kOwnLookup)) return nullptr;
    if (kInBlock && object->inline_type != T::kType) return nullptr;
    return data_of<T>(object);
}

template <typename V>
[[gnu::always_inline]] inline Element vector_element(const Vector::Data* vector, int64_t index) {
    if (!holds<V>(vector) || !is_index(index, size_of(*vector))) return {};
    return Element(&elements_in<V>(*vector)[index]);
}

// What an Array answers to "count" and a vector to "size".
[[gnu::always_inline]] inline Glimpse length_of(Object* container, bool as_count) {
    if (as_count) {
        ArrayData* array = if_exactly<Array>(container);
        return array ? Glimpse::of(static_cast<int64_t>(array->cells().size())) : Glimpse{};
    }
    const Vector::Data* vector = if_exactly<FVector>(container);
    if (!vector) vector = if_exactly<IVector>(container);
    return vector ? Glimpse::of(static_cast<int64_t>(size_of(*vector))) : Glimpse{};
}

// The same where it takes no call, as whether it tells, with the length in `length`: a container whose data
// lies outside its block, or an Array where a death since its last look may have left a dead element,
// tells nothing here.
[[gnu::always_inline]] inline bool length_without_calls(Object* container, bool as_count, int64_t& length) {
    if (as_count) {
        const ArrayData* array = if_exactly<Array, true>(container);
        if (!array || !array->is_current()) return false;
        length = static_cast<int64_t>(array->cells_if_current().size());
        return true;
    }
    const Vector::Data* vector = if_exactly<FVector, true>(container);
    if (!vector) vector = if_exactly<IVector, true>(container);
    if (!vector) return false;
    length = static_cast<int64_t>(size_of(*vector));
    return true;
}

// With kWithoutCalls, a container whose data lies outside its block, or an Array where a death since its
// last look may have left a dead element, gives no element rather than find the data or drop the dead ones:
// a caller with a general way behind it then makes no call here, and saves no registers for one.
template <bool kWithoutCalls = false>
[[gnu::always_inline]] inline Element element_at(Object* container, int64_t index) {
    if (ArrayData* array = if_exactly<Array, kWithoutCalls>(container)) {
        const std::span<Cell> cells = kWithoutCalls ? array->cells_if_current() : array->cells();
        return is_index(index, cells.size()) ? Element(&cells[index]) : Element();
    }
    if (const Vector::Data* vector = if_exactly<FVector, kWithoutCalls>(container))
        return vector_element<FVector>(vector, index);
    return vector_element<IVector>(if_exactly<IVector, kWithoutCalls>(container), index);
}

template <bool kWithoutCalls = false>
[[gnu::always_inline]] inline Element element_at(Object* container, int64_t row, int64_t column) {
    const Matrix::Data* data = if_exactly<FMatrix, kWithoutCalls>(container);
    const zavml_matrix_t* matrix = data ? data->record : nullptr;
    if (!matrix || matrix->type != ZAVML_TYPE_DOUBLE || !is_index(row, matrix->rows) ||
        !is_index(column, matrix->cols))
        return {};
    return Element(&matrix->doubles[row][column]);
}

}  // namespace zav
