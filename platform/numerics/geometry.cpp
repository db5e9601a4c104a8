// The point-in-polygon test counts the edges that a ray from the point crosses on its way to the right.
// Nothing is divided: the distance between two 64-bit coordinates fits 64 unsigned bits, and the product of
// two distances 128.
#include <zavml/geometry.h>

#include <utility>

namespace {

struct Point {
    int64_t x, y;
};

unsigned __int128 distance(int64_t a, int64_t b) {
    return a < b ? static_cast<uint64_t>(b) - a : static_cast<uint64_t>(a) - b;
}

// An edge includes its upper end and not its lower one, so a ray through a vertex counts once.
bool ray_crosses(Point point, Point top, Point bottom) {
    if (top.y > bottom.y) std::swap(top, bottom);
    if (point.y < top.y || point.y >= bottom.y) return false;

    // How far the point, and the edge at the point's height, lie beside the top; both times the edge's
    // height.
    const auto point_offset = distance(point.x, top.x) * distance(bottom.y, top.y);
    const auto edge_offset = distance(bottom.x, top.x) * distance(point.y, top.y);
    const bool leans_left = bottom.x < top.x;
    if (point.x < top.x) return !leans_left || point_offset > edge_offset;
    return !leans_left && point_offset < edge_offset;
}

}  // namespace

bool zavml_geom_pnpoly_int64v(uint32_t count, const int64_t* coordinates, int64_t x, int64_t y) {
    const uint32_t vertices = count / 2;
    const auto vertex = [=](uint32_t i) { return Point{coordinates[2 * i], coordinates[2 * i + 1]}; };
    bool inside = false;
    for (uint32_t i = 0, previous = vertices - 1; i < vertices; previous = i++) {
        inside ^= ray_crosses({x, y}, vertex(previous), vertex(i));
    }
    return inside;
}
