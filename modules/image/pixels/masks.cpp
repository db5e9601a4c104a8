// Masks are made a word at a time. The test runs on active and inactive pixels alike and gives a byte for
// each, which the compiler can vectorise; the bytes are then packed into bits.
#include "modules/image/pixels/masks.hpp"

#include <cmath>

#include "modules/image/pixels/statistics.hpp"

namespace zav::img {
namespace {

using Verdicts = std::array<uint8_t, Selection::kWordBits>;

// Bit i is verdict i. The multiplication moves the lowest bit of each of eight bytes into the top byte.
uint64_t pack(const Verdicts& verdicts) {
    static_assert(std::endian::native == std::endian::little);
    constexpr uint64_t kCollector = 0x0102040810204080;
    uint64_t bits = 0;
    for (const uint64_t eight : std::bit_cast<std::array<uint64_t, 8>>(verdicts))
        bits = bits >> 8 | (eight * kCollector >> 56) << 56;
    return bits;
}

template <typename T, typename Rejects>
Result<Bits> mask_where(const Image& image, T* const* rows, const Selection& selection, Rejects rejects) {
    Bits mask = ZAV_TRY(make_ones(pixel_count(image)));
    Verdicts verdicts{};
    selection.for_each_word([&](Run piece, uint64_t active) {
        const T* values = rows[piece.y] + piece.x;
        std::transform(values, values + piece.count, verdicts.begin(), rejects);
        const uint64_t index = selection.index_of(piece);
        mask->words[index / Selection::kWordBits] &=
            ~((pack(verdicts) & active) << index % Selection::kWordBits);
    });
    return mask;
}

}  // namespace

Result<Bits> mask_values(const Image& image, const Selection& selection, int64_t low, int64_t high) {
    return visit_integer_rows(image, unsupported_data_model, [&](auto rows) {
        return mask_where(image, rows, selection,
                          [=](int64_t value) { return low <= value && value <= high; });
    });
}

Result<Bits> mask_outliers(const Image& image, const Selection& selection, double limit) {
    const Statistics found = ZAV_TRY(measure(image, selection, ZAVM_STAT_AVERAGE | ZAVM_STAT_STDEV));
    if (found.stdev == 0) return make_ones(pixel_count(image));
    return visit_numeric_rows(image, unsupported_data_model, [&](auto rows) {
        return mask_where(image, rows, selection,
                          [average = found.average, stdev = found.stdev, limit](double value) {
                              return std::fabs((value - average) / stdev) > limit;
                          });
    });
}

}  // namespace zav::img
