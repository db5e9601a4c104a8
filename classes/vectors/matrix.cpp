// Matrix: the base class that owns a matrix's elements.
#include "classes/vectors/matrix.hpp"

#include <zavxx/text.hpp>

zavkl_obj_t* ZavMatrixClass = nullptr;

namespace zav {
namespace {

Error inspect(Call& call) {
    const zavml_matrix_t matrix = view_of(*ZAV_TRY(call.receiver<Matrix>()));
    Text text;
    text.appendf("<Matrix: dtype=%s rows=%zu columns=%zu>", element_type_name(matrix.type), matrix.rows,
                 matrix.cols);
    return call.answer_text(text.view());
}

constexpr Method kMethods[] = {
    {"init", init<Matrix>, kLifecycle},
    {"fini", fini<Matrix>, kLifecycle},
    {"inspect", inspect},
};

Error define() {
    ZAV_TRY(register_type(Matrix::kType, "matrix"));
    return define_class(&ZavMatrixClass, "Matrix", ZavObjectClass, kMethods);
}

}  // namespace
}  // namespace zav

zavkl_error_t* zav_mat_engine_init(apr_pool_t*) {
    return zav::define().wrap("Cannot initialize Matrix class.");
}

zavkl_error_t* zav_mat_engine_terminate(void) {
    return nullptr;
}
