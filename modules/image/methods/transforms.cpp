// The methods that compute one image from another: into a new object, or with "!" into the receiver.
// The order of their checks decides which of several faults a script is told about.
#include <numbers>

#include "modules/image/methods/methods.hpp"
#include "modules/image/pixels/arithmetic.hpp"
#include "modules/image/pixels/conversion.hpp"
#include "modules/image/pixels/histogram.hpp"

namespace zav::img {
namespace {

// Checks the receiver and the arguments of a script call and passes the pixels on to the functions
// in pixels/. Methods that rewrite pixels go through transform_doubles or transform_any, which
// differ in their checks, and then through transform. The relative intensity methods go through
// answer_intensities or answer_levels, which are given a function that reads the law from the
// arguments. Where a method matches arguments, it does so before it asks for its target.
constexpr double kDefaultPowerRange = 100000;

constexpr zav_argdef_t kBase = optional(ZAV_DTYPE_FLOAT, "base");
constexpr zav_argdef_t kPixelSize = required(ZAV_DTYPE_FLOAT, "psize");
constexpr zav_argdef_t kSensitivity = required(ZAV_DTYPE_FLOAT, "sens");
constexpr zav_argdef_t kDecades = required(ZAV_DTYPE_FLOAT, "drange");
// Has the same script name as kDecades but another meaning: here it is the optional factor of the
// power law, there the required number of decades of the Fuji law.
constexpr zav_argdef_t kRange = optional(ZAV_DTYPE_FLOAT, "drange");
constexpr zav_argdef_t kExponent = required(ZAV_DTYPE_FLOAT, "exp");
constexpr zav_argdef_t kModel = required(ZAV_DTYPE_SYMBOL, "model");

// Answers with the target of operate(source, target, selection, extras...).
template <typename Operate>
Error transform(const Call& call, const Image& image, Operate operate, auto... extras) {
    const ImageObject target = ZAV_TRY(call.target_of_copy());
    ZAV_TRY(operate(image, *target.image, ZAV_TRY(Selection::checked(image)), extras...));
    return call.answer(target.object);
}

// For operations that read doubles. An image that fails both checks is reported for its selection,
// and neither failure gets as far as asking for a target.
template <typename Operate>
Error transform_doubles(const Call& call, const Image& image, Operate operate, auto... extras) {
    ZAV_TRY(check_selection(image));
    ZAV_TRY(check_model(image, ZAVM_DT_GRAY64FP));
    return transform(call, image, operate, extras...);
}

// Leaves the data model to the operation; convert, for one, branches on it itself and answers for
// the pairs it does not support.
template <typename Operate>
Error transform_any(const Call& call, const Image& image, Operate operate, auto... extras) {
    ZAV_TRY(check_selection(image));
    ZAV_TRY(check_not_empty(image));
    return transform(call, image, operate, extras...);
}

// Gives combine() the parameter order that transform() calls, with the factor as the one extra.
Error scale(const Image& source, Image& target, const Selection& selection, double factor) {
    return combine(source, target, selection, ZAVM_ARITH_MUL, factor);
}

// The pixels that take part are those that the new image selects, not the receiver.
Error answer_combination(const Call& call, const Image& image) {
    // A single argument that may be a number or an image; operand.types[0] says which one was
    // given.
    const auto [operand] = ZAV_TRY(call.match({{nullptr, {ZAV_DTYPE_FLOAT, ModtImage}, ZAV_ARG_REQUIRED}}));
    ZAV_TRY(check_selection(image));
    ZAV_TRY(check_not_empty(image));
    // The variant holds the operation here and so cannot also choose between a new image and the
    // receiver, which is why a new image is asked for directly.
    const ImageObject made = ZAV_TRY(call.new_image());
    ZAV_TRY(check_copyable(image));
    const Selection selection = ZAV_TRY(Selection::checked(*made.image));
    if (operand.types[0] == ZAV_DTYPE_FLOAT) {
        ZAV_TRY(combine(image, *made.image, selection, call.variant, ZAV_TRY(float_of(operand))));
    } else {
        ZAV_TRY(combine(image, *made.image, selection, call.variant, *ZAV_TRY(image_of(operand.object))));
    }
    return call.answer(made.object);
}

Error answer_conversion(const Call& call, const Image& image) {
    const auto given = ZAV_TRY(call.match({required(ZAV_DTYPE_SYMBOL)}));
    const char* name = ZAV_TRY(symbol_of(given[0]));
    const uint32_t model = zavm_image_str2dt(name);
    // Model 0 is that of an image without data, so it can serve as the mark of an unknown name and
    // is no goal of a conversion.
    if (model == 0) return failf(ZavArgTypeIncorrectEC, "Invalid argument '%s'.", name);
    return transform_any(call, image, convert, model);
}

// ---- Levels and intensities. A law's parameters are the first of the matched arguments. ----

using Given = std::span<const zav_argdef_t>;
using ReadLaw = Result<Law> (*)(Given);

// Without a base the law uses e itself, the value for which LogCurve takes its shorter path.
Result<Law> log_law(Given given) {
    return Law(LogLaw{ZAV_TRY(positive_float_of(given[0], kBase.name, std::numbers::e))});
}

// The indexes follow the order of the definitions in image_to_fujiri and image_from_fujiri: pixel
// size, sensitivity, decades. A change there must be made here too.
Result<Law> fuji_law(Given given) {
    return Law(FujiLaw{ZAV_TRY(positive_float_of(given[0], kPixelSize.name)),
                       ZAV_TRY(positive_float_of(given[1], kSensitivity.name)),
                       ZAV_TRY(positive_float_of(given[2], kDecades.name))});
}

// Range first, then exponent, as in the definitions of both callers. With the default range and
// exponent 2, a level at half of full scale gives 100000 * 0.5 * 0.5 = 25000.
Result<Law> power_law(Given given) {
    return Law(PowerLaw{ZAV_TRY(positive_float_of(given[0], kRange.name, kDefaultPowerRange)),
                        ZAV_TRY(positive_float_of(given[1], kExponent.name))});
}

// The array reference lets the compiler deduce count from the braces at the call. The receiver's
// data model is checked last, inside to_intensities, so a script with both a bad parameter and a
// bad model is told about the parameter.
template <size_t count>
Error answer_intensities(const Call& call, ReadLaw read_law, const zav_argdef_t (&definitions)[count]) {
    const Image& image = *ZAV_TRY(call.receiver());
    const auto given = ZAV_TRY(call.match(definitions));
    const Law law = ZAV_TRY(read_law(given));
    const ImageObject target = ZAV_TRY(call.target());
    ZAV_TRY(to_intensities(image, *target.image, law));
    return call.answer(target.object);
}

// The inverse of answer_intensities. The model follows the law's parameters, so the same read_law
// function serves both directions without knowing about it.
template <size_t count>
Error answer_levels(const Call& call, ReadLaw read_law, const zav_argdef_t (&definitions)[count]) {
    const Image& image = *ZAV_TRY(call.receiver());
    const auto given = ZAV_TRY(call.match(definitions));
    const Law law = ZAV_TRY(read_law(given));
    // The model is the last definition whatever the law: index 1 for log, 3 for Fuji and 2 for
    // power.
    const char* name = ZAV_TRY(symbol_of(given.back()));
    const uint32_t model = zavm_image_str2dt(name);
    // to_levels takes each model other than gray8ui for gray16ui, so other models have to be
    // turned away here.
    if (model != ZAVM_DT_GRAY8UI && model != ZAVM_DT_GRAY16UI)
        return failf(ZavInvalidArgumentEC, "Invalid model argument '%s'.", name);
    ZAV_TRY(check_model(image, ZAVM_DT_GRAY64FP));
    ZAV_TRY(check_selection(image));
    const ImageObject target = ZAV_TRY(call.target());
    ZAV_TRY(to_levels(image, *target.image, ZAV_TRY(Selection::checked(image)), law, model));
    return call.answer(target.object);
}

}  // namespace

// The receiver is resolved outside the wrapped call, so a failure there reaches the script without
// the context sentence. A context in the table would cover that failure as well.
Error image_arith(const Call& call) {
    return answer_combination(call, *ZAV_TRY(call.receiver()))
        .wrap("Cannot perform arithmetic operation with image.");
}

Error image_abs(const Call& call) {
    return transform_doubles(call, *ZAV_TRY(call.receiver()), make_absolute);
}

// The factor is read before transform_doubles looks at the image, so a bad factor is reported
// ahead of a wrong data model.
Error image_scale_data(const Call& call) {
    const Image& image = *ZAV_TRY(call.receiver());
    const auto given = ZAV_TRY(call.match({required(ZAV_DTYPE_FLOAT)}));
    return transform_doubles(call, image, scale, ZAV_TRY(float_of(given[0])));
}

// The first argument is the new minimum and the second the new maximum; they are passed on in this
// order without being compared.
Error image_normalize_minmax(const Call& call) {
    const Image& image = *ZAV_TRY(call.receiver());
    const auto given = ZAV_TRY(call.match({required(ZAV_DTYPE_FLOAT), required(ZAV_DTYPE_FLOAT)}));
    return transform_doubles(call, image, normalize, ZAV_TRY(float_of(given[0])),
                             ZAV_TRY(float_of(given[1])));
}

// Wrapped here and not in the table, for the same reason as in image_arith.
Error image_convert(const Call& call) {
    return answer_conversion(call, *ZAV_TRY(call.receiver())).wrap("Cannot convert image.");
}

Error image_equalize(const Call& call) {
    return transform_any(call, *ZAV_TRY(call.receiver()), equalize).wrap("Cannot equalize image.");
}

Error image_to_logri(const Call& call) {
    return answer_intensities(call, log_law, {kBase});
}

Error image_from_logri(const Call& call) {
    return answer_levels(call, log_law, {kBase, kModel});
}

Error image_to_fujiri(const Call& call) {
    return answer_intensities(call, fuji_law, {kPixelSize, kSensitivity, kDecades});
}

Error image_from_fujiri(const Call& call) {
    return answer_levels(call, fuji_law, {kPixelSize, kSensitivity, kDecades, kModel});
}

Error image_to_powri(const Call& call) {
    return answer_intensities(call, power_law, {kRange, kExponent});
}

Error image_from_powri(const Call& call) {
    return answer_levels(call, power_law, {kRange, kExponent, kModel});
}

}  // namespace zav::img
