// Each law is a pair of functions, from a level to an intensity and back. The first is evaluated once for
// each level and then looked up, unless the image has fewer pixels than there are levels.
#include "modules/image/pixels/conversion.hpp"

#include <zavml/scalar.h>

#include <cmath>
#include <numbers>

#include "modules/image/pixels/statistics.hpp"
#include "modules/image/pixels/transform.hpp"

namespace zav::img {
namespace {

// Converts pixels between data models, and between levels and relative intensities. convert()
// picks a copy, an allocation, a stretch of doubles to 16 bits or the widening back.
// to_intensities and to_levels have with_curve turn the law into one of three curve classes, whose
// intensity() and level() are each other's inverse, and run a pixel loop compiled for that class,
// so the law is chosen once per image. The selection sets the range of the stretch and the pixels
// of to_levels; the other loops cover all pixels.
Error stretch_to_16_bits(const Image& source, Image& target, const Selection& selection) {
    double** rows = ZAV_TRY(rows_of<double>(source));
    const Statistics range = ZAV_TRY(measure(source, selection, kExtremes));
    const double spread = range.max.value - range.min.value;
    // Selected values from -1 to 3 give a scale and an offset of 16383.75, so -1 becomes 0 and 3
    // becomes 65535. Pixels outside the selection are translated too and may land beyond these
    // ends, hence the saturate below. With a spread of 0, scale 0 avoids the division and finite
    // values become 0.
    const double scale = spread == 0 ? 0 : kFullScale<uint16_t> / spread;
    const double offset = -range.min.value * scale;
    return translate<uint16_t>(rows, target, all_pixels(source),
                               [=](double value) { return saturate<uint16_t>(value * scale + offset); });
}

// Levels keep their numbers, 65535 becoming 65535.0, so this does not restore the range from
// before a stretch.
Error widen_to_doubles(const Image& source, Image& target) {
    return translate<double>(ZAV_TRY(rows_of<uint16_t>(source)), target, all_pixels(source),
                             [](uint16_t level) -> double { return level; });
}

// In both directions `full` is the greatest level, and levels count from white.

class LogCurve {
public:
    // base_ must stay declared ahead of per_nat_: members are initialised in that order, and
    // is_natural() already reads base_ here. per_nat_ turns a natural logarithm into one of the
    // given base.
    explicit LogCurve(LogLaw law) : base_(law.base), per_nat_(is_natural() ? 1 : 1 / std::log(base_)) {}

    // At the greatest level full - level is 0, so full + 1 takes the place of the quotient. It
    // continues the curve upwards: with full 255, level 254 gives log(255) and level 255 gives
    // log(256).
    double intensity(double level, double full) const {
        return per_nat_ * std::log(level == full ? full + 1 : full / (full - level));
    }

    // Solves intensity() for the level. With base 10 and full 255, intensity 1 gives 255 - 25.5 =
    // 229.5, and intensity 0 gives level 0.
    double level(double intensity, double full) const {
        return full - full / (is_natural() ? std::exp(intensity) : std::pow(base_, intensity));
    }

private:
    bool is_natural() const { return base_ == std::numbers::e; }

    double base_, per_nat_;
};

// centre_ is the intensity at half of the full level, where the exponent is 0. It is 1 for pixel
// size 100 and sensitivity 4000, and 0.25 for pixel size 50. per_nat_ joins the change from
// natural to decimal logarithm with the division by the decades.
class FujiCurve {
public:
    explicit FujiCurve(FujiLaw law)
        : decades_(law.decades),
          centre_(std::pow(law.pixel_size / kUnitPixelSize, 2) * (kUnitSensitivity / law.sensitivity)),
          per_nat_(std::numbers::log10e / decades_) {}

    double intensity(double level, double full) const {
        return std::pow(10.0, (level / full - 0.5) * decades_) * centre_;
    }

    // log is much faster than log10, and as good unless the last digits decide the rounding.
    double level(double intensity, double full) const {
        // Zero and negative intensities have no logarithm and go to the lowest level.
        if (intensity <= 0) return 0;
        const double estimate = (std::log(intensity / centre_) * per_nat_ + 0.5) * full;
        // The distance from the point where round_to_levels moves on to the next level. An
        // estimate of 1234.4999999 is about 0.0000001 away, so log10 decides; 1234.2 is 0.3 away
        // and stands.
        const double past_half = estimate - saturate<uint16_t>(estimate) - 0.5;
        if (std::fabs(past_half) > kDoubt) return estimate;
        return (std::log10(intensity / centre_) / decades_ + 0.5) * full;
    }

private:
    static constexpr double kUnitPixelSize = 100, kUnitSensitivity = 4000;
    static constexpr double kDoubt = 1e-6;

    double decades_, centre_, per_nat_;
};

// The exponents 1 and 2 are recognised once, within a tolerance, so that the pixel loops can do
// without pow for them.
class PowerCurve {
public:
    explicit PowerCurve(PowerLaw law)
        : law_(law),
          linear_(zavml_cmp_double(law.exponent, 1, ZavmlDblEps) == 0),
          square_(zavml_cmp_double(law.exponent, 2, ZavmlDblEps) == 0) {}

