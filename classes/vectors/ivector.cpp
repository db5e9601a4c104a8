// IVector: vectors of 64-bit integers, which can also grow at their end.

#include "classes/vectors/typed_vector.hpp"

zavkl_obj_t* ZavIVectorClass = nullptr;

namespace zav {
namespace {

constexpr char kFormatPattern[] = R"(^([^%]|%%)*%[\+\-\ 0]?[0-9]*(l|ll)?[di]([^%]|%%)*$)";

constinit FormatPattern format_pattern;

// One argument is a size. Among several, a named one only adds a 0 at the end.
Result<Vector::Data> initial_contents(Call& call) {
    if (call.count() > 1) {
        std::vector<Argument> unnamed;
        for (Argument& argument : call.arguments()) {
            if (!argument.name) unnamed.push_back(std::move(argument));
        }
        return vector_of_arguments<IVector>(call.count(), unnamed);
    }
    const int64_t* size = call.argument<Integer>(0);
    if (!size) return fail(ZavArgTypeIncorrectEC, "Argument must be integer.");
    return vector_of_size<IVector>(*size);
}

// A conversion without a length would take an int.
Result<std::string> printf_format(const char* given) {
    if (!given) return std::string("%ld");
    ZAV_TRY(format_pattern.check(given));
    std::string format = given;
    size_t percent = format.find('%');
    while (format[percent + 1] == '%') percent = format.find('%', percent + 2);
    const size_t letter = format.find_first_of("ldi", percent);
    if (format[letter] != 'l') format.insert(letter, 1, 'l');
    return format;
}

Error append_number(zavkl_obj_t* object, int64_t number) {
    Vector::Data& vector = *ZAV_TRY(require<IVector>(object));
    ZAV_TRY(zavml_vector_realloc(&vector.record, IVector::kElementType, ZAVML_KEEP, size_of(vector) + 1));
    elements_in<IVector>(vector).back() = number;
    changed(object);
    return {};
}

Error append(Call& call) {
    const int64_t* number = call.last_argument<Integer>();
    if (!number) return fail(ZavArgTypeIncorrectEC, "Argument is not an object from class Integer.");
    ZAV_TRY(zav_ivc_append_number(call.self().object(), *number));
    return call.answer_self();
}

Error to_fv(Call& call) {
    const Elements<IVector> elements = ZAV_TRY(receiver_elements<IVector>(call), IVector::kCannotGet);
    const auto converted = [elements](size_t i) { return static_cast<double>(elements[i]); };
    return call.answer(make_vector<FVector>(build_vector<FVector>(elements.size(), converted)));
}

constexpr Method kMethods[] = {
    {"init", init_vector<IVector, initial_contents>, kLifecycle},
    {"to_s", vector_to_s<IVector, printf_format>},
    {"<<", append},
    {"[]", get_element<IVector>},
    {"[]=", set_element<IVector>},
    {"to_fv", to_fv},
};

Error define() {
    ZAV_TRY(define_class(&ZavIVectorClass, "IVector", ZavVectorClass, kMethods));
    return format_pattern.compile(kFormatPattern, 0);
}

}  // namespace
}  // namespace zav

using namespace zav;

zavkl_error_t* zav_ivc_engine_init(apr_pool_t*) {
    return define().wrap("Cannot initialize IVector class engine.");
}

zavkl_error_t* zav_ivc_engine_terminate(void) {
    format_pattern.release();
    return nullptr;
}

zavkl_error_t* zav_ivc_instance_create(zavkl_obj_t** object, size_t size, const int64_t* values,
                                       uint32_t flags, zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return Creation(object, flags, parser, pool)
        .deliver(make_vector<IVector>(copy_vector<IVector>(size, values)));
}

zavkl_error_t* zav_ivc_set_data(zavkl_obj_t* object, size_t size, const int64_t* values) {
    return set_vector<IVector>(object, size, values);
}

zavkl_error_t* zav_ivc_resize(zavkl_obj_t* object, size_t size) {
    return resize_vector<IVector>(object, size).wrap(IVector::kCannotResize);
}

zavkl_error_t* zav_ivc_append_number(zavkl_obj_t* object, int64_t value) {
    return append_number(object, value).wrap("Cannot append value to ivector.");
}

zavkl_error_t* zav_ivc_get_data(zavkl_obj_t* object, size_t* size, int64_t** copy) {
    return copy_elements<IVector>(object, size, copy);
}

zavkl_error_t* zav_ivc_get_data_ptr(zavkl_obj_t* object, size_t* size, int64_t** data) {
    return lend_elements<IVector>(object, size, data);
}
