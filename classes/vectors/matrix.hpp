// Matrix's data, and the tag of FMatrix, which keeps its elements in it.
#pragma once

#include <zav/fmatrix.h>

#include "classes/vectors/container.hpp"

namespace zav {

struct Matrix {
    using Data = RecordCell<zavml_matrix_t, zavml_matrix_free>;
    static constexpr uint32_t kType = ZAV_DTYPE_MATRIX;
    static zavkl_obj_t* klass() { return ZavMatrixClass; }
};

struct FMatrix : Matrix {
    static zavkl_obj_t* klass() { return ZavFMatrixClass; }

    static constexpr char kCannotSet[] = "Cannot set data for fmatrix.";
};

// A copy of the record that owns nothing; all zeros for a matrix that holds nothing.
inline zavml_matrix_t view_of(const Matrix::Data& matrix) {
    return matrix.record ? *matrix.record : zavml_matrix_t{};
}

// Contents of zeros; nothing when either size is 0.
Result<Matrix::Data> zero_matrix(size_t rows, size_t columns);

// Contents whose element (i, j) is `element(i, j)`, which runs no script code.
template <typename Rule>
Result<Matrix::Data> build_matrix(size_t rows, size_t columns, Rule element) {
    Matrix::Data matrix = ZAV_TRY(zero_matrix(rows, columns));
    const zavml_matrix_t view = view_of(matrix);
    for (size_t i = 0; i < view.rows; ++i) {
        for (size_t j = 0; j < view.cols; ++j) view.doubles[i][j] = element(i, j);
    }
    return matrix;
}

// Null values give zeros.
Result<Matrix::Data> matrix_from_flat(size_t rows, size_t columns, const double* values, int pattern);

Result<Value> make_fmatrix(Result<Matrix::Data> contents);

}  // namespace zav
