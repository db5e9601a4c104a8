// Reads the input with the kernel's TIFF reader, and goes over all the pixels that it claims to have read.
#include <zavkl/image.h>

#include "tests/fuzz/fuzzer.hpp"

void zav::test::fuzz(const char* path) {
    zavkl_img_t image{};
    if (!Error(zavkl_img_read_tiff_info(path, &image)).clear()) zavkl_img_free(&image);
    if (Error(zavkl_img_read(path, &image)).clear()) return;
    double entropy = 0;
    Error(zavkl_img_entropy(&image, &entropy)).clear();
    zavkl_img_free(&image);
}
