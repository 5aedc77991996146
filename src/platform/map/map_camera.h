#pragma once

#include "platform/map/geo_types.h"

#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

// What the map view shows: a centre, a real-valued zoom, a rotation (degrees the map is turned
// clockwise on screen) and the size of the view in logical pixels. A value type: the view hands
// out copies, and the conversions below answer for exactly that view.
class MapCamera {
public:
    MapCamera() = default;
    // The centre's latitude is held inside the square world, its longitude in -180..180.
    MapCamera(const LatLng& center, double zoom, double rotation, const QSizeF& size);

    LatLng center() const { return m_center; }
    double zoom() const { return m_zoom; }
    double rotation() const { return m_rotation; }
    QSizeF size() const { return m_size; }

    // Side of the world in pixels at this zoom, and the centre in those world pixels.
    double worldSize() const;
    QPointF centerPixel() const;

    // Widget coordinates <-> points. Points are taken as given (a longitude of 190 lands one
    // world to the east of 170 W); screen points east of the date line come back past 180.
    QPointF latLngToScreenPoint(const LatLng& point) const;
    LatLng screenPointToLatLng(const QPointF& screenPoint) const;
    QPointF worldPixelToScreen(const QPointF& worldPixel) const;
    QPointF screenToWorldPixel(const QPointF& screenPoint) const;
    // World pixels to widget coordinates (rotation included).
    QTransform worldToScreen() const;

    // The latitude/longitude box around the whole (rotated) view. Always finite: latitudes are
    // held at the world's edges, longitudes run on past +-180 where the view shows another copy
    // of the world, so west < east.
    LatLngBounds visibleBounds() const;
    // The box around the (rotated) view in world pixels, grown by `margin` screen pixels.
    QRectF visibleWorldRect(double margin = 0.0) const;

    // The same view at another zoom, turned so that the point under `screenPoint` stays there.
    MapCamera zoomedAround(const QPointF& screenPoint, double zoom) const;
    // The view moved so that what was under `from` is under `to`.
    MapCamera panned(const QPointF& from, const QPointF& to) const;
    MapCamera withCenter(const LatLng& center) const;
    MapCamera withZoom(double zoom) const;
    MapCamera withRotation(double rotation) const;
    MapCamera withSize(const QSizeF& size) const;

    friend bool operator==(const MapCamera& a, const MapCamera& b) {
        return a.m_center == b.m_center && a.m_zoom == b.m_zoom && a.m_rotation == b.m_rotation &&
               a.m_size == b.m_size;
    }
    friend bool operator!=(const MapCamera& a, const MapCamera& b) { return !(a == b); }

private:
    MapCamera withCenterPixel(const QPointF& worldPixel) const;

    LatLng m_center;
    double m_zoom = 0.0;
    double m_rotation = 0.0;
    QSizeF m_size;
};

Q_DECLARE_METATYPE(MapCamera)
