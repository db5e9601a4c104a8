// Vector: what needs no knowledge of the element type. The arithmetic leaves that to the numerics library.
#include "classes/vectors/vector.hpp"

#include <zavxx/text.hpp>

zavkl_obj_t* ZavVectorClass = nullptr;

namespace zav {
namespace {

Error inspect(Call& call) {
    const Vector::Data& vector = *ZAV_TRY(call.receiver<Vector>());
    Text text;
    text.appendf("<Vector: dtype=%s size=%zu>", element_type_name(vector.record ? vector.record->type : 0),
                 size_of(vector));
    return call.answer_text(text.view());
}

// No block holds more elements than an Integer can count.
Error size(Call& call) {
    return call.answer<Integer>(static_cast<int64_t>(size_of(*ZAV_TRY(call.receiver<Vector>()))));
}

enum class Operation { Add, Subtract, Multiply, Divide };

Error compute(Operation operation, const zavml_vector_t* vector, double scalar, zavml_vector_t** result) {
    switch (operation) {
        case Operation::Add: return zavml_sv_add(scalar, vector, result);
        case Operation::Subtract: return zavml_vs_sub(vector, scalar, result);
        case Operation::Multiply: return zavml_sv_mlt(scalar, vector, result);
        default: return fail(ZavToDoEC);
    }
}

Result<Value> combine_with_scalar(Call& call, const Vector::Data& vector) {
    static constexpr zav_argdef_t kArguments[] = {{nullptr, {Float::kType}, ZAV_ARG_REQUIRED}};
    const auto [scalar] = ZAV_TRY(call.match(kArguments));
    Value result = ZAV_TRY(instantiate(call.self().object()->klass));
    Vector::Data* target = ZAV_TRY(require<Vector>(result.object()));
    if (!vector.record) return result;

    const Error error =
        compute(call.variant<Operation>(), vector.record, *scalar->as<Float>(), &target->record);
    if (error && error->code == ZAVML_EC_OVERFLOW) error->code = ZavNumericOverflowEC;
    ZAV_TRY(error);
    changed(result.object());
    return result;
}

Error arithmetic(Call& call) {
    const Vector::Data& vector = *ZAV_TRY(call.receiver<Vector>());
    return call.answer(combine_with_scalar(call, vector))
        .wrap("Cannot perform arithmetic operation with vector.");
}

constexpr Method kMethods[] = {
    {"init", init<Vector>, kLifecycle},
    {"fini", fini<Vector>, kLifecycle},
    {"inspect", inspect},
    {"size", size},
    {"+", arithmetic, 0, Operation::Add},
    {"-", arithmetic, 0, Operation::Subtract},
    {"*", arithmetic, 0, Operation::Multiply},
    {"/", arithmetic, 0, Operation::Divide},
};

Error define() {
    ZAV_TRY(register_type(Vector::kType, "vector"));
    return define_class(&ZavVectorClass, "Vector", ZavObjectClass, kMethods);
}

}  // namespace
}  // namespace zav

zavkl_error_t* zav_vec_engine_init(apr_pool_t*) {
    return zav::define().wrap("Cannot initialize Vector class.");
}

zavkl_error_t* zav_vec_engine_terminate(void) {
    return nullptr;
}
