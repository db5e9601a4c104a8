/* Images in files: TIFF, and the BAS format of imaging-plate scanners.
 *
 * A reader replaces all planes of the image and keeps its mask and area. If it fails, the image is as it
 * was. */
#ifndef ZAVM_IMAGE_FILES_H
#define ZAVM_IMAGE_FILES_H

#include <zav/types.h>
#include <zavm/image.h>

ZAVKL_BEGIN_API

/* Steps of the module's start and stop. */
zavkl_error_t* imgtiff_engine_init(zav_parser_t* parser, apr_pool_t* temporary);
zavkl_error_t* imgtiff_engine_shutdown(void);

zavkl_error_t* imgbas_import_read_data(const char* data_path, const char* header_path, zavm_image_t* image);

/* Reads grayscale strips of 8- or 16-bit unsigned, or 32- or 64-bit floating-point samples. */
zavkl_error_t* imgtiff_import_read_data(const char* path, zavm_image_t* image);

/* Both flags together paint over the pixels that the mask deselects. The second alone writes the mask. */
enum { IMGTIFF_WRITE_DATA = 1, IMGTIFF_WRITE_MASK = 2 };

/* The samples of the file. Only GRAY16UI converts: 8 bits are widened, and floats stretched over its range.
 */
enum {
    IMGTIFF_TARGET_SOURCE = 0,
    IMGTIFF_TARGET_GRAY1 = 1,
    IMGTIFF_TARGET_GRAY8UI = 2,
    IMGTIFF_TARGET_GRAY16UI = 3,
    IMGTIFF_TARGET_GRAY32FP = 4,
    IMGTIFF_TARGET_GRAY64FP = 5
};

/* The paint. A mask written alone is inverted by the second. */
enum { IMGTIFF_MASK_WHITE = 1, IMGTIFF_MASK_BLACK = 2 };

/* `photometric` is a ZAVM_PHOTO_ value for the file to declare, or 0 for the image's own; it changes no
 * sample. `compression` is NULL, "none", "packbits", "lzw[:PREDICTOR]", "zip[:PREDICTOR]" or
 * "jpeg[:QUALITY][:r]". A request that is refused leaves the file untouched. */
zavkl_error_t* imgtiff_export_write_data(const zavm_image_t* image, const char* path, uint32_t flags,
                                         uint32_t target, uint32_t mask_value, uint32_t photometric,
                                         const char* compression);

ZAVKL_END_API

#endif
