// Making, copying and freeing planes. A plane is a single block so that a large one can lie in huge pages:
// faulting in small ones would take longer than most operations do.
#include "modules/image/pixels/record.hpp"

#include <sys/mman.h>
#include <unistd.h>
#include <zavkl/mem.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zav::img {
namespace {

constexpr const char* kCannotAllocate = "Cannot allocate image data.";
constexpr const char* kCannotCopy = "Cannot copy image.";

struct Model {
    uint32_t value;
    const char* name;
    uint32_t bits;
};

constexpr Model kModels[] = {
    {ZAVM_DT_GRAY1, "gray1", 1},        {ZAVM_DT_GRAY8UI, "gray8ui", 8},
    {ZAVM_DT_GRAY16UI, "gray16ui", 16}, {ZAVM_DT_GRAY32FP, "gray32fp", 32},
    {ZAVM_DT_GRAY64FP, "gray64fp", 64},
};

const Model* find_model(uint32_t value) {
    const auto* found = std::ranges::find(kModels, value, &Model::value);
    return found == std::end(kModels) ? nullptr : found;
}

// Calls `visit` with the fields of the numeric planes that the bits select.
template <typename Visit>
void for_each_plane(auto& image, uint32_t plane_bits, Visit visit) {
    if (plane_bits & ZAVM_DT_GRAY8UI) visit(image.gray8ui);
    if (plane_bits & ZAVM_DT_GRAY16UI) visit(image.gray16ui);
    if (plane_bits & ZAVM_DT_GRAY32FP) visit(image.gray32fp);
    if (plane_bits & ZAVM_DT_GRAY64FP) visit(image.gray64fp);
}

// A plug-in sees only the public headers, and so not the layer that does this for the run time.
void advise_huge_pages(void* block, size_t bytes) {
    constexpr size_t kWorthwhile = size_t{4} << 20;
    if (bytes < kWorthwhile) return;
    const size_t lead = reinterpret_cast<uintptr_t>(block) % static_cast<size_t>(sysconf(_SC_PAGESIZE));
    madvise(static_cast<char*>(block) - lead, lead + bytes, MADV_HUGEPAGE);
}

Error check_plane_size(uint32_t width, uint32_t height) {
    if (width != 0 && height != 0 && uint64_t{width} * height <= UINT32_MAX) return {};
    return failf(ZavInternalEC, "Invalid width %u or height %u", width, height);
}

Error check_allocatable(uint32_t width, uint32_t height, uint32_t model) {
    ZAV_TRY(check_plane_size(width, height));
    return find_model(model) ? Error() : fail(ZavInternalEC, "Unknown image data model");
}

Error renew_bits(Image& image, uint32_t width, uint32_t height) {
    ZAV_TRY(zavkl_bitarr_resize(&image.gray1, uint64_t{width} * height), kCannotAllocate);
    zavkl_bitarr_set_all(image.gray1);
    return {};
}

template <typename T>
Error renew_plane(const Image& image, T**& rows, uint32_t width, uint32_t height) {
    if (rows && width == image.width && height == image.height) {
        std::fill_n(rows[0], pixel_count(image), T{});
    } else {
        std::free(std::exchange(rows, ZAV_TRY(make_plane<T>(width, height, Fill::Zeros)).release()));
    }
    return {};
}

Error copy_pixels(const Image& source, Image& destination) {
    return visit_numeric_rows(source, not_implemented, [&]<typename T>(T** rows) -> Error {
        Plane<T> plane = ZAV_TRY(make_plane<T>(source.width, source.height, Fill::Nothing));
        std::copy_n(rows[0], pixel_count(source), plane.get()[0]);
        install<T>(destination, std::move(plane));
        return {};
    });
}

}  // namespace

Error not_implemented() {
    return fail(ZavToDoEC, "Implement me!");
}

Error unsupported_model() {
    return fail(ZavInternalEC, "Unsupported model.");
}

Error unsupported_data_model() {
    return fail(ZavInternalEC, "Unsupported data model.");
}

Error missing_plane() {
    return fail(ZavInternalEC, "Image has no pixel data.");
}

Error check_size(int64_t width, int64_t height) {
    const auto fits = [](int64_t count) { return count >= 0 && count <= UINT32_MAX; };
    if (fits(width) && fits(height) && static_cast<uint64_t>(width) * height <= UINT32_MAX) return {};
    return failf(ZavInvalidArgumentEC, "Invalid image dimensions (%ld,%ld).", width, height);
}

Error check_not_empty(const Image& image) {
    if (pixel_count(image) != 0) return {};
    return failf(ZavInvalidArgumentEC, "Invalid or undefined image dimensions (%u,%u).", image.width,
                 image.height);
}

Error check_model(const Image& image, uint32_t model) {
    if (image.model == model) return {};
    return failf(ZavInternalEC, "Data model must be %s", zavm_image_dt2str(model));
}

