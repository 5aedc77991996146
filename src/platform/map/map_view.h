#pragma once

#include "platform/map/geo_types.h"
#include "platform/map/map_camera.h"
#include "platform/map/map_layers.h"
#include "platform/map/tile_loader.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVariantAnimation;
class VectorLayerRenderer;
class MapView;

// Something that happened to the view's camera. Gestures report a start, moves and an end;
// moves made from code report a single Move and never an end.
struct MapEvent {
    enum class Type { MoveStart, Move, MoveEnd, DoubleTapZoomStart, DoubleTapZoomEnd };
    enum class Source { Code, Drag, ScrollWheel, DoubleTap, Rotate, Pinch, Keyboard };
    Type type = Type::Move;
    Source source = Source::Code;
    MapCamera camera; // the camera after the event
};
Q_DECLARE_METATYPE(MapEvent)

// The handle a page keeps to move the map view it shows. It may be made before the view; until
// a view is attached, moves answer false and the camera is empty.
class MapController : public QObject {
    Q_OBJECT
public:
    explicit MapController(QObject* parent = nullptr);

    bool move(const LatLng& center, double zoom);
    bool moveAndRotate(const LatLng& center, double zoom, double degrees);
    bool rotate(double degrees);
    std::optional<MapCamera> camera() const;
    MapView* view() const { return m_view; }

private:
    friend class MapView;
    QPointer<MapView> m_view;
};

// A slippy map in Web Mercator: layers drawn in the order given (raster tiles, polylines,
// polygons, markers) over a background colour, the world repeated horizontally, with drag,
// wheel, double-click, rotate and pinch gestures, taps and camera events.
class MapView : public QWidget {
    Q_OBJECT
public:
    enum Interaction {
        Drag = 0x01,            // left-drag pans
        ScrollWheelZoom = 0x02, // zooms around the cursor
        DoubleClickZoom = 0x04, // one level in, animated, around the cursor
        Rotate = 0x08,          // right-drag or Ctrl+left-drag turns the map; pinch rotation
        PinchZoom = 0x10,       // touchpad pinch
        KeyboardMoves = 0x20,   // arrows pan, + and - zoom
        AllInteractions = 0x3f,
    };
    Q_DECLARE_FLAGS(Interactions, Interaction)

    // Tiles come from `tiles`, or from the application's loader when none is given.
    explicit MapView(QWidget* parent = nullptr, TileLoader* tiles = nullptr);
    ~MapView() override;

    // The controller then moves this view (and is detached from any view it moved before).
    void setController(MapController* controller);
    MapController* controller() const { return m_controller; }

    // Moves keep the zoom inside the limits; a gesture cannot leave them either.
    void setZoomLimits(double minZoom, double maxZoom);
    double minZoom() const { return m_minZoom; }
    double maxZoom() const { return m_maxZoom; }

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_background; }

    void setInteractions(Interactions interactions) { m_interactions = interactions; }
    Interactions interactions() const { return m_interactions; }

    // The tile services' credit line, kept readable in the lower right corner.
    void setAttribution(const QString& text);
    QString attribution() const { return m_attribution; }

    // The layers, bottom first. Lists handed over again unchanged (the same shared QLists and
    // marker painters) keep the drawn layers as they are.
    void setLayers(std::vector<MapLayer> layers);
    const std::vector<MapLayer>& layers() const { return m_layers; }

    // Moves from code take effect at once: camera() right after them is the new camera. Each
    // answers whether the camera changed. The rotation is in degrees, clockwise on screen.
    bool move(const LatLng& center, double zoom);
    bool moveAndRotate(const LatLng& center, double zoom, double degrees);
    bool rotate(double degrees);
    // Empty until the view has been laid out once.
    std::optional<MapCamera> camera() const;
    bool isReady() const { return m_laidOut; }

    // How often the polyline, polygon and marker layers were drawn anew (for tests and
    // benchmarks: unchanged layers and pans within a gesture draw nothing anew).
    int layerRebuildCount() const;

