// Reads the input with the image module's TIFF reader, and copies the pixels that it claims to have read.
#include <zavm/image_files.h>

#include "tests/fuzz/fuzzer.hpp"

void zav::test::fuzz(const char* path) {
    must(imgtiff_engine_init(nullptr, nullptr));
    zavm_image_t image{}, copy{};
    if (!Error(imgtiff_import_read_data(path, &image)).clear())
        Error(zavm_image_copy(&image, &copy, true)).clear();
    image_free_planes(&image);
    image_free_planes(&copy);
    must(imgtiff_engine_shutdown());
}
