// The methods that look at the active pixels and leave the image alone.
#include <zav/object.h>
#include <zav/special.h>

#include "modules/image/methods/methods.hpp"
#include "modules/image/pixels/histogram.hpp"
#include "modules/image/pixels/masks.hpp"
#include "modules/image/pixels/statistics.hpp"

namespace zav::img {
namespace {

// The order is fixed here, whatever the selector, and the count always comes last.
// ZAVM_STAT_AVERAGE with ZAVM_STAT_MIN gives five entries: the average, then value, x and y of the
// minimum, then the count. A measure added in between would shift those after it.
std::vector<Number> list_selected(const Statistics& found, uint32_t selector) {
    std::vector<Number> list;
    const auto add_extreme = [&](const Extreme& extreme) {
        for (const Number number :
             {Number(extreme.value), Number(int64_t{extreme.x}), Number(int64_t{extreme.y})})
            list.push_back(number);
    };
    if (selector & ZAVM_STAT_AVERAGE) list.push_back(found.average);
    if (selector & ZAVM_STAT_STDEV) list.push_back(found.stdev);
    if (selector & ZAVM_STAT_SKEWNESS) list.push_back(found.skewness);
    if (selector & ZAVM_STAT_KURTOSIS) list.push_back(found.kurtosis);
    if (selector & ZAVM_STAT_MIN) add_extreme(found.min);
    if (selector & ZAVM_STAT_MAX) add_extreme(found.max);
    list.push_back(static_cast<int64_t>(found.count));
    return list;
}

// Takes the measure as a function pointer, from which T is deduced; the result must suit one of
// the overloads of answer. The selection is checked before compute sees it.
template <typename T>
Error answer_measure(const Call& call, Result<T> (*compute)(const Image&, const Selection&)) {
    const Image& image = *ZAV_TRY(call.receiver());
    return call.answer(ZAV_TRY(compute(image, ZAV_TRY(Selection::checked(image)))));
}

}  // namespace

Error image_statistics(const Call& call) {
    constexpr const char* kContext = "Cannot calculate statistics for image.";
    const Image& image = *ZAV_TRY(call.receiver());
    const Selection selection = ZAV_TRY(Selection::checked(image));
    // The variant is the set of measures asked for. The same bits go to measure and to
    // list_selected, so the list matches what was requested of the computation.
    const Statistics found = ZAV_TRY(measure(image, selection, call.variant), kContext);
    return call.answer_list(list_selected(found, call.variant)).wrap(kContext);
}

Error image_sumsqr(const Call& call) {
    return answer_measure(call, sum_of_squares);
}

Error image_entropy(const Call& call) {
    return answer_measure(call, entropy);
}

Error image_threshold(const Call& call) {
    return answer_measure(call, threshold);
}

Error image_active_pixels(const Call& call) {
    const Selection selection = ZAV_TRY(Selection::checked(*ZAV_TRY(call.receiver())));
    return call.answer(static_cast<int64_t>(selection.count()));
}

Error image_mask_values(const Call& call) {
    const Image& image = *ZAV_TRY(call.receiver());
    const auto given = ZAV_TRY(call.match({required(ZAV_DTYPE_INTEGER), required(ZAV_DTYPE_INTEGER)}));
    const Selection selection = ZAV_TRY(Selection::checked(image));
    const int64_t low = ZAV_TRY(integer_of(given[0]));
    const int64_t high = ZAV_TRY(integer_of(given[1]));
    return call.answer(ZAV_TRY(mask_values(image, selection, low, high)));
}

Error image_mask_outliers_zscore(const Call& call) {
    constexpr const char* kContext = "Cannot create mask of outliers by Z-score method.";
    const Image& image = *ZAV_TRY(call.receiver());
    const auto given = ZAV_TRY(call.match({required(ZAV_DTYPE_FLOAT)}), kContext);
    const double limit = ZAV_TRY(float_of(given[0]), kContext);
    const Selection selection = ZAV_TRY(Selection::checked(image));
    // The context is given twice: to ZAV_TRY for an error of mask_outliers, and to wrap for one of
    // answer.
    return call.answer(ZAV_TRY(mask_outliers(image, selection, limit), kContext)).wrap(kContext);
}

// The variant picks the question. With kCompareEqual the answer is `equal` itself, with another
// variant its opposite, so unequal images then give true.
Error image_compare(const Call& call) {
    const Image& image = *ZAV_TRY(call.receiver());
    const auto given = ZAV_TRY(call.match({required(ZAV_ARG_ANY_TYPE)}));
    // Arguments of any type are let in, and an object without image data gives NULL here.
    // Comparing with it is then no error but simply unequal, and the receiver's selection isn't
    // even checked.
    const auto* other = static_cast<const Image*>(zav_obj_get_data(given[0].object, ModtImage));
    const bool equal = other && ZAV_TRY(are_equal(image, ZAV_TRY(Selection::checked(image)), *other));
    *call.result = equal == (call.variant == kCompareEqual) ? ZavTrueOast : ZavFalseOast;
    return {};
}

}  // namespace zav::img