signals:
    // Once, after the view has been laid out for the first time.
    void ready();
    // A click without a drag that no tappable marker took; not the clicks of a double-click.
    // The point's longitude is brought into -180..180.
    void tapped(const QPointF& screenPoint, const LatLng& point);
    void mapEvent(const MapEvent& event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Gesture { None, Drag, Rotate, Wheel, Pinch, DoubleTap };
    struct Group; // one tile layer, or a run of vector layers drawn into one image

    void setCameraFromGesture(const MapCamera& camera, MapEvent::Source source);
    void beginGesture(Gesture gesture, MapEvent::Source source);
    void endGesture(bool report);
    void emitEvent(MapEvent::Type type, MapEvent::Source source);
    bool pressStillHeld(const QMouseEvent& event) const;
    void cancelPress();
    void startDoubleTapZoom(const QPointF& focus);
    void stopAnimation(bool report);
    double clampZoom(double zoom) const;
    MapEvent::Source sourceOf(Gesture gesture) const;
    std::function<void()> markerTapAt(const QPointF& screenPoint) const;
    void deliverPendingTap();

    size_t leadingTileGroups() const;
    void drawComposite(QPainter& painter, const MapCamera& camera, qreal dpr, size_t tileGroups);
    bool canReuseBase(const QPainter& painter, qreal dpr) const;
    // Answers whether a tile is fading in.
    bool drawBase(const QPainter& painter, const MapCamera& camera, qreal dpr, size_t tileGroups);
    void drawTiles(QPainter& painter, const MapCamera& camera, Group& group,
                   QList<TileRequest>& wanted, bool& fading);
    bool drawPlaceholder(QPainter& painter, const Group& group, int z, int x, int y,
                         const QRectF& target);
    void drawAttribution(QPainter& painter);
    void tileArrived(const QString& url);

    QPointer<TileLoader> m_tiles;
    QPointer<MapController> m_controller;
    std::vector<MapLayer> m_layers;
    std::vector<std::unique_ptr<Group>> m_groups;
    QSet<QString> m_wantedUrls;
    QStringList m_wantedOrder;

    // The background with the tile layers under every other layer, as last drawn: the tiles
    // drawn through a rotation cost more than all the rest of a frame, and most frames (a marker
    // moved, a line changed) leave them as they were.
    QImage m_base;
    MapCamera m_baseCamera;
    qreal m_baseDpr = 0;
    bool m_baseValid = false; // drawn complete (no tile missing or fading) for m_baseCamera
    QList<TileRequest> m_baseWanted;
    quint64 m_baseGeneration = 0; // counts the drawings of m_base
    // The base with every vector image over it, while only vector layers follow the tiles: a
    // poll that changes nothing, or one image, then costs one copy, not one blend per image.
    QImage m_composite;
    std::vector<quint64> m_compositeKey; // the base's and the images' generations it shows
    QImage m_under;                      // the base with the first vector image over it
    std::vector<quint64> m_underKey;

    MapCamera m_camera{LatLng{0, 0}, 3.0, 0.0, QSizeF()};
    bool m_laidOut = false;
    double m_minZoom = 0.0;
    double m_maxZoom = 19.0;
    QColor m_background = QColor(0xE0, 0xE0, 0xE0);
    QString m_attribution;
    Interactions m_interactions = AllInteractions;

    Gesture m_gesture = Gesture::None;
    bool m_pressActive = false;
    bool m_pressMoved = false;
    bool m_pressIsDoubleClick = false;
    bool m_pressRotates = false;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    QPointF m_pressPos;
    QPointF m_lastPos;
    MapCamera m_pressCamera;

    QTimer m_tapTimer;
    QPointF m_pendingTapScreen;
    LatLng m_pendingTapPoint;
    QTimer m_wheelEndTimer;
    QTimer m_pinchEndTimer;
    QTimer m_fadeTimer;
    QVariantAnimation* m_zoomAnimation = nullptr;
    MapCamera m_animationStart;
    QPointF m_animationFocus;
    QElapsedTimer m_clock; // monotonic, for fades
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MapView::Interactions)
