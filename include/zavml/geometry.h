/* Plane geometry on the pixel grid, where y grows downward. */
#ifndef ZAVML_GEOMETRY_H
#define ZAVML_GEOMETRY_H

#include <stdbool.h>
#include <stdint.h>
#include <zavkl/api.h>

ZAVKL_BEGIN_API

/* Whether the point lies inside the polygon x0, y0, x1, y1, ... of `count` coordinates, by the even-odd rule
 * and exactly for all coordinates. A point on an edge belongs to the polygon on its right or below it, so
 * polygons that share an edge share no point. */
bool zavml_geom_pnpoly_int64v(uint32_t count, const int64_t* coordinates, int64_t x, int64_t y);

ZAVKL_END_API

#endif
