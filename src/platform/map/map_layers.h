#pragma once

#include "platform/map/geo_types.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

// What the map view draws. Point lists are implicitly shared QLists: a layer handed over again
// with the same lists is recognised as unchanged without comparing its points, so a caller that
// keeps its lists between updates keeps the view's drawing caches too.

// A line through points, in logical pixels. Round caps and joins unless told otherwise.
struct MapPolyline {
    QList<LatLng> points;
    QColor color = Qt::black;
    double width = 1.0;
    Qt::PenCapStyle cap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;

    friend bool operator==(const MapPolyline&, const MapPolyline&) = default;
};

// A closed ring, filled and bordered. A ring whose longitudes wind once around the globe (a
// footprint over a pole, or a parallel from -180 to 180) is a cap over that pole.
struct MapPolygon {
    QList<LatLng> points;
    QColor fillColor = Qt::transparent;
    QColor borderColor = Qt::transparent;
    double borderWidth = 0.0; // 0: no border

    friend bool operator==(const MapPolygon&, const MapPolygon&) = default;
};

// Paints a marker's content into `box` (logical pixels, the painter's own coordinates). Copies
// share one function; two painters are the same painter only when one is a copy of the other,
// which is how the view tells that a marker still looks the same.
class MarkerPainter {
public:
    using Function = std::function<void(QPainter& painter, const QRectF& box)>;
    MarkerPainter() = default;
    MarkerPainter(Function paint) // NOLINT: implicit, so a lambda can be given directly
        : m_paint(paint ? std::make_shared<const Function>(std::move(paint)) : nullptr) {}

    // A painter that draws only inside its box (a pixel or two of shadow aside), the same
    // whatever its box's position, from a fresh painter's state: the view may keep what it drew
    // as an image and lay that down again, snapped to whole pixels, wherever the marker moves.
    static MarkerPainter reusable(Function paint) {
        MarkerPainter p(std::move(paint));
        p.m_reusable = true;
        return p;
    }

    void operator()(QPainter& painter, const QRectF& box) const {
        if (m_paint)
            (*m_paint)(painter, box);
    }
    explicit operator bool() const { return m_paint != nullptr; }
    bool isReusable() const { return m_reusable && m_paint; }
    // The same for a painter and its copies, and for no other painter while one of them lives.
    const void* identity() const { return m_paint.get(); }
    friend bool operator==(const MarkerPainter& a, const MarkerPainter& b) {
        return a.m_paint == b.m_paint;
    }

private:
    std::shared_ptr<const Function> m_paint;
    bool m_reusable = false;
};

// A box of `size` logical pixels centred on `point`, upright whatever the map's rotation.
// With `onTap` set it is tappable: a click on it calls `onTap` and the map reports no tap.
struct MapMarker {
    LatLng point;
    QSizeF size;
    MarkerPainter painter;
    std::function<void()> onTap;

    // Whether two markers draw the same; what a tap does is not part of the drawing.
    friend bool operator==(const MapMarker& a, const MapMarker& b) {
        return a.point == b.point && a.size == b.size && a.painter == b.painter;
    }
};

// Raster tiles from a URL template. {z}, {x} and {y} are the tile's zoom, column and row, {s} the
// sub-domain at index (x + y) mod count. Tiles are 256 pixels; between the native zooms the
// nearest native zoom is scaled.
struct TileLayerOptions {
    QString urlTemplate;
    QStringList subdomains;
    int minNativeZoom = 0;
    int maxNativeZoom = 19;
    QByteArray userAgent; // sent as the User-Agent header of every tile request
    int fadeInMs = 100;

    friend bool operator==(const TileLayerOptions&, const TileLayerOptions&) = default;
};

// The URL of one tile; `x` is the column inside the world (0 .. 2^z - 1).
QString tileUrl(const TileLayerOptions& options, int z, int x, int y);

struct TileLayer {
    TileLayerOptions options;
    friend bool operator==(const TileLayer&, const TileLayer&) = default;
};
struct PolylineLayer {
    QList<MapPolyline> polylines;
    friend bool operator==(const PolylineLayer&, const PolylineLayer&) = default;
};
struct PolygonLayer {
    QList<MapPolygon> polygons;
    friend bool operator==(const PolygonLayer&, const PolygonLayer&) = default;
};
struct MarkerLayer {
    QList<MapMarker> markers;
    friend bool operator==(const MarkerLayer& a, const MarkerLayer& b) {
        return a.markers == b.markers;
    }
};

// Draws nothing. The view draws each run of vector layers between two tile layers into one
// cached image, which is drawn anew whenever any layer of the run changes; a break ends the run
// there and starts a new image, so that layers which change often (moving markers) do not make
// the view redraw those that seldom change (grid lines) with them.
struct LayerBreak {
    friend bool operator==(const LayerBreak&, const LayerBreak&) = default;
};

// One layer of the view; the view draws its layers in the order given, bottom first.
using MapLayer = std::variant<TileLayer, PolylineLayer, PolygonLayer, MarkerLayer, LayerBreak>;
