// FVector: vectors of doubles, with ranges, filling by a function, statistics and tolerant comparison.
#include <zavml/scalar.h>
#include <zavml/statistics.h>

#include <cmath>

#include "classes/vectors/matrix.hpp"
#include "classes/vectors/typed_vector.hpp"

zavkl_obj_t* ZavFVectorClass = nullptr;

namespace zav {
namespace {

using Doubles = Elements<FVector>;

// ---- Construction

Result<Vector::Data> constant_vector(size_t size, double value) {
    return build_vector<FVector>(size, [value](size_t) { return value; });
}

Result<Vector::Data> initial_contents(Call& call) {
    const int64_t* size = call.argument<Integer>(0);
    const double* value = call.last_argument<Float>();
    if (call.count() == 1) {
        if (size) return vector_of_size<FVector>(*size);
        if (!value) return fail(ZavArgTypeIncorrectEC, "Argument must be integer or float.");
    } else if (call.count() == 2 && size && value) {
        if (*size < 1) return failf(ZavNumericInvArgEC, "Invalid size %ld for an fvector", *size);
        return constant_vector(*size, *value);
    }
    return vector_of_arguments<FVector>(call.count(), call.arguments());
}

Result<Vector::Data> range_vector(size_t size, double start, double step) {
    return build_vector<FVector>(size, [=](size_t i) { return static_cast<double>(i) * step + start; });
}

Error invalid_range_size(int64_t size) {
    return failf(ZavNumericInvArgEC, "Invalid size for vector %ld.", size);
}

// `end` is the count, or the value that no element passes.
Result<size_t> range_size(double start, double step, Value& end) {
    if (const int64_t* count = end.as<Integer>()) {
        if (*count < 1 || *count > UINT32_MAX) return invalid_range_size(*count);
        return *count;
    }
    const double last = *end.as<Float>();
    if (last < start) {
        return failf(ZavNumericInvArgEC, "Minimal value (%f) is larger then maximal (%f).", start, last);
    }
    constexpr double kIntegerLimit = 0x1p63;
    const double count = std::floor((last - start) / step) + 1;
    if (count >= kIntegerLimit) return invalid_range_size(INT64_MAX);
    if (count >= 1) return static_cast<size_t>(count);
    return invalid_range_size(count >= -kIntegerLimit ? static_cast<int64_t>(count) : 0);
}

Result<Value> make_range(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {
        {nullptr, {Float::kType}, ZAV_ARG_REQUIRED},
        {nullptr, {Float::kType}, ZAV_ARG_REQUIRED},
        {nullptr, {Float::kType, Integer::kType}, ZAV_ARG_REQUIRED},
    };
    const auto [first, increment, end] = ZAV_TRY(call.match(kArguments));
    const double start = *first->as<Float>();
    const double step = *increment->as<Float>();
    if (step == 0) return failf(ZavNumericInvArgEC, "Invalid step value (%f).", step);
    const size_t size = ZAV_TRY(range_size(start, step, *end));
    return make_container<FVector>(call.self().object(), range_vector(size, start, step));
}

Error range(Call& call) {
    return call.answer(make_range(call)).wrap("Cannot create ranged fvector.");
}

// ---- Filling

// The function may keep its index, so each call gets a new one; and it may resize or empty the target, so the
// elements are looked up anew after each call.
Error fill_from(Value& function, Value& self, Value& target) {
    const Vector::Data* vector = ZAV_TRY(require<FVector>(target.object()));
    for (size_t i = 0; i < size_of(*vector); ++i) {
        Value result = ZAV_TRY(call_function(function, self, static_cast<int64_t>(i)));
        const double* element = result.as<Float>();
        if (!element) {
            return fail(ZavArgTypeIncorrectEC, "Returned by callback object is not a floating point number.");
        }
        const Doubles elements = ZAV_TRY(require_elements<FVector>(vector));
        if (i < elements.size()) elements[i] = *element;
        if (result.kind() == Kind::Object) test_when_dropped(result.object());
    }
    return {};
}

enum class Target { New, Receiver };

Result<Value> filled(Call& call, size_t size) {
    static constexpr zav_argdef_t kArguments[] = {{nullptr, {Func::kType}, ZAV_ARG_REQUIRED}};
    const auto [function] = ZAV_TRY(call.match(kArguments));
    const bool in_place = call.variant<Target>() == Target::Receiver;
    Value target = in_place ? call.self().share() : ZAV_TRY(instantiate(call.self().object()->klass));
    if (!in_place) ZAV_TRY(zav_fvc_resize(target.object(), size));
    ZAV_TRY(fill_from(*function, call.self(), target));
    if (in_place) changed(target.object());
    return target;
}

Error fill(Call& call) {
    const size_t size = ZAV_TRY(receiver_elements<FVector>(call)).size();
    return call.answer(filled(call, size)).wrap("Cannot fill fvector.");
}

// ---- Text

constexpr char kFormatPattern[] = R"(^([^%]|%%)*%[\+\-\ 0\#]?[0-9]*([\.][0-9]+)?[aefgAEFG]([^%]|%%)*$)";

constinit FormatPattern format_pattern;

Result<std::string> printf_format(const char* given) {
    if (!given) return "%." + std::to_string(kPrintPrecision) + "e";
    ZAV_TRY(format_pattern.check(given));
    return std::string(given);
}

Error print_elements(Call& call) {
    const Doubles elements = ZAV_TRY(receiver_elements<FVector>(call));
    Text line;
    for (const double element : elements) {
        line.clear();
        line.appendf("% .*e\n", kPrintPrecision, element);
        print(line.view());
    }
    return call.answer_nil();
}

// ---- Statistics

enum class Statistic { Mean, Variance, Skewness, Kurtosis };

double statistic_of(Doubles x, Statistic statistic) {
    if (statistic == Statistic::Mean) return zavml_rsamp_mean(x.data(), x.size());
    if (statistic == Statistic::Variance) return zavml_rsamp_mean_variance(x.data(), x.size(), nullptr);
    double skewness = 0;
    double kurtosis = 0;
    zavml_rsamp_statistics4(x.data(), x.size(), nullptr, nullptr, &skewness, &kurtosis);
    return statistic == Statistic::Skewness ? skewness : kurtosis;
}

Error statistic(Call& call) {
    const Doubles elements = ZAV_TRY(receiver_elements<FVector>(call));
    return call.answer<Float>(statistic_of(elements, call.variant<Statistic>()));
}

// ---- Conversion and comparison

// The length of each of the rows or columns into which `size` elements are cut.
Result<size_t> line_length(size_t size, const char* name, int64_t lines) {
    if (lines < 1) return failf(ZavNumericInvArgEC, "Invalid %s=%ld", name, lines);
    if (size % lines == 0) return size / lines;
    return failf(ZavNumericInvArgEC, "Incompatible fvector of size %zu and fmatrix with %s=%ld", size, name,
                 lines);
}

Result<Value> reshape(Doubles elements, Value* nrows, Value* ncols) {
    if (!nrows && !ncols) return fail(ZavNumericInvArgEC, "Either nrows or ncols should be defined.");
    if (nrows && ncols) return fail(ZavNumArgIncorrectEC, "Only one of nrows and ncols should be defined.");
    const int64_t lines = *(nrows ? nrows : ncols)->as<Integer>();
    const size_t length = ZAV_TRY(line_length(elements.size(), nrows ? "nrows" : "ncols", lines));
    return make_fmatrix(nrows ? matrix_from_flat(lines, length, elements.data(), ZAV_FMC_BY_ROWS)
                              : matrix_from_flat(length, lines, elements.data(), ZAV_FMC_BY_COLUMNS));
}

Error to_fm(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {{"nrows", {Integer::kType}}, {"ncols", {Integer::kType}}};
    constexpr const char* kContext = "Cannot convert fvector to fmatrix.";
    const Doubles elements = ZAV_TRY(receiver_elements<FVector>(call).wrap(FVector::kCannotGet), kContext);
    if (elements.empty()) {
        return failf(ZavNumericInvArgEC, "fvector of size %zu cannot be converted to fmatrix.",
                     elements.size())
            .wrap(kContext);
    }
    const auto [nrows, ncols] = ZAV_TRY(call.match(kArguments));
    return call.answer(reshape(elements, nrows, ncols)).wrap(kContext);
}

Result<Value> compare_within(Call& call) {
    static constexpr zav_argdef_t kArguments[] = {
        {nullptr, {ZAV_ARG_ANY_TYPE}, ZAV_ARG_REQUIRED},
        {nullptr, {Float::kType}, ZAV_ARG_REQUIRED},
    };
    const Doubles mine = ZAV_TRY(receiver_elements<FVector>(call), FVector::kCannotGet);
    const auto [other, tolerance] = ZAV_TRY(call.match(kArguments));
    if (!other->as<Vector>()) return Value::nil();
    const Doubles theirs = ZAV_TRY(require_elements<FVector>(other->as<Vector>()), FVector::kCannotGet);
    const auto close = [eps = *tolerance->as<Float>()](double a, double b) {
        return zavml_cmp_double(a, b, eps) == 0;
    };
    return Value::boolean(std::ranges::equal(mine, theirs, close));
}

Error eq_eps(Call& call) {
    return call.answer(compare_within(call)).wrap("Cannot compare fvectors.");
}

constexpr Method kClassMethods[] = {{"range", range}};

constexpr Method kMethods[] = {
    {"init", init_vector<FVector, initial_contents>, kLifecycle},
    {"to_s", vector_to_s<FVector, printf_format>},
    {"print", print_elements},
    {"fill", fill, 0, Target::New},
    {"fill!", fill, 0, Target::Receiver},
    {"mean", statistic, 0, Statistic::Mean},
    {"variance", statistic, 0, Statistic::Variance},
    {"skewness", statistic, 0, Statistic::Skewness},
    {"kurtosis", statistic, 0, Statistic::Kurtosis},
    {"[]", get_element<FVector>},
    {"[]=", set_element<FVector>},
    {"to_fm", to_fm},
    {"eq_eps", eq_eps},
};

Error define() {
    ZAV_TRY(define_class(&ZavFVectorClass, "FVector", ZavVectorClass, kMethods));
    ZAV_TRY(add_own_methods(ZavFVectorClass, kClassMethods));
    return format_pattern.compile(kFormatPattern, ZavInternalEC);
}

}  // namespace
}  // namespace zav

