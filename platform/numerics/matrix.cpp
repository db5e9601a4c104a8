// A matrix is one block of elements and a table of pointers to its rows. Elements are moved as bytes, which
// serves both element types.
#include <zavml/matrix.h>

#include <algorithm>
#include <cstring>

#include "platform/numerics/block.hpp"

// The build stops if either field moves, so a change to the record cannot shift its layout
// unnoticed.
static_assert(offsetof(zavml_matrix_t, cols) == 16 && offsetof(zavml_matrix_t, doubles) == 40);

namespace zav::ml {
namespace {

using Matrix = Owned<zavml_matrix_t, zavml_matrix_free>;

// The product of rows and cols is checked here because allocate_array sees only their result,
// which could have wrapped round to a small count. A matrix without elements has null data;
// without rows its row table is null too.
Result<Matrix> new_matrix(uint32_t type, size_t rows, size_t cols) {
    ZAV_TRY(check_element_type(type));
    size_t size = 0;
    if (__builtin_mul_overflow(rows, cols, &size)) {
        return failf(ZAVKL_EC_MEM_ALLOC, "Cannot allocate memory for %zu x %zu elements.", rows, cols);
    }
    auto elements = ZAV_TRY(allocate_array<double>(size));
    auto starts = ZAV_TRY(allocate_array<double*>(rows, Fill::None));
    // Rows lie one after another without gaps: with 3 columns, row 2 starts at element 6. The
    // table was left unfilled, so this loop must set every entry.
    for (size_t row = 0; row < rows; ++row) starts[row] = elements.get() + row * cols;
    return Matrix(new zavml_matrix_t{type, rows, cols, size, elements.release(), {starts.release()}});
}

// Goes row by row because a different width puts the rows at different offsets. From 2 x 3 into 3
// x 2 it copies two rows of two elements; the third row keeps the zeros of new_matrix.
void copy_overlap(const zavml_matrix_t& from, zavml_matrix_t& to) {
    if (from.size == 0 || to.size == 0) return;
    for (size_t row = 0; row < std::min(from.rows, to.rows); ++row) {
        std::memcpy(to.doubles[row], from.doubles[row], std::min(from.cols, to.cols) * kElementSize);
    }
}

}  // namespace
}  // namespace zav::ml

using namespace zav::ml;

zavkl_error_t* zavml_matrix_alloc(zavml_matrix_t** matrix, uint32_t type, uint32_t, size_t rows,
                                  size_t cols) {
    *matrix = ZAV_TRY(new_matrix(type, rows, cols)).release();
    return nullptr;
}

// Contents survive only if keep is set and the type is unchanged; otherwise even an equal shape
// gets a fresh matrix of zeros. The old elements stay in place until the copy is done, and after
// install `resized` owns and frees them. The record at *matrix keeps its address, but its data and
// row pointers change.
zavkl_error_t* zavml_matrix_realloc(zavml_matrix_t** matrix, uint32_t type, uint32_t keep, size_t rows,
                                    size_t cols) {
    const zavml_matrix_t* kept = keep && *matrix && (*matrix)->type == type ? *matrix : nullptr;
    if (kept && kept->rows == rows && kept->cols == cols) return nullptr;
    Matrix resized = ZAV_TRY(new_matrix(type, rows, cols));
    if (kept) copy_overlap(*kept, *resized);
    install(resized, matrix);
    return nullptr;
}

// The row pointers point into data, so two blocks and the record are all there is to free.
void zavml_matrix_free(zavml_matrix_t* matrix) {
    if (!matrix) return;
    std::free(matrix->data);
    std::free(matrix->doubles);
    delete matrix;
}

zavkl_error_t* zavml_matrix_zero(zavml_matrix_t* matrix) {
    // An empty matrix has null data, which memset must not be given even for 0 bytes.
    if (matrix->size > 0) std::memset(matrix->data, 0, matrix->size * kElementSize);
    return nullptr;
}

zavkl_error_t* zavml_matrix_ident(zavml_matrix_t* matrix) {
    if (matrix->rows != matrix->cols) return zav::fail(ZAVML_EC_ARGUMENT, "Matrix is not square.");
    ZAV_TRY(zavml_matrix_zero(matrix));
    for (size_t i = 0; i < matrix->rows; ++i) {
        // The type decides which view is written, since the number 1 has different bits as a
        // double and as an integer.
        if (matrix->type == ZAVML_TYPE_DOUBLE) {
            matrix->doubles[i][i] = 1;
        } else {
            matrix->integers[i][i] = 1;
        }
    }
    return nullptr;
}
