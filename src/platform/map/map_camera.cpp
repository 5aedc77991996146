/*
 * Implements MapCamera as a value that is never changed in place: each with… and gesture method
 * copies it, changes one thing and normalises it. Conversions go through Web Mercator world pixels
 * at the current zoom: offset from the centre pixel, turned by the rotation, moved to the view's
 * middle; screenToWorldPixel undoes exactly that.
 */
#include "map_camera.h"

#include "platform/map/web_mercator.h"

#include <algorithm>
#include <cmath>

namespace {

// Maps any angle into 0..360, a non-finite one to 0. Example: -90 gives -90, plus 360 is 270; a
// tiny negative plus 360 can round to 360.0.
double normalizedRotation(double degrees) {
    if (!std::isfinite(degrees))
        return 0.0;
    double r = std::fmod(degrees, 360.0);
    if (r < 0)
        r += 360.0;
    return r == 360.0 ? 0.0 : r;
}

// Latitude clamped to the square world's edges, longitude wrapped; a non-finite part becomes 0.
LatLng heldCenter(const LatLng& c) {
    const double lat =
        std::isfinite(c.latitude)
            ? std::clamp(c.latitude, -WebMercator::kMaxLatitude, WebMercator::kMaxLatitude)
            : 0.0;
    const double lon = std::isfinite(c.longitude) ? WebMercator::wrapLongitude(c.longitude) : 0.0;
    return {lat, lon};
}

} // namespace

MapCamera::MapCamera(const LatLng& center, double zoom, double rotation, const QSizeF& size)
    : m_center(heldCenter(center)), m_zoom(std::isfinite(zoom) ? zoom : 0.0),
      m_rotation(normalizedRotation(rotation)), m_size(size) {}

double MapCamera::worldSize() const {
    return WebMercator::worldSize(m_zoom);
}

QPointF MapCamera::centerPixel() const {
    return WebMercator::latLngToPixel(m_center, m_zoom);
}

// QTransform applies the last call first: centre pixel to the origin, then the turn, then to the
// view's middle, as worldPixelToScreen does.
QTransform MapCamera::worldToScreen() const {
    const QPointF c = centerPixel();
    QTransform t;
    t.translate(m_size.width() / 2.0, m_size.height() / 2.0);
    t.rotate(m_rotation);
    t.translate(-c.x(), -c.y());
    return t;
}

// Turns the offset with y pointing down. Example: rotation 90 puts an offset of (10, 0) east 10
// pixels below the middle.
QPointF MapCamera::worldPixelToScreen(const QPointF& worldPixel) const {
    const QPointF d = worldPixel - centerPixel();
    const double a = m_rotation * M_PI / 180.0;
    const double cs = std::cos(a), sn = std::sin(a);
    return {m_size.width() / 2.0 + cs * d.x() - sn * d.y(),
            m_size.height() / 2.0 + sn * d.x() + cs * d.y()};
}

QPointF MapCamera::screenToWorldPixel(const QPointF& screenPoint) const {
    const double dx = screenPoint.x() - m_size.width() / 2.0;
    const double dy = screenPoint.y() - m_size.height() / 2.0;
    const double a = m_rotation * M_PI / 180.0;
    const double cs = std::cos(a), sn = std::sin(a);
    return centerPixel() + QPointF(cs * dx + sn * dy, -sn * dx + cs * dy);
}

QPointF MapCamera::latLngToScreenPoint(const LatLng& point) const {
    return worldPixelToScreen(WebMercator::latLngToPixel(point, m_zoom));
}

LatLng MapCamera::screenPointToLatLng(const QPointF& screenPoint) const {
    return WebMercator::pixelToLatLng(screenToWorldPixel(screenPoint), m_zoom);
}

// A turned view needs a larger box: 100×100 at 45° spans about 141 world pixels.
QRectF MapCamera::visibleWorldRect(double margin) const {
    const double w = m_size.width(), h = m_size.height();
    const QPointF corners[] = {
        {-margin, -margin}, {w + margin, -margin}, {-margin, h + margin}, {w + margin, h + margin}};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const QPointF& c : corners) {
        const QPointF p = screenToWorldPixel(c);
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

// World y grows southwards, so the top-left corner gives north and west; latitudes past the
// world's edges are clamped.
LatLngBounds MapCamera::visibleBounds() const {
    const QRectF r = visibleWorldRect();
    const double world = worldSize();
    // The edges of the box are reached at the rotated view's corners.
    const LatLng nw = WebMercator::unproject(QPointF(r.left() / world, r.top() / world));
    const LatLng se = WebMercator::unproject(QPointF(r.right() / world, r.bottom() / world));
    const double maxLat = WebMercator::kMaxLatitude;
    return {std::clamp(se.latitude, -maxLat, maxLat), nw.longitude,
            std::clamp(nw.latitude, -maxLat, maxLat), se.longitude};
}

// Goes back through a LatLng, so a pan across the date line wraps the centre longitude again.
MapCamera MapCamera::withCenterPixel(const QPointF& worldPixel) const {
    MapCamera c = *this;
    c.m_center = heldCenter(WebMercator::pixelToLatLng(worldPixel, m_zoom));
    return c;
}

MapCamera MapCamera::zoomedAround(const QPointF& screenPoint, double zoom) const {
    const QPointF unit = screenToWorldPixel(screenPoint) / worldSize();
    MapCamera c = withZoom(zoom);
    // Where the kept point must be after the zoom, measured from the centre in world pixels.
    const QPointF offset = c.screenToWorldPixel(screenPoint) - c.centerPixel();
    return c.withCenterPixel(unit * c.worldSize() - offset);
}

// The delta is in world pixels, so a turned view pans along the screen; the centre moves against
// it so the map follows the pointer.
MapCamera MapCamera::panned(const QPointF& from, const QPointF& to) const {
    const QPointF delta = screenToWorldPixel(to) - screenToWorldPixel(from);
    return withCenterPixel(centerPixel() - delta);
}

MapCamera MapCamera::withCenter(const LatLng& center) const {
    MapCamera c = *this;
    c.m_center = heldCenter(center);
    return c;
}

// Not clamped here: the view applies its zoom limits itself.
MapCamera MapCamera::withZoom(double zoom) const {
    MapCamera c = *this;
    c.m_zoom = std::isfinite(zoom) ? zoom : m_zoom;
    return c;
}

MapCamera MapCamera::withRotation(double rotation) const {
    MapCamera c = *this;
    c.m_rotation = normalizedRotation(rotation);
    return c;
}

MapCamera MapCamera::withSize(const QSizeF& size) const {
    MapCamera c = *this;
    c.m_size = size;
    return c;
}
