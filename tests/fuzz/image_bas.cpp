// Reads the input as a BAS image. It serves as both the header and the data, in which any bytes are pixels.
#include <zavm/image_files.h>

#include "tests/fuzz/fuzzer.hpp"

void zav::test::fuzz(const char* path) {
    zavm_image_t image{}, copy{};
    if (!Error(imgbas_import_read_data(path, path, &image)).clear())
        must(zavm_image_copy(&image, &copy, true));
    image_free_planes(&image);
    image_free_planes(&copy);
}
