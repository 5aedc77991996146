#pragma once

#include "platform/map/geo_types.h"

#include <QPointF>

#include <cmath>
#include <cstddef>

// Spherical Web Mercator (EPSG:3857) as the tile services use it: 256-pixel tiles, the world a
// square of 256 * 2^zoom pixels with (0, 0) at 180 W on the northern edge.
namespace WebMercator {

inline constexpr double kTileSize = 256.0;
// The latitude at which the square world ends (atan(sinh(pi))).
inline constexpr double kMaxLatitude = 85.051128779806592;

// Side of the world in pixels at a (real-valued) zoom.
double worldSize(double zoom);

// The point in "unit" coordinates: x = 0..1 from 180 W to 180 E (beyond for longitudes past
// +-180), y = 0..1 from the northern to the southern edge of the world. Latitudes past the
// world's edge keep projecting (a circle around a pole reaches them); the poles themselves are
// held just short of infinity.
QPointF project(const LatLng& point);
LatLng unproject(const QPointF& unit);

// project() for many points at once, for the shapes of thousands of points the map draws. Inside
// the square world it interpolates a table (off by less than 1e-13 of the world's side, well
// under a thousandth of a pixel at zoom 19); outside it computes exactly.
void projectAll(const LatLng* points, size_t count, QPointF* out);

// The same in world pixels at a zoom.
QPointF latLngToPixel(const LatLng& point, double zoom);
LatLng pixelToLatLng(const QPointF& pixel, double zoom);

// Longitudes may run on past +-180, but not without end: a point further out than this is no
// place on any copy of the world a view shows, and, like a non-finite one, is not drawn.
inline constexpr double kMaxDrawnLongitude = 1.0e6;
inline bool isDrawable(const LatLng& point) {
    return std::isfinite(point.latitude) && std::abs(point.longitude) <= kMaxDrawnLongitude;
}

// Brings a longitude into -180..180; values already inside are kept as they are (180 stays 180).
double wrapLongitude(double longitude);

} // namespace WebMercator
