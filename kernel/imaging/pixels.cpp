// The image record and what it owns.
#include "kernel/imaging/pixels.hpp"

#include <zavkl/mem.h>

namespace zav {
namespace {

// Allocates, checks and frees the memory of an image record, in which the depth decides which of
// two matrix pointers is used. The matrix calls take inclusive bounds, so the last row and column
// are passed rather than the sides. Freeing works the bounds out again from the record, so width
// and height must not change while a matrix is held.
int32_t last_row_of(const zavkl_img_t& image) {
    return static_cast<int32_t>(image.height) - 1;
}

template <typename Sample>
Error allocate_matrix(Sample**& matrix, const zavkl_img_t& image) {
    void** rows = nullptr;
    ZAV_TRY(zavkl_mem_matrix_alloc(&rows, sizeof(Sample), 0, last_row_of(image), 0, image.width - 1));
    matrix = reinterpret_cast<Sample**>(rows);
    return {};
}

template <typename Sample>
void free_matrix(Sample**& matrix, const zavkl_img_t& image) {
    zavkl_mem_matrix_free(reinterpret_cast<void**>(std::exchange(matrix, nullptr)), sizeof(Sample), 0,
                          last_row_of(image), 0);
}

}  // namespace

Error allocate_pixels(zavkl_img_t& image) {
    return pixel_size_of(image) == sizeof(uint8_t) ? allocate_matrix(image.data8, image)
                                                   : allocate_matrix(image.data16, image);
}

// An image with no pixels, or of a depth that has no matrix, passes, as neither could hold one.
Error require_pixels(const zavkl_img_t& image) {
    const size_t size = pixel_size_of(image);
    const bool missing =
        (size == sizeof(uint8_t) && !image.data8) || (size == sizeof(uint16_t) && !image.data16);
    return missing && pixel_count_of(image) > 0 ? fail(ZAVKL_EC_IMAGE_INCOMPLETE) : Error();
}

}  // namespace zav

using namespace zav;

// Each pointer is set to null as it is freed, so the record does not keep dangling pointers.
void zavkl_img_free(zavkl_img_t* img) {
    if (pixel_count_of(*img) > 0) {
        free_matrix(img->data8, *img);
        free_matrix(img->data16, *img);
    }
    zavkl_mem_free(std::exchange(img->strip_offsets, nullptr));
    zavkl_mem_free(std::exchange(img->strip_byte_counts, nullptr));
    zavkl_mem_free(std::exchange(img->software, nullptr));
}

zavkl_error_t* zavkl_img_get_resmm(const zavkl_img_t* img, double* xmm, double* ymm) {
    constexpr double kMillimetresPerInch = 25.4;
    *xmm = img->x_resolution / kMillimetresPerInch;
    *ymm = img->y_resolution / kMillimetresPerInch;
    return nullptr;
}
