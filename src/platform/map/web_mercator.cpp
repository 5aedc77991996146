#include "web_mercator.h"

#include <algorithm>
#include <cmath>

namespace {

// Closest a projected latitude may come to a pole: there y goes to infinity.
constexpr double kPoleLimit = 89.9999;

} // namespace

double WebMercator::worldSize(double zoom) { return kTileSize * std::exp2(zoom); }

QPointF WebMercator::project(const LatLng& point) {
    const double lat = std::clamp(point.latitude, -kPoleLimit, kPoleLimit);
    const double s = std::sin(lat * M_PI / 180.0);
    const double x = (point.longitude + 180.0) / 360.0;
    const double y = 0.5 - std::atanh(s) / (2.0 * M_PI);
    return {x, y};
}

LatLng WebMercator::unproject(const QPointF& unit) {
    const double lon = unit.x() * 360.0 - 180.0;
    const double lat = std::atan(std::sinh(M_PI * (1.0 - 2.0 * unit.y()))) * 180.0 / M_PI;
    return {lat, lon};
}

QPointF WebMercator::latLngToPixel(const LatLng& point, double zoom) {
    return project(point) * worldSize(zoom);
}

LatLng WebMercator::pixelToLatLng(const QPointF& pixel, double zoom) {
    return unproject(pixel / worldSize(zoom));
}

double WebMercator::wrapLongitude(double longitude) {
    if (!std::isfinite(longitude) || (longitude >= -180.0 && longitude <= 180.0))
        return longitude;
    const double wrapped = std::fmod(longitude + 180.0, 360.0);
    return (wrapped < 0 ? wrapped + 360.0 : wrapped) - 180.0;
}
