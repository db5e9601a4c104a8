// The active pixels of an image, handed out in stretches so that the loops over them stay plain.
//
// The polygon cuts each row into spans, at a cost per row and not per pixel. The mask cuts spans further,
// and is read a word at a time. Every walk goes from the top row down and from left to right.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <vector>

#include "modules/image/pixels/record.hpp"

namespace zav::img {

// Neighbouring pixels of a row; never none.
struct Run {
    uint32_t y, x, count;
};

// Whether the mask and the area fit the image.
Error check_selection(const Image& image);

// Borrows the mask and the area, so no script may run while it is in use.
class Selection {
public:
    static constexpr uint32_t kWordBits = ZAVKL_BITARR_WORD_BITS;
    static constexpr uint32_t kBlockSize = 2048;

    Selection() = default;
    Selection(const Image& image, std::span<const int64_t> area, const zavkl_bitarr_t* mask)
        : width_(image.width), height_(image.width ? image.height : 0), area_(area), mask_(mask) {}

    // By the image's own mask and area, which the caller has checked.
    explicit Selection(const Image& image) : Selection(image, {image.area, image.area_count}, image.mask) {}

    static Result<Selection> checked(const Image& image);

    bool is_everything() const { return area_.empty() && !mask_; }
    uint64_t count() const;
    uint64_t index_of(Run run) const { return uint64_t{run.y} * width_ + run.x; }

    Selection only_row(uint32_t y) const {
        Selection row = *this;
        row.top_ = y;
        row.height_ = y + 1;
        return row;
    }

    // visit(Run), for runs of active pixels.
    template <typename Visit>
    void for_each_run(Visit visit) const {
        if (!mask_) return for_each_span(visit);
        for_each_word([&](Run piece, uint64_t active) {
            while (active) {
                const uint32_t start = std::countr_zero(active);
                visit(Run{piece.y, piece.x + start, static_cast<uint32_t>(std::countr_one(active >> start))});
                active &= active + (active & -active);  // the carry clears the lowest run of ones
            }
        });
    }

    // visit(Run piece, uint64_t active), where the piece lies within one word of a mask and bit i of
    // `active` stands for its pixel i.
    template <typename Visit>
    void for_each_word(Visit visit) const {
        for_each_span([&](Run span) { split_into_words(span, visit); });
    }

    // visit(uint32_t y, std::span<const T>), with up to kBlockSize active values of row y. Gathering them
    // keeps the blocks long however ragged the mask is.
    template <typename T, typename Visit>
    void for_each_block(T* const* rows, Visit visit) const {
        std::array<T, kBlockSize> gathered;
        for_each_span([&](Run span) {
            while (span.count > 0) {
                const Run block = take(span, kBlockSize);
                std::span<const T> values(rows[block.y] + block.x, block.count);
                if (mask_) values = {gathered.data(), gather(rows[block.y], block, gathered.data())};
                if (!values.empty()) visit(block.y, values);
            }
        });
    }

private:
    // Cuts a piece of at most `limit` pixels off the front.
    static Run take(Run& run, uint32_t limit) {
        const Run piece{run.y, run.x, std::min(run.count, limit)};
        run.x += piece.count;
        run.count -= piece.count;
        return piece;
    }

    // The columns, in order, at which row y enters and leaves the area.
    void find_borders(uint32_t y, std::vector<uint32_t>& borders) const;

    template <typename Visit>
    void for_each_span(Visit visit) const {
        std::vector<uint32_t> borders{0, width_};
        for (uint32_t y = top_; y < height_; ++y) {
            if (!area_.empty()) find_borders(y, borders);
            for (size_t i = 0; i < borders.size(); i += 2) {
                if (borders[i] < borders[i + 1]) visit(Run{y, borders[i], borders[i + 1] - borders[i]});
            }
        }
    }

    template <typename Visit>
    void split_into_words(Run span, Visit&& visit) const {
        while (span.count > 0) {
            const uint64_t index = index_of(span);
            const uint32_t shift = index % kWordBits;
            const Run piece = take(span, kWordBits - shift);
            const uint64_t all = UINT64_MAX >> (kWordBits - piece.count);
            visit(piece, mask_ ? mask_->words[index / kWordBits] >> shift & all : all);
        }
    }

    // Returns the end of what it stored.
    template <typename T>
    T* gather(const T* row, Run block, T* out) const {
        split_into_words(block, [&](Run piece, uint64_t active) {
            const T* values = row + piece.x;
            if (active == UINT64_MAX) {
                out = std::copy_n(values, kWordBits, out);
            } else {
                for (; active; active &= active - 1) *out++ = values[std::countr_zero(active)];
            }
        });
        return out;
    }

    uint32_t width_ = 0, top_ = 0, height_ = 0;
    std::span<const int64_t> area_;
    const zavkl_bitarr_t* mask_ = nullptr;
};

}  // namespace zav::img
