// FMatrix for native code: making, setting and reading its elements.
#include <zavkl/mem.h>

#include <algorithm>

#include "classes/vectors/matrix.hpp"

namespace zav {
namespace {

// Lets native code create, fill, resize and read FMatrix objects. New elements are built as
// separate data and then moved in by make_fmatrix() or replace_contents(); only resize() works on
// the record in place, when no values are given. Reading comes in two forms: lend_rows() hands out
// the matrix's own row pointers, and copy_rows() builds on it to give the caller a separate block.
Result<Matrix::Data> matrix_from_rows(size_t rows, size_t columns, const double* const* values) {
    if (!values) return zero_matrix(rows, columns);
    return build_matrix(rows, columns, [values](size_t i, size_t j) { return values[i][j]; });
}

Error resize(zavkl_obj_t* object, size_t rows, size_t columns) {
    // Size 0 on either side empties the cell, so the record becomes null instead of a matrix
    // without elements.
    if (rows == 0 || columns == 0) return replace_contents<FMatrix>(object, Matrix::Data());
    Matrix::Data* matrix = ZAV_TRY(require<FMatrix>(object));
    // Works on the object's own record, which may be moved, so row pointers lent out earlier must
    // not be used afterwards.
    ZAV_TRY(zavml_matrix_realloc(&matrix->record, ZAVML_TYPE_DOUBLE, ZAVML_KEEP, rows, columns));
    changed(object);
    return {};
}

// The outputs are cleared even when there is no matrix to read.
Error lend_rows(zavkl_obj_t* object, size_t* rows, size_t* columns, double*** data) {
    Result<Matrix::Data*> matrix = require<FMatrix>(object);
    // Without a matrix the view is all zeros, so the outputs read as 0 by 0 with no rows. Each
    // output pointer may be null if its value is not wanted.
    const zavml_matrix_t view = matrix.error() ? zavml_matrix_t{} : view_of(*matrix.value());
    if (rows) *rows = view.rows;
    if (columns) *columns = view.cols;
    if (data) *data = view.doubles;
    return matrix.error();
}

Error copy_rows(zavkl_obj_t* object, size_t* rows, size_t* columns, double*** copy) {
    // Cleared first, so that a failure or an empty matrix leaves null and no stale pointer.
    if (copy) *copy = nullptr;
    double** own = nullptr;
    ZAV_TRY(lend_rows(object, rows, columns, &own));
    // Whoever asks for a copy must pass both size pointers, as they are read back from here on.
    // Empty sizes must stop here, because the subtraction of 1 below would wrap around.
    if (!copy || *rows == 0 || *columns == 0) return {};

    // The kernel's matrices have 32-bit indices.
    if (std::max(*rows, *columns) > INT32_MAX) return fail(ZAVKL_EC_MEM_SIZE);
    void** block = nullptr;
    // The bounds are inclusive: 3 rows and 4 columns give 0 to 2 and 0 to 3.
    ZAV_TRY(zavkl_mem_matrix_alloc(&block, sizeof(double), 0, *rows - 1, 0, *columns - 1));
    *copy = reinterpret_cast<double**>(block);
    // Goes through the row pointers on both sides, so the rows need not lie next to each other in
    // memory.
    for (size_t i = 0; i < *rows; ++i) std::copy_n(own[i], *columns, (*copy)[i]);
    return {};
}

}  // namespace

// If either side is 0, nothing is allocated and the record stays null, the form of an empty
// matrix.
Result<Matrix::Data> zero_matrix(size_t rows, size_t columns) {
    Matrix::Data matrix;
    if (rows > 0 && columns > 0) {
        ZAV_TRY(zavml_matrix_alloc(&matrix.record, ZAVML_TYPE_DOUBLE, ZAVML_DISCARD, rows, columns));
    }
    return matrix;
}

// For 2 rows and 3 columns, the element at row 1, column 0 is values[1 * 3 + 0], the fourth, by
// rows, but values[0 * 2 + 1], the second, by columns. Null values give zero_matrix() whatever the
// pattern, which is looked at only when there is something to copy.
Result<Matrix::Data> matrix_from_flat(size_t rows, size_t columns, const double* values, int pattern) {
    if (!values || rows == 0 || columns == 0) return zero_matrix(rows, columns);
    switch (pattern) {
        case ZAV_FMC_BY_ROWS:
            return build_matrix(rows, columns, [=](size_t i, size_t j) { return values[i * columns + j]; });
        case ZAV_FMC_BY_COLUMNS:
            return build_matrix(rows, columns, [=](size_t i, size_t j) { return values[j * rows + i]; });
        default: return fail(ZavInternalEC, "Invalid fvec2fmc copying pattern.");
    }
}

Result<Value> make_fmatrix(Result<Matrix::Data> contents) {
    return make_container<FMatrix>(ZavFMatrixClass, std::move(contents)).wrap("Cannot create fmatrix.");
}

}  // namespace zav

using namespace zav;

zavkl_error_t* zav_fmc_instance_create(zavkl_obj_t** object, size_t rows, size_t columns, double** values,
                                       uint32_t flags, zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return Creation(object, flags, parser, pool)
        .deliver(make_fmatrix(matrix_from_rows(rows, columns, values)));
}

zavkl_error_t* zav_fmc_instance_create_from_vector(zavkl_obj_t** object, size_t rows, size_t columns,
                                                   const double* values, int pattern, uint32_t flags,
                                                   zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return Creation(object, flags, parser, pool)
        .deliver(make_fmatrix(matrix_from_flat(rows, columns, values, pattern)));
}

zavkl_error_t* zav_fmc_set_data(zavkl_obj_t* object, size_t rows, size_t columns, double** values) {
    if (!values) return resize(object, rows, columns).wrap(FMatrix::kCannotSet);
    // The new elements are complete before the old ones are replaced, so the values may point into
    // this same matrix.
    return replace_contents<FMatrix>(object, matrix_from_rows(rows, columns, values))
        .wrap(FMatrix::kCannotSet);
}

zavkl_error_t* zav_fmc_set_data_from_vector(zavkl_obj_t* object, size_t rows, size_t columns,
                                            const double* values, int pattern) {
    // Without values this resizes the matrix, where matrix_from_flat() would have given a new one
    // from zero_matrix().
    if (!values) return zav_fmc_set_data(object, rows, columns, nullptr);
    return replace_contents<FMatrix>(object, matrix_from_flat(rows, columns, values, pattern))
        .wrap(FMatrix::kCannotSet);
}

zavkl_error_t* zav_fmc_set_data_all_same(zavkl_obj_t* object, size_t rows, size_t columns, double value) {
    const auto same = [value](size_t, size_t) { return value; };
    return replace_contents<FMatrix>(object, build_matrix(rows, columns, same)).wrap(FMatrix::kCannotSet);
}

zavkl_error_t* zav_fmc_get_data(zavkl_obj_t* object, size_t* rows, size_t* columns, double*** copy) {
    return copy_rows(object, rows, columns, copy).wrap("Cannot get data from fmatrix.");
}

// The rows still belong to the matrix: the caller must not free them, and they last only until its
// contents are replaced or resized.
zavkl_error_t* zav_fmc_get_data_ptr(zavkl_obj_t* object, void*, void*, void*, void*, void*, size_t* rows,
                                    size_t* columns, double*** data) {
    return lend_rows(object, rows, columns, data).wrap("Cannot get pointers to data from fmatrix.");
}

zavkl_error_t* zav_fmc_mpi_distribute(zavkl_obj_t* object) {
    return require<FMatrix>(object).error().wrap("Cannot distribute data of fmatrix.");
}