Error check_plane(const Image& image) {
    bool missing = image.model == ZAVM_DT_GRAY1 && !image.gray1;
    for_each_plane(image, image.model, [&](const void* rows) { missing = !rows; });
    return missing ? missing_plane() : Error();
}

Error check_copyable(const Image& image) {
    ZAV_TRY(check_allocatable(image.width, image.height, image.model).wrap(kCannotAllocate), kCannotCopy);
    return (image.model == ZAVM_DT_GRAY1 ? not_implemented() : check_plane(image)).wrap(kCannotCopy);
}

template <typename T>
Result<Plane<T>> make_plane(uint32_t width, uint32_t height, Fill fill) {
    ZAV_TRY(check_plane_size(width, height), kCannotAllocate);
    const size_t bytes = height * (sizeof(T*) + width * sizeof(T));
    void* block = nullptr;
    ZAV_TRY(fill == Fill::Zeros ? zavkl_mem_calloc(bytes, 1, &block) : zavkl_mem_malloc(bytes, &block),
            kCannotAllocate);
    advise_huge_pages(block, bytes);

    T** rows = static_cast<T**>(block);
    T* pixels = reinterpret_cast<T*>(rows + height);
    for (size_t y = 0; y < height; ++y) rows[y] = pixels + y * width;
    return Plane<T>(rows);
}

template Result<Plane<uint8_t>> make_plane<uint8_t>(uint32_t, uint32_t, Fill);
template Result<Plane<uint16_t>> make_plane<uint16_t>(uint32_t, uint32_t, Fill);
template Result<Plane<float>> make_plane<float>(uint32_t, uint32_t, Fill);
template Result<Plane<double>> make_plane<double>(uint32_t, uint32_t, Fill);

Result<Bits> make_ones(uint64_t count) {
    zavkl_bitarr_t* bits = nullptr;
    ZAV_TRY(zavkl_bitarr_resize(&bits, count));
    zavkl_bitarr_set_all(bits);
    return Bits(bits);
}

void set_model(Image& image, uint32_t model) {
    image.model = model;
    image.bits = find_model(model)->bits;
    image.samples = 1;
}

}  // namespace zav::img

using namespace zav;
using namespace zav::img;

uint32_t zavm_image_str2dt(const char* name) {
    const auto* found = std::ranges::find(kModels, std::string_view(name), &Model::name);
    return found == std::end(kModels) ? 0 : found->value;
}

const char* zavm_image_dt2str(uint32_t model) {
    const Model* found = find_model(model);
    return found ? found->name : "unknown";
}

zavkl_error_t* zavm_image_alloc_data(zavm_image_t* image, uint32_t width, uint32_t height, uint32_t model,
                                     uint8_t set_defaults) {
    ZAV_TRY(check_allocatable(width, height, model), kCannotAllocate);
    Error error = model == ZAVM_DT_GRAY1 ? renew_bits(*image, width, height) : Error();
    for_each_plane(*image, model, [&](auto& rows) { error = renew_plane(*image, rows, width, height); });
    ZAV_TRY(error);
    if (set_defaults) set_model(*image, model);
    image->width = width;
    image->height = height;
    return nullptr;
}

zavkl_error_t* image_alloc_gray16ui(zavm_image_t* image, uint32_t width, uint32_t height) {
    return zavm_image_alloc_data(image, width, height, ZAVM_DT_GRAY16UI, true);
}

zavkl_error_t* image_alloc_gray64fp(zavm_image_t* image, uint32_t width, uint32_t height) {
    return zavm_image_alloc_data(image, width, height, ZAVM_DT_GRAY64FP, true);
}

void zavm_image_free_data(zavm_image_t* image, uint32_t plane_bits) {
    if (plane_bits & ZAVM_DT_GRAY1) zavkl_bitarr_free(std::exchange(image->gray1, nullptr));
    for_each_plane(*image, plane_bits, [](auto& rows) { std::free(std::exchange(rows, nullptr)); });
}

void image_free_planes(zavm_image_t* image) {
    zavm_image_free_data(image, UINT32_MAX);
}

zavkl_error_t* zavm_image_copy(const zavm_image_t* source, zavm_image_t* destination, uint8_t with_data) {
    if (source == destination) return nullptr;
    image_free_planes(destination);
    destination->width = source->width;
    destination->height = source->height;
    destination->xres = source->xres;
    destination->yres = source->yres;
    destination->bits = source->bits;
    destination->samples = source->samples;
    destination->model = source->model;
    destination->photometric = source->photometric;
    if (!with_data) return nullptr;

    if (source->model == ZAVM_DT_GRAY1)
        ZAV_TRY(zavm_image_alloc_data(destination, source->width, source->height, ZAVM_DT_GRAY1, true),
                kCannotCopy);
    ZAV_TRY(check_copyable(*source));
    return copy_pixels(*source, *destination).wrap(kCannotCopy);
}
