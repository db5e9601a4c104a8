// Vectors and their arithmetic with a scalar. A result is built aside and installed when it is complete, so
// a failure changes nothing.
#include <zavml/vector.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/numerics/block.hpp"

static_assert(offsetof(zavml_vector_t, size) == 8 && offsetof(zavml_vector_t, data) == 24);

namespace zav::ml {
namespace {

using Vector = Owned<zavml_vector_t, zavml_vector_free>;

Result<Vector> new_vector(uint32_t type, size_t size, Fill fill) {
    ZAV_TRY(check_element_type(type));
    Malloced<void> elements = ZAV_TRY(allocate_block(size, kElementSize, fill));
    return Vector(new zavml_vector_t{type, size, size, {elements.release()}});
}

Error set_capacity(zavml_vector_t& vector, size_t capacity) {
    vector.data = ZAV_TRY(resize_block(vector.data, capacity, kElementSize));
    vector.capacity = capacity;
    return {};
}

// Doubles the room when it runs out, and gives it back when most of it stands empty. The size is not 0.
Error resize(zavml_vector_t& vector, size_t size) {
    constexpr size_t kMostSlack = 4;
    if (size > vector.capacity) {
        // When memory is short it takes what there is to spare, or every further element would come here.
        size_t spare = std::max(size, 2 * vector.capacity) - size;
        while (spare > 0 && set_capacity(vector, size + spare).clear()) spare /= 2;
        if (spare == 0) ZAV_TRY(set_capacity(vector, size));
    } else if (size < vector.capacity / kMostSlack) {
        set_capacity(vector, size).clear();
    }
    if (size > vector.size) {
        std::memset(vector.integers + vector.size, 0, (size - vector.size) * kElementSize);
    }
    vector.size = size;
    return {};
}

// Up to 2^53 the result is that of double arithmetic, as for a vector of doubles. Beyond, doubles would drop
// low bits; a long double holds every 64-bit integer.
template <typename Operation>
Result<int64_t> combine_integer(int64_t element, double scalar, Operation operation) {
    constexpr double kExactBelow = 0x1p53;
    constexpr long double kLimit = 0x1p63L;
    const auto narrow = static_cast<double>(element);
    const double quick = operation(narrow, scalar);
    if (std::abs(narrow) < kExactBelow && std::abs(quick) < kExactBelow) [[likely]]
        return static_cast<int64_t>(quick);

    const long double wide = std::trunc(operation(static_cast<long double>(element), scalar));
    if (wide >= -kLimit && wide < kLimit) return static_cast<int64_t>(wide);
    return fail(ZAVML_EC_OVERFLOW, "Result does not fit into a 64-bit integer.");
}

template <typename Operation>
Error combine(const zavml_vector_t& vector, double scalar, Operation operation, zavml_vector_t** cell) {
    const size_t size = vector.size;
    Vector result = ZAV_TRY(new_vector(vector.type, size, Fill::None));
    if (vector.type == ZAVML_TYPE_DOUBLE) {
        std::transform(vector.doubles, vector.doubles + size, result->doubles,
                       [=](double element) { return operation(element, scalar); });
    } else {
        for (size_t i = 0; i < size; ++i) {
            result->integers[i] = ZAV_TRY(combine_integer(vector.integers[i], scalar, operation));
        }
    }
    install(result, cell);
    return {};
}

}  // namespace
}  // namespace zav::ml

using namespace zav::ml;

zavkl_error_t* zavml_vector_alloc(zavml_vector_t** vector, uint32_t type, uint32_t, size_t size) {
    *vector = ZAV_TRY(new_vector(type, size, Fill::Zeros)).release();
    return nullptr;
}

zavkl_error_t* zavml_vector_realloc(zavml_vector_t** vector, uint32_t type, uint32_t keep, size_t size) {
    zavml_vector_t* old = *vector;
    if (keep && old && old->type == type && old->size > 0 && size > 0) return resize(*old, size);
    Vector blank = ZAV_TRY(new_vector(type, size, Fill::Zeros));
    install(blank, vector);
    return nullptr;
}

void zavml_vector_free(zavml_vector_t* vector) {
    if (vector) std::free(vector->data);
    delete vector;
}

zavkl_error_t* zavml_sv_add(double s, const zavml_vector_t* v, zavml_vector_t** result) {
    return combine(*v, s, std::plus(), result);
}

zavkl_error_t* zavml_sv_mlt(double s, const zavml_vector_t* v, zavml_vector_t** result) {
    return combine(*v, s, std::multiplies(), result);
}

zavkl_error_t* zavml_vs_sub(const zavml_vector_t* v, double s, zavml_vector_t** result) {
    return combine(*v, s, std::minus(), result);
}
