/* The image module's record of a grayscale image, and what C code can do with one.
 *
 * Most operations keep to the active pixels: those inside the area, if there is one, whose bit is set in
 * the mask, if there is one. The caller sees to it that a mask has width x height bits. Whatever needs the
 * pixels of an image whose plane is missing fails. */
#ifndef ZAVM_IMAGE_H
#define ZAVM_IMAGE_H

#include <stdint.h>
#include <zavkl/bitarr.h>

ZAVKL_BEGIN_API

/* Data models. As bits they also select planes. */
enum {
    ZAVM_DT_GRAY1 = 1,
    ZAVM_DT_GRAY8UI = 2,
    ZAVM_DT_GRAY16UI = 4,
    ZAVM_DT_GRAY32FP = 8,
    ZAVM_DT_GRAY64FP = 16
};

enum { ZAVM_PHOTO_UNDEFINED = 0, ZAVM_PHOTO_MINISWHITE = 1, ZAVM_PHOTO_MINISBLACK = 2 };

typedef struct zavm_tiff_layout_t {
    uint16_t planar_config;
    uint16_t sample_format;
    uint16_t photometric;
    uint16_t orientation;
} zavm_tiff_layout_t;

/* All zeros is an image without size or data. */
typedef struct zavm_image_t {
    uint32_t width, height; /* fewer than 2^32 pixels in all */
    double xres, yres;      /* dots per inch; 0 when not known */
    uint32_t bits;          /* per sample */
    uint32_t samples;       /* per pixel */
    uint32_t model;         /* names the plane that holds the pixels; 0 without data */
    uint32_t photometric;

    /* The planes, which only the functions below make and free. Pixel (x, y) is bit y * width + x of the
     * first, and plane[y][x] of the others. */
    zavkl_bitarr_t* gray1;
    uint8_t** gray8ui;
    uint16_t** gray16ui;
    float** gray32fp;
    double** gray64fp;

    /* Borrowed. The area is the polygon x0, y0, x1, y1, ... of area_count coordinates. */
    zavkl_bitarr_t* mask;
    uint64_t area_count;
    int64_t* area;

    zavm_tiff_layout_t tiff_layout; /* of the file last read */
} zavm_image_t;

/* 0 and "unknown" for what is no model. */
uint32_t zavm_image_str2dt(const char* name);
const char* zavm_image_dt2str(uint32_t model);

/* ---- Planes ---- */

/* Gives the image that size and a plane of zeros, or for gray1 of ones. `set_defaults` also sets model, bits
 * and samples. Before changing the size, free the planes of other models. A failure changes nothing. */
zavkl_error_t* zavm_image_alloc_data(zavm_image_t* image, uint32_t width, uint32_t height, uint32_t model,
                                     uint8_t set_defaults);
zavkl_error_t* image_alloc_gray16ui(zavm_image_t* image, uint32_t width, uint32_t height);
zavkl_error_t* image_alloc_gray64fp(zavm_image_t* image, uint32_t width, uint32_t height);

/* Both leave every other field as it is. */
void zavm_image_free_data(zavm_image_t* image, uint32_t plane_bits);
void image_free_planes(zavm_image_t* image);

/* The destination loses its planes and keeps its mask and area. The pixels of gray1 cannot be copied. */
zavkl_error_t* zavm_image_copy(const zavm_image_t* source, zavm_image_t* destination, uint8_t with_data);

/* Both replace one plane by the other. The first stretches the range of the active pixels over 0 to 65535. */
zavkl_error_t* gray64fp_to_gray16ui(zavm_image_t* image);
zavkl_error_t* gray16ui_to_gray64fp(zavm_image_t* image);

/* ---- Arithmetic on the active pixels of `image`, in place; for gray64fp only ---- */

enum { ZAVM_ARITH_ADD = 1, ZAVM_ARITH_SUB = 2, ZAVM_ARITH_MUL = 3 };

zavkl_error_t* zavm_image_add_d(zavm_image_t* image, double value);
zavkl_error_t* zavm_image_subtract_d(zavm_image_t* image, double value);
zavkl_error_t* zavm_image_multiply_d(zavm_image_t* image, double value);
zavkl_error_t* zavm_image_add_img(zavm_image_t* image, const zavm_image_t* other);
zavkl_error_t* zavm_image_subtract_img(zavm_image_t* image, const zavm_image_t* other);
zavkl_error_t* zavm_image_multiply_img(zavm_image_t* image, const zavm_image_t* other);

/* ---- Statistics ---- */

enum {
    ZAVM_STAT_AVERAGE = 1,
    ZAVM_STAT_STDEV = 2,
    ZAVM_STAT_SKEWNESS = 4,
    ZAVM_STAT_KURTOSIS = 8,
    ZAVM_STAT_MIN = 16,
    ZAVM_STAT_MAX = 32
};

enum { ZAVM_STAT_SLOTS = 11 };

/* Measures the pixels that the given area and mask select. `out` receives average, standard deviation,
 * skewness, kurtosis, the minimum with its x and y, the maximum with its x and y, and the number of pixels;
 * what the selector leaves out is 0. Of equal extremes the first counts, and NaN is never one. */
zavkl_error_t* get_stats(const zavm_image_t* image, uint32_t selector, uint32_t area_count,
                         const int64_t* area, const zavkl_bitarr_t* mask, double out[ZAVM_STAT_SLOTS]);

ZAVKL_END_API

#endif
