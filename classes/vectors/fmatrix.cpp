// FMatrix for scripts: element access, text, export as an image, and the special matrices.
#include <zavkl/image.h>

#include <algorithm>

#include "classes/vectors/element_format.hpp"
#include "classes/vectors/matrix.hpp"
#include "classes/vectors/vector.hpp"

// Gives scripts the FMatrix class: its "init", element access, text and TIFF output, and class
// methods that build special matrices. Methods that read or write elements work on the record in
// the receiver's cell, which is null while the matrix is empty. The special matrices are computed
// completely as bare data first; answer_matrix() then makes an instance and moves the data in, so
// a failed computation creates no object.
zavkl_obj_t* ZavFMatrixClass = nullptr;

namespace zav {
namespace {

constexpr zav_argdef_t kInteger = {nullptr, {Integer::kType}, ZAV_ARG_REQUIRED};
constexpr zav_argdef_t kTwoIntegers[] = {kInteger, kInteger};

struct Shape {
    size_t rows = 0, columns = 0;
};

// Both sizes must be at least 1, so the casts to size_t cannot turn a negative number into a huge
// one. An empty matrix therefore cannot be asked for by passing 0.
Result<Shape> shape_of(Value& rows_argument, Value& columns_argument) {
    const int64_t rows = *rows_argument.as<Integer>();
    const int64_t columns = *columns_argument.as<Integer>();
    if (rows < 1 || columns < 1)
        return failf(ZavNumericInvArgEC, "Invalid matrix size (%ld,%ld)", rows, columns);
    return Shape{static_cast<size_t>(rows), static_cast<size_t>(columns)};
}

Error init_fmatrix(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {{nullptr, {Integer::kType}}, {nullptr, {Integer::kType}}};
    const auto [rows, columns] = ZAV_TRY(call.match(kArguments));
    // Both arguments are optional, but only the two together give a size; otherwise the shape
    // stays 0 by 0 and the matrix holds no record.
    const Shape shape = rows && columns ? ZAV_TRY(shape_of(*rows, *columns)) : Shape{};
    // This attaches the cell that replace_contents() needs, so it has to come first. The sizes are
    // checked even earlier, so a bad size fails before any "init" above has run.
    ZAV_TRY(init_superclass(call, FMatrix::klass()));
    return replace_contents<FMatrix>(call.self().object(), zero_matrix(shape.rows, shape.columns));
}

// ---- Elements

Result<double*> element_at(const Matrix::Data& data, Value& row, Value& column) {
    const zavml_matrix_t* matrix = data.record;
    if (!matrix) return fail(ZavInternalEC, "Matrix is not initialized");
    const int64_t i = *row.as<Integer>();
    const int64_t j = *column.as<Integer>();
    // is_index() compares as unsigned, so a negative index fails as well: -1 becomes the largest
    // 64-bit number, which is not below any row count.
    if (is_index(i, matrix->rows) && is_index(j, matrix->cols)) [[likely]]
        return &matrix->doubles[i][j];
    return failf(ZavOutOfRangeEC, "Invalid or out of range one or more indices (%ld,%ld)", i, j);
}

Error get_element(Call& call) {
    constexpr const char* kContext = "Cannot get fmatrix element.";
    const Matrix::Data& matrix = *ZAV_TRY(call.receiver<FMatrix>());
    const auto [row, column] = ZAV_TRY(call.match(kTwoIntegers), kContext);
    return call.answer<Float>(*ZAV_TRY(element_at(matrix, *row, *column), kContext));
}

Error set_element(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {
        kInteger, kInteger, {nullptr, {Float::kType}, ZAV_ARG_REQUIRED}};
    constexpr const char* kContext = "Cannot set fmatrix element.";
    // The const covers the cell, not the elements behind its record pointer, which is why the
    // assignment below can still write through it.
    const Matrix::Data& matrix = *ZAV_TRY(call.receiver<FMatrix>());
    const auto [row, column, value] = ZAV_TRY(call.match(kArguments), kContext);
    *ZAV_TRY(element_at(matrix, *row, *column), kContext) = *value->as<Float>();
    // Reached only once the element is written; a bad index returns earlier and reports no change.
    changed(call.self().object());
    return call.answer(std::move(*value));
}

// ---- Output

Error matrix_to_s(Call& call) {
    // A matrix without rows gives "[]"; one row of 1 and 2 gives
    // "[[1.000000000000000e+00,2.000000000000000e+00]]", with the 15 digits of kPrintPrecision.
    const zavml_matrix_t matrix = view_of(*ZAV_TRY(call.receiver<FMatrix>()));
    Text text;
    text.append('[');
    for (size_t i = 0; i < matrix.rows; ++i) {
        text.append(i > 0 ? ",[" : "[");
        for (size_t j = 0; j < matrix.cols; ++j) {
            if (j > 0) text.append(',');
            ZAV_TRY(append_element(text, "%.*e", kPrintPrecision, matrix.doubles[i][j]));
        }
        text.append(']');
    }
    text.append(']');
    return call.answer_text(text.view());
}

Error print_rows(Call& call) {
    const zavml_matrix_t matrix = view_of(*ZAV_TRY(call.receiver<FMatrix>(), "Cannot print fmatrix."));
    Text line;
    // The blank flag in the format puts a space where a negative number has its minus, which keeps
    // the columns aligned. The same buffer serves every row.
    for (size_t i = 0; i < matrix.rows; ++i) {
        line.clear();
        for (size_t j = 0; j < matrix.cols; ++j)
            line.appendf("% .*e ", kPrintPrecision, matrix.doubles[i][j]);
        line.append('\n');
        print(line.view());
    }
    return call.answer_nil();
}

Error write_tiff(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {{nullptr, {ZAV_DTYPE_STRING}, ZAV_ARG_REQUIRED}};
    const auto [name] = ZAV_TRY(call.match(kArguments));
    // The path goes on as a bare pointer without its length, so the text has to end in a NUL.
    const std::string_view path = ZAV_TRY(text_of(*name));
    const zavml_matrix_t* matrix = ZAV_TRY(call.receiver<FMatrix>())->record;
    // With no record nothing is written, and export_tiff() answers nil just as it does after
    // writing a file.
    if (!matrix) return {};
    return zavkl_img_darr_to_tiff(path.data(), matrix->doubles, matrix->rows, matrix->cols);
}

Error export_tiff(Call& call) {
    ZAV_TRY(write_tiff(call), "Cannot export fmatrix to tiff.");
    return call.answer_nil();
}

// ---- Special matrices. Each is an instance of the class on which it is called.

Error answer_matrix(Call& call, Result<Matrix::Data> contents) {
    // The receiver of a class method is the class itself, so a subclass gets instances of its own.
    return call.answer(make_container<FMatrix>(call.self().object(), std::move(contents)));
}

template <typename Rule>
Result<Matrix::Data> diagonal_matrix(size_t size, Rule element) {
    // Only the diagonal is written below, so the rest relies on zero_matrix(). For size 0 there is
    // no record, and the loop does not run to touch it.
    Matrix::Data matrix = ZAV_TRY(zero_matrix(size, size));
    for (size_t i = 0; i < size; ++i) matrix.record->doubles[i][i] = element(i);
    return matrix;
}

Error identity(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {kInteger};
    constexpr const char* kContext = "Cannot create identity fmatrix.";
    const auto [size] = ZAV_TRY(call.match(kArguments));
    const Shape shape = ZAV_TRY(shape_of(*size, *size), kContext);
    return answer_matrix(call, diagonal_matrix(shape.rows, [](size_t) { return 1.0; })).wrap(kContext);
}

Error diagonal_of_one_value(Call& call, int64_t size) {
    if (size < 1) return failf(ZavNumericInvArgEC, "Invalid requested matrix size %ld", size);
    if (call.count() != 2)
        return fail(ZavNumArgIncorrectEC, "Expecting two input parameters (integer,float).");
    const double* value = call.argument<Float>(1);
    if (!value) return fail(ZavArgTypeIncorrectEC, "Expecting float number as the second input parameter.");
    // The pointer leads into the call's arguments. The elements are all computed before
    // answer_matrix() is entered, so it is no longer used when an "init" runs. As an example, (3,
    // 2.5) gives a 3 by 3 matrix with 2.5 on its diagonal.
    return answer_matrix(call, diagonal_matrix(size, [value](size_t) { return *value; }));
}

Error diagonal_of_arguments(Call& call) {
    // Every argument is checked up front, because the rule below dereferences each one without a
    // test for null.
    if (!std::ranges::all_of(call.arguments(),
                             [](Argument& argument) { return argument.value.as<Float>(); })) {
        return fail(ZavArgTypeIncorrectEC, "Expecting float number as input parameter.");
    }
    return answer_matrix(call,
                         diagonal_matrix(call.count(), [&](size_t i) { return *call.argument<Float>(i); }));
}

Error answer_diagonal(Call& call) {
    if (call.count() == 0) return fail(ZavNumArgIncorrectEC, "Expecting at least one input parameter.");
    // The type of the first argument decides: (2, 3.0) is a size and a value, giving 3.0 twice,
    // while (2.0, 3.0) lists the diagonal itself.
    if (const int64_t* size = call.argument<Integer>(0)) return diagonal_of_one_value(call, *size);
    if (call.argument<Float>(0)) return diagonal_of_arguments(call);
    const Vector::Data* vector = call.argument<Vector>(0);
    if (!holds<FVector>(vector)) {
        return fail(ZavArgTypeIncorrectEC,
                    "Expecting integer, float or fvector as the first input parameter.");
    }
    const Elements<FVector> elements = elements_in<FVector>(*vector);
    return answer_matrix(call,
                         diagonal_matrix(elements.size(), [elements](size_t i) { return elements[i]; }));
}

Error diagonal(Call& call) {
    return answer_diagonal(call).wrap("Cannot create diagonal fmatrix.");
}

template <typename Rule>
Error answer_by_rule(Call& call, const char* context, Rule element) {
    const auto [rows, columns] = ZAV_TRY(call.match(kTwoIntegers));
    // Needed before the build, as it refuses sizes below 1 and turns the signed arguments into
    // size_t.
    const Shape shape = ZAV_TRY(shape_of(*rows, *columns), context);
    return answer_matrix(call, build_matrix(shape.rows, shape.columns, element)).wrap(context);
}

// Indices count from 0, hence the 1 added: the first element is 1/1, and row 1, column 2 holds
// 1/4. The 1.0 makes it a floating-point division.
Error hilbert(Call& call) {
    return answer_by_rule(call, "Cannot create Hilbert fmatrix.",
                          [](size_t i, size_t j) { return 1.0 / (i + j + 1); });
}

// The smaller index over the larger, both counted from 1: row 0, column 2 holds 1/3, and the
// diagonal is 1 throughout.
Error lehmer(Call& call) {
    return answer_by_rule(call, "Cannot create Lehmer fmatrix.",
                          [](size_t i, size_t j) { return (std::min(i, j) + 1.0) / (std::max(i, j) + 1.0); });
}

constexpr Method kClassMethods[] = {
    {"identity", identity},
    {"diagonal", diagonal},
    {"hilbert", hilbert},
    {"lehmer", lehmer},
};

constexpr Method kMethods[] = {
    {"init", init_fmatrix, kLifecycle}, {"to_s", matrix_to_s}, {"print", print_rows},
    {"export_tiff", export_tiff},       {"[]", get_element},   {"[]=", set_element},
};

Error define() {
    // The class has to exist before its own methods can be added, and ZavMatrixClass before both,
    // since it is passed on by its present value.
    ZAV_TRY(define_class(&ZavFMatrixClass, "FMatrix", ZavMatrixClass, kMethods));
    return add_own_methods(ZavFMatrixClass, kClassMethods);
}

}  // namespace
}  // namespace zav

zavkl_error_t* zav_fmc_engine_init(apr_pool_t*) {
    return zav::define().wrap("Cannot initialize FMatrix class.");
}
