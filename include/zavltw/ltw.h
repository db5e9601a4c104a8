/* TIFF files, a strip or a row at a time. What the TIFF library has to say about a failure becomes an error
 * chain, and its warnings are dropped. */
#ifndef ZAVLTW_LTW_H
#define ZAVLTW_LTW_H

#include <apr_pools.h>
#include <stdint.h>
#include <zavkl/error.h>

ZAVKL_BEGIN_API

typedef struct WTIFF WTIFF;

/* Tags, with the type of their values. */
enum {
    WTIFF_TAG_IMAGE_WIDTH = 256,       /* uint32_t */
    WTIFF_TAG_IMAGE_LENGTH = 257,      /* uint32_t */
    WTIFF_TAG_BITS_PER_SAMPLE = 258,   /* uint16_t */
    WTIFF_TAG_COMPRESSION = 259,       /* uint16_t */
    WTIFF_TAG_PHOTOMETRIC = 262,       /* uint16_t */
    WTIFF_TAG_FILL_ORDER = 266,        /* uint16_t */
    WTIFF_TAG_ORIENTATION = 274,       /* uint16_t */
    WTIFF_TAG_SAMPLES_PER_PIXEL = 277, /* uint16_t */
    WTIFF_TAG_ROWS_PER_STRIP = 278,    /* uint32_t */
    WTIFF_TAG_X_RESOLUTION = 282,      /* float */
    WTIFF_TAG_Y_RESOLUTION = 283,      /* float */
    WTIFF_TAG_PLANAR_CONFIG = 284,     /* uint16_t */
    WTIFF_TAG_RESOLUTION_UNIT = 296,   /* uint16_t */
    WTIFF_TAG_SOFTWARE = 305,          /* const char* */
    WTIFF_TAG_PREDICTOR = 317,         /* uint16_t */
    WTIFF_TAG_SAMPLE_FORMAT = 339,     /* uint16_t */
    WTIFF_TAG_JPEG_QUALITY = 65537,    /* int; this and the next steer the codec and are not stored */
    WTIFF_TAG_JPEG_COLOR_MODE = 65538  /* int */
};

/* Values of those tags. */
enum {
    WTIFF_COMPRESSION_NONE = 1,
    WTIFF_COMPRESSION_LZW = 5,
    WTIFF_COMPRESSION_JPEG = 7,
    WTIFF_COMPRESSION_DEFLATE = 8,
    WTIFF_COMPRESSION_PACKBITS = 32773
};
enum { WTIFF_WHITE_IS_ZERO = 0, WTIFF_BLACK_IS_ZERO = 1 };
enum { WTIFF_FILL_FROM_HIGH_BIT = 1 };
enum { WTIFF_ORIENTATION_TOP_LEFT = 1 };
enum { WTIFF_PLANAR_CONTIGUOUS = 1 };
enum { WTIFF_UNIT_INCH = 2, WTIFF_UNIT_CENTIMETRE = 3 };
enum { WTIFF_PREDICTOR_NONE = 1, WTIFF_PREDICTOR_HORIZONTAL = 2, WTIFF_PREDICTOR_FLOAT = 3 };
enum { WTIFF_FORMAT_UNSIGNED = 1, WTIFF_FORMAT_FLOAT = 3 };
enum { WTIFF_JPEG_COLOR_RAW = 0, WTIFF_JPEG_COLOR_RGB = 1 };

/* Data types. */
enum { WTIFF_BYTE = 1, WTIFF_SHORT = 3, WTIFF_FLOAT = 11, WTIFF_DOUBLE = 12 };

extern int32_t ZavltwFieldEC;   /* the file lacks a tag */
extern int32_t ZavltwLibraryEC; /* every other failure */

/* Registers the two codes and returns 0. Neither argument is used. */
int zavltw_initialize(void* parser, apr_pool_t* temporary);
void zavltw_terminate(void);

/* The mode is "r" or "w". *tiff is the caller's to close, and NULL after a failure. */
zavkl_error_t* WTIFFOpen(const char* path, const char* mode, WTIFF** tiff);

/* Writes what is pending and frees the handle, whatever fails. NULL is allowed. */
zavkl_error_t* WTIFFClose(WTIFF* tiff);

/* For tags that have a single value. The second gives the standard's default for an absent one. */
zavkl_error_t* WTIFFGetField(WTIFF* tiff, uint32_t tag, void* value);
zavkl_error_t* WTIFFGetFieldDefaulted(WTIFF* tiff, uint32_t tag, void* value);
zavkl_error_t* WTIFFSetField(WTIFF* tiff, uint32_t tag, ...);

int WTIFFIsTiled(WTIFF* tiff);

/* In bytes, once decoded. */
zavkl_error_t* WTIFFScanlineSize(WTIFF* tiff, int64_t* size);
zavkl_error_t* WTIFFStripSize(WTIFF* tiff, int64_t* size);

/* The most bytes that all strips together can decode to, judged from what the file holds of them: no more
 * than their byte counts, cut to the file's length, and for compressed strips that times a ratio of
 * expansion that no real file reaches. Lets a reader refuse a claimed size before it allocates for it. */
zavkl_error_t* WTIFFStripCapacity(WTIFF* tiff, int64_t* size);

zavkl_error_t* WTIFFComputeStrip(WTIFF* tiff, uint32_t row, uint16_t sample, uint32_t* strip);

/* Decodes at most `size` bytes, in this machine's byte order. *count tells how many the strip had. */
zavkl_error_t* WTIFFReadEncodedStrip(WTIFF* tiff, uint32_t strip, void* buffer, int64_t size, int64_t* count);

/* Rows are written in order. A predictor overwrites the buffer. */
zavkl_error_t* WTIFFWriteScanline(WTIFF* tiff, void* buffer, uint32_t row, uint16_t sample);

/* A strip height that suits the tags set so far. UINT32_MAX requests none in particular. */
zavkl_error_t* WTIFFDefaultStripSize(WTIFF* tiff, uint32_t requested, uint32_t* rows);

/* The bytes of one value of a data type; 0 for an unknown one. */
int WTIFFDataWidth(int type);

/* A constant text of several lines. */
const char* WTIFFGetVersion(void);

ZAVKL_END_API

#endif