using namespace zav;

zavkl_error_t* zav_fvc_engine_init(apr_pool_t*) {
    return define().wrap("Cannot initialize FVector class.");
}

zavkl_error_t* zav_fvc_engine_terminate(void) {
    format_pattern.release();
    return nullptr;
}

zavkl_error_t* zav_fvc_instance_create(zavkl_obj_t** object, size_t size, const double* values,
                                       uint32_t flags, zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    return Creation(object, flags, parser, pool)
        .deliver(make_vector<FVector>(copy_vector<FVector>(size, values)));
}

zavkl_error_t* zav_fvc_instance_create_range(zavkl_obj_t** object, size_t size, double start, double step,
                                             uint32_t flags, zav_parser_t* parser, apr_pool_t* pool,
                                             apr_pool_t*) {
    return Creation(object, flags, parser, pool)
        .deliver(make_vector<FVector>(range_vector(size, start, step)));
}

zavkl_error_t* zav_fvc_set_data(zavkl_obj_t* object, size_t size, const double* values) {
    return set_vector<FVector>(object, size, values);
}

zavkl_error_t* zav_fvc_set_data_range(zavkl_obj_t* object, size_t size, double start, double step) {
    return replace_contents<FVector>(object, range_vector(size, start, step)).wrap(FVector::kCannotSet);
}

zavkl_error_t* zav_fvc_resize(zavkl_obj_t* object, size_t size) {
    return resize_vector<FVector>(object, size).wrap(FVector::kCannotResize);
}

zavkl_error_t* zav_fvc_get_data(zavkl_obj_t* object, size_t* size, double** copy) {
    return copy_elements<FVector>(object, size, copy);
}

zavkl_error_t* zav_fvc_get_data_ptr(zavkl_obj_t* object, size_t* size, double** data) {
    return lend_elements<FVector>(object, size, data);
}
