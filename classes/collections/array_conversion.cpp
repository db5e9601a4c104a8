// An Array as a vector or a matrix. Converting an element may run a script that changes the Array, so the
// numbers are gathered first and the container is made from those.
#include "classes/collections/array.hpp"
#include "classes/vectors/matrix.hpp"
#include "classes/vectors/typed_vector.hpp"

namespace zav {
namespace {

// The elements as numbers of class T, by way of the method `conversion` for those that are none.
// `refuse(index)` is the error for an element that does not convert.
template <typename T, typename Refuse>
Result<std::vector<typename T::Data>> numbers_in(ArrayData& array, Name conversion, Refuse refuse) {
    std::vector<typename T::Data> numbers;
    numbers.reserve(array.cells().size());
    for (size_t i = 0; i < array.cells().size(); ++i) {
        const Glimpse glimpse = array.cells()[i].glimpse();
        Value element = glimpse.is_number() && runtime.shortcuts ? Value::unboxed(glimpse) : array.at(i);
        if (!element.as<T>()) element = ZAV_TRY(apply(element, conversion));
        if (!element.as<T>()) return refuse(static_cast<int>(i));
        numbers.push_back(*element.as<T>());
    }
    return numbers;
}

template <typename V>
Error to_vector(Call& call, const char* conversion, const char* refusal) {
    const auto numbers = ZAV_TRY(numbers_in<typename V::Scalar>(
        *ZAV_TRY(call.receiver<Array>()), intern(conversion),
        [&](int index) { return failf(ZavArgTypeIncorrectEC, refusal, index); }));
    return call.answer(make_vector<V>(copy_vector<V>(numbers.size(), numbers.data())));
}

Result<std::vector<double>> row_of(Value row, int place) {
    if (!row.as<Array>()) row = ZAV_TRY(apply(row, intern("to_arr")));
    if (!row.as<Array>())
        return failf(ZavArgTypeIncorrectEC, "Array item %d cannot be converted to array.", place);
    return numbers_in<Float>(*row.as<Array>(), intern("to_f"), [&](int index) {
        return failf(ZavArgTypeIncorrectEC, "Item %d of subarray %d cannot be converted to float.", index,
                     place);
    });
}

}  // namespace

Error array_to_fvector(Call& call) {
    return to_vector<FVector>(call, "to_f", "Array item %d cannot be converted to float.");
}

Error array_to_ivector(Call& call) {
    return to_vector<IVector>(call, "to_i", "Array item %d cannot be converted to integer.");
}

// Short rows are padded with zeros.
Error array_to_fmatrix(Call& call) {
    ArrayData& array = *ZAV_TRY(call.receiver<Array>());
    std::vector<std::vector<double>> rows;
    size_t longest = 0;
    for (size_t i = 0; i < array.cells().size(); ++i) {
        rows.push_back(ZAV_TRY(row_of(array.at(i), static_cast<int>(i))));
        longest = std::max(longest, rows.back().size());
    }
    return call.answer(make_fmatrix(build_matrix(
        rows.size(), longest, [&](size_t i, size_t j) { return j < rows[i].size() ? rows[i][j] : 0.0; })));
}

}  // namespace zav
