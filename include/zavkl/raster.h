/* The pixels of circles and ellipses, reported one by one.
 *
 * Nothing is clipped, and a pixel may be reported more than once. A name with "ellipser" takes two opposite
 * corners of the bounding rectangle; the others take a centre and radii, a along x and b along y. A
 * rectangle without width or height gives a straight line of full coverage. */
#ifndef ZAVKL_RASTER_H
#define ZAVKL_RASTER_H

#include <zavkl/error.h>

ZAVKL_BEGIN_API

/* `alpha` is the pixel's coverage, from 0 to 1. An error ends the drawing, and is what that returns. */
typedef zavkl_error_t* (*zavkl_img_plot_fn)(int32_t x, int32_t y, double alpha, void* data);

/* ---- Plain outlines: the coverage is always 1 ---- */

zavkl_error_t* zavkl_img_circle(int32_t xm, int32_t ym, int32_t r, zavkl_img_plot_fn fn, void* data);
zavkl_error_t* zavkl_img_ellipse(int32_t xm, int32_t ym, int32_t a, int32_t b, zavkl_img_plot_fn fn,
                                 void* data);
zavkl_error_t* zavkl_img_ellipser(int32_t x0, int32_t y0, int32_t x1, int32_t y1, zavkl_img_plot_fn fn,
                                  void* data);

/* ---- Anti-aliased outlines ---- */

zavkl_error_t* zavkl_img_circle_aa(int32_t xm, int32_t ym, int32_t r, zavkl_img_plot_fn fn, void* data);
zavkl_error_t* zavkl_img_ellipse_aa(int32_t xm, int32_t ym, int32_t a, int32_t b, zavkl_img_plot_fn fn,
                                    void* data);
zavkl_error_t* zavkl_img_ellipser_aa(int32_t x0, int32_t y0, int32_t x1, int32_t y1, zavkl_img_plot_fn fn,
                                     void* data);

/* ---- Anti-aliased outlines of the width th, centred on the curve. Below 1.5 they are those above. ---- */

zavkl_error_t* zavkl_img_circle_waa(int32_t xm, int32_t ym, int32_t r, double th, zavkl_img_plot_fn fn,
                                    void* data);
zavkl_error_t* zavkl_img_ellipse_waa(int32_t xm, int32_t ym, int32_t a, int32_t b, double th,
                                     zavkl_img_plot_fn fn, void* data);
zavkl_error_t* zavkl_img_ellipser_waa(int32_t x0, int32_t y0, int32_t x1, int32_t y1, double th,
                                      zavkl_img_plot_fn fn, void* data);

/* The same with the rectangle around the outer edge of the line. */
zavkl_error_t* ellipser_waa_internal(int32_t x0, int32_t y0, int32_t x1, int32_t y1, double th,
                                     zavkl_img_plot_fn fn, void* data);

ZAVKL_END_API

#endif