    double intensity(double level, double full) const {
        const double r = level / full;
        return law_.range * (linear_ ? r : square_ ? r * r : std::pow(r, law_.exponent));
    }

    double level(double intensity, double full) const {
        // The root of a negative ratio would be NaN for most exponents, so negative intensities
        // give level 0. Otherwise this undoes intensity(): with range 100000, exponent 2 and full
        // 255, 25000 gives 255 * 0.5 = 127.5.
        if (intensity < 0) return 0;
        const double r = intensity / law_.range;
        return full * (linear_ ? r : square_ ? std::sqrt(r) : std::pow(r, 1 / law_.exponent));
    }

private:
    PowerLaw law_;
    bool linear_, square_;
};

// A law added to the variant needs a branch here, or std::get throws for it.
template <typename Use>
Error with_curve(const Law& law, Use use) {
    if (const auto* log = std::get_if<LogLaw>(&law)) return use(LogCurve(*log));
    if (const auto* fuji = std::get_if<FujiLaw>(&law)) return use(FujiCurve(*fuji));
    return use(PowerCurve(std::get<PowerLaw>(law)));
}

template <typename T>
Error look_up_intensities(const Image& source, T** rows, Image& target, const auto& curve) {
    // The curves count from white, so min-is-black values are turned round first: 255 in an 8-bit
    // image enters as 0. Other photometric values are taken as they are.
    const bool from_black = source.photometric == ZAVM_PHOTO_MINISBLACK;
    const auto intensity = [&](T value) {
        return curve.intensity(from_black ? kFullScale<T> - value : value, kFullScale<T>);
    };
    if (pixel_count(source) < kLevels<T>)
        return translate<double>(rows, target, all_pixels(source), intensity);

    std::vector<double> table(kLevels<T>);
    // The counter is wider than T, which would wrap round after its greatest value and keep the
    // loop from ending.
    for (size_t value = 0; value < table.size(); ++value) table[value] = intensity(static_cast<T>(value));
    // The lambda carries a pointer and not a copy of the table, which therefore has to live until
    // translate returns.
    return translate<double>(rows, target, all_pixels(source),
                             [entries = table.data()](T value) { return entries[value]; });
}

template <typename T>
Error round_to_levels(double** rows, Image& target, const Selection& selection, const auto& curve) {
    return translate<T>(rows, target, selection, [curve](double intensity) {
        return saturate<T>(curve.level(intensity, kFullScale<T>) + 0.5);
    });
}

Error not_integers() {
    return fail(ZavInternalEC, "Data model must be gray8ui or gray16ui");
}

}  // namespace

Error convert(const Image& source, Image& target, const Selection& selection, uint32_t model) {
    ZAV_TRY(check_plane(source));
    // This test comes before the one for model 0, so equal models, whatever they are, end in a
    // plain copy.
    if (source.model == model) return zavm_image_copy(&source, &target, true);
    // A source without data has no values to convert; the target just gets memory in the wanted
    // model.
    if (source.model == 0) return zavm_image_alloc_data(&target, source.width, source.height, model, true);
    if (source.model == ZAVM_DT_GRAY64FP && model == ZAVM_DT_GRAY16UI)
        return stretch_to_16_bits(source, target, selection);
    if (source.model == ZAVM_DT_GRAY16UI && model == ZAVM_DT_GRAY64FP)
        return widen_to_doubles(source, target);
    return not_implemented();
}

Error to_intensities(const Image& source, Image& target, const Law& law) {
    // The log law takes both integer models, the other two laws only gray16ui.
    if (!std::holds_alternative<LogLaw>(law)) ZAV_TRY(check_model(source, ZAVM_DT_GRAY16UI));
    return visit_integer_rows(source, not_integers, [&](auto rows) {
        return with_curve(
            law, [&](const auto& curve) { return look_up_intensities(source, rows, target, curve); });
    });
}

Error to_levels(const Image& source, Image& target, const Selection& selection, const Law& law,
                uint32_t model) {
    double** rows = ZAV_TRY(rows_of<double>(source));
    ZAV_TRY(with_curve(law, [&](const auto& curve) {
        return model == ZAVM_DT_GRAY8UI ? round_to_levels<uint8_t>(rows, target, selection, curve)
                                        : round_to_levels<uint16_t>(rows, target, selection, curve);
    }));
    // The levels just written count from white. The mark is set after the loop has succeeded, so a
    // failure leaves the old one, and with it to_intensities reads these levels without turning
    // them round.
    target.photometric = ZAVM_PHOTO_MINISWHITE;
    return {};
}

}  // namespace zav::img

// Source and target are the same image here, so its doubles are replaced by the 16-bit levels.
zavkl_error_t* gray64fp_to_gray16ui(zavm_image_t* image) {
    return zav::img::stretch_to_16_bits(*image, *image, zav::img::Selection(*image));
}

zavkl_error_t* gray16ui_to_gray64fp(zavm_image_t* image) {
    return zav::img::widen_to_doubles(*image, *image);
}
