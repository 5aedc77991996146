#pragma once

#include "platform/map/map_camera.h"
#include "platform/map/map_layers.h"

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRegion>

#include <memory>
#include <optional>
#include <vector>

// Draws a run of polyline, polygon and marker layers, and keeps the result as an image.
//
// Redrawing every line and fill each frame is far too slow for the loads the map carries (tens
// of translucent rings of thousands of points), so the layers are drawn once into an image that
// is rebuilt only when their data, the zoom, the rotation or the size change; while a gesture
// runs, the old image is moved, scaled and turned into place instead. Points are projected once
// per data change (and kept for point lists that come back unchanged), thinned to the screen's
// resolution and clipped to the image, and every shape is drawn on each copy of the world in
// view. A ring that winds around the globe becomes a cap over its pole.
class VectorLayerRenderer {
public:
    VectorLayerRenderer() = default;

    // Takes the layers to draw (tile layers are skipped). Answers whether anything they draw
    // differs from before; the image is rebuilt only then.
    bool setLayers(const std::vector<MapLayer>& layers);
    bool isEmpty() const { return m_layers.empty(); }

    // Paints onto `painter` (widget coordinates) for `camera`. The image is reused as it is when
    // it was made for this view, and moved into place while `gesture` is true; otherwise it is
    // rebuilt first.
    void paint(QPainter& painter, const MapCamera& camera, qreal dpr, bool gesture);
    // Makes the image current for `camera` outside a gesture, as `paint` would first.
    void prepare(const MapCamera& camera, qreal dpr);
    // Changes whenever the image is drawn again; no two images of any renderer share a value.
    quint64 generation() const { return m_generation; }

    // Draws the layers straight onto `painter`, whose coordinates are the view's, over `area`
    // (which may reach past the view). `targetIsEmpty`: the painter's image is all transparent.
    // Answers whether anything was drawn.
    bool draw(QPainter& painter, const MapCamera& camera, const QRectF& area,
              bool targetIsEmpty = false) const;

    // How far past the view, in logical pixels, the image reaches, so a pan shows drawn content.
    static int marginFor(const QSizeF& viewSize);

    int rebuildCount() const { return m_rebuilds; }

private:
    struct Shape {
        QList<LatLng> source; // keeps the shared point list, and so its identity
        QRectF bounds;        // of `unit()`
        size_t count = 0;     // of `unit()`
        // The points projected, 0..1 per world. Worked out at the first draw that reaches the
        // shape: of fifty footprints of thousands of points each, most may lie out of view.
        const std::vector<QPointF>& unit() const;
        mutable std::vector<LatLng> pending; // drawable and unwrapped, until projected
        mutable std::vector<QPointF> projected;
        int pole = 0;    // +1 a cap over the North Pole, -1 over the South Pole
        int winding = 0; // +1 / -1: the ring runs east / west once around the globe
    };
    using ShapePtr = std::shared_ptr<const Shape>;
    struct Layer {
        MapLayer data;
        std::vector<ShapePtr> shapes; // one per polyline or polygon
    };

    struct Frame; // the view and the scratch buffers of one draw
    void drawPolylines(Frame& f, const PolylineLayer& layer,
                       const std::vector<ShapePtr>& shapes) const;
    void drawPolygons(Frame& f, const PolygonLayer& layer,
                      const std::vector<ShapePtr>& shapes) const;
    void drawMarkers(Frame& f, const MarkerLayer& layer) const;
    void rebuild(const MapCamera& camera, qreal dpr);
    // `draw`, telling through `laid` (when given) the device pixels drawn into, where the target
    // started empty and every drawing had known bounds; nothing where they are not known.
    bool drawReporting(QPainter& painter, const MapCamera& camera, const QRectF& area,
                       bool targetIsEmpty, std::optional<QRegion>* laid) const;

    static ShapePtr makeShape(const QList<LatLng>& points, bool ring);

    // What a reusable marker painter drew, for its box size and pixel ratio; kept while the
    // painter is among the layers.
    struct MarkerImage {
        MarkerPainter painter; // holds the identity the entry is found by
        QSizeF size;
        qreal dpr = 0;
        QImage image;
        bool used = false;
    };
    const QImage& markerImage(const MapMarker& marker, qreal dpr) const;
    // Translucent shapes are painted opaque into this and laid on with the colour's alpha.
    mutable QImage m_scratch;
    mutable QHash<const void*, MarkerImage> m_markerImages;

    std::vector<Layer> m_layers;
    QImage m_image;
    MapCamera m_imageCamera;
    qreal m_imageDpr = 0;
    int m_imageMargin = 0;
    bool m_dirty = true;
    bool m_imageBlank = false;     // nothing of the layers fell into the image
    std::optional<QRegion> m_laid; // where the image holds anything, when known
    int m_rebuilds = 0;
    quint64 m_generation = 0;
};
