/* The kernel's grayscale images: their record, uncompressed little-endian TIFF files, and measures and
 * conversions of their pixels. No function keeps any state. */
#ifndef ZAVKL_IMAGE_H
#define ZAVKL_IMAGE_H

#include <stdio.h>
#include <zavkl/error.h>

ZAVKL_BEGIN_API

enum { ZAVKL_IMG_UNKNOWN = 0, ZAVKL_IMG_TIFF = 1 };
enum { ZAVKL_IMG_WHITE_IS_ZERO = 0, ZAVKL_IMG_BLACK_IS_ZERO = 1 };

/* The photometric interpretation or resolution unit of a file that names none. */
#define ZAVKL_IMG_ABSENT 0xFFFFFFFFu

/* The record is the caller's; zavkl_img_free releases what it points to. */
typedef struct zavkl_img_t {
    uint8_t** data8; /* the matrix of the image's depth, from zavkl_mem_matrix_alloc; the other is NULL */
    uint16_t** data16;
    uint32_t type;
    uint32_t height;
    int32_t width;
    uint32_t samples_per_pixel;
    uint32_t bits_per_sample[3]; /* the first is the depth */
    uint32_t photometric;
    double x_resolution; /* pixels per inch */
    double y_resolution;
    char* software;
    uint32_t compression;
    uint32_t planar_config;
    uint32_t* strip_offsets;
    int32_t n_strip_offsets;
    uint32_t* strip_byte_counts;
    uint32_t n_strip_byte_counts;
    uint32_t resolution_unit;
} zavkl_img_t;

/* Sets the pointers to NULL and leaves the other fields. */
void zavkl_img_free(zavkl_img_t* img);

/* The resolutions in pixels per millimetre. Never fails. */
zavkl_error_t* zavkl_img_get_resmm(const zavkl_img_t* img, double* xmm, double* ymm);

/* ---- Reading. The record is overwritten without being freed, and owns nothing after a failure. Of several
 * directories, a later one replaces the tags of those before it. ---- */

/* A file of a kind that cannot be read is ZAVKL_EC_IMAGE_TYPE. */
zavkl_error_t* zavkl_img_read(const char* path, zavkl_img_t* img);

/* Everything but the pixels. A file that is no little-endian TIFF is ZAVKL_EC_TIFF_NOT_TIFF. */
zavkl_error_t* zavkl_img_read_tiff_info(const char* path, zavkl_img_t* img);

/* Compressed data and several samples a pixel are ZAVKL_EC_IMAGE_STRUCTURE. A depth other than 8 or 16 is
 * no error, but gives no matrix. */
zavkl_error_t* zavkl_img_read_tiff(const char* path, zavkl_img_t* img);

/* ---- Writing: one strip, no resolution, and no pixels at a depth other than 8 or 16. A request that is
 * refused leaves an existing file as it was; a write that fails leaves a partial one. ---- */

zavkl_error_t* zavkl_img_write_tiff(const char* path, const zavkl_img_t* img);

/* The stream stays open. */
zavkl_error_t* write_tiff(const zavkl_img_t* img, FILE* stream);

/* Writes 16 bits a pixel, white being zero, scaled from the least element to the greatest. NaN becomes 0, as
 * does all of a constant matrix. */
zavkl_error_t* zavkl_img_darr_to_tiff(const char* path, double* const* rows, size_t nrows, size_t ncols);

/* ---- Measures and conversions. They fail unless the image has one sample of 8 or 16 bits a pixel and one of
 * the two interpretations. An output matrix is the caller's and has the image's shape. ---- */

/* Ridler and Calvard's iterative intermeans threshold; nbins / 2 when fewer than two bins are in use. */
double zavkl_img_thres_IJ(uint64_t nbins, const uint64_t* counts);

/* One bin for each value of the depth. The caller frees *counts with zavkl_mem_free. */
zavkl_error_t* zavkl_img_histogram(const zavkl_img_t* img, uint64_t* nbins, uint64_t** counts);

/* Shannon's entropy of the pixel values, in bits. */
zavkl_error_t* zavkl_img_entropy(const zavkl_img_t* img, double* entropy);

/* 0 for a saturated pixel, which is a white one, and 1 for any other. */
zavkl_error_t* zavkl_img_data_dmask(const zavkl_img_t* img, double** mask);

/* The relative intensities that an imaging plate's levels stand for. The pixel size is in micrometres. */
zavkl_error_t* zavkl_img_calc_fujiri(const zavkl_img_t* img, double** out, double pixel_size,
                                     double sensitivity, double latitude);

/* Optical densities. A pixel with the greatest value of the depth gets `saturated`. */
zavkl_error_t* zavkl_img_calc_density(const zavkl_img_t* img, double** out, double saturated);

ZAVKL_END_API

#endif
