/*
 * Draws a tiled map as a widget and turns mouse, wheel, key and native gestures into camera
 * changes reported through mapEvent. setLayers groups the layers: one Group per tile layer and one
 * per run of vector layers, each run drawn by its own VectorLayerRenderer. With no gesture
 * running, the leading tile groups are drawn once into a base image and, when only vector runs
 * follow, composed with them into cached images keyed by generation counters; during a gesture
 * everything is drawn straight onto the widget. Each paint hands the tile URLs it needs to the
 * TileLoader, whose tileLoaded signal invalidates the base and repaints.
 */
#include "map_view.h"

#include "platform/map/tile_loader.h"
#include "platform/map/vector_layer_renderer.h"
#include "platform/map/web_mercator.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QStyleHints>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A press that moves less than this (logical pixels) is still a click.
constexpr double kDragThreshold = 4.0;
// One notch of 120 wheel angle units changes the zoom by half a level.
constexpr double kWheelZoomPerNotch = 0.5;
// A pause this long ends a run of wheel steps (or a pinch whose end the platform did not say).
constexpr int kWheelEndMs = 250;
// A pinch with no end event is closed after this many milliseconds without a native gesture event.
constexpr int kPinchEndMs = 400;
// Length of the animated one-level zoom after a double-click.
constexpr int kDoubleTapZoomMs = 200;
// Delay between repaints while tiles fade in.
constexpr int kFadeFrameMs = 16;
// Distance one arrow key moves the map, in logical pixels.
constexpr double kKeyPanPixels = 80.0;
// Tiles of coarser or finer zooms tried as a stand-in while a tile loads.
constexpr int kPlaceholderLevels = 5;
// A view that would need more tiles than this at the chosen zoom draws no tiles of that layer.
constexpr int kMaxTilesInView = 1024;

// Remainder that is never negative. Example: floorMod(-1, 4) is 3, so column -1 is the last column
// of the world copy to the west.
int floorMod(int a, int n) {
    const int r = a % n;
    return r < 0 ? r + n : r;
}

} // namespace

// Either one tile layer or one run of vector layers; isTiles tells which members are in use, and
// vectors is null for a tile group.
struct MapView::Group {
    bool isTiles = false;
    TileLayerOptions tiles;
    QSet<QString> missing;         // tiles that had not arrived at the last paint
    QHash<QString, qint64> fadeIn; // tile -> when it arrived
    std::unique_ptr<VectorLayerRenderer> vectors;
};

// ---- MapController ------------------------------------------------------------------------

MapController::MapController(QObject* parent) : QObject(parent) {}

// Each controller call answers false while no view is attached; setController is what attaches
// one.
bool MapController::move(const LatLng& center, double zoom) {
    return m_view && m_view->move(center, zoom);
}

bool MapController::moveAndRotate(const LatLng& center, double zoom, double degrees) {
    return m_view && m_view->moveAndRotate(center, zoom, degrees);
}

bool MapController::rotate(double degrees) {
    return m_view && m_view->rotate(degrees);
}

std::optional<MapCamera> MapController::camera() const {
    return m_view ? m_view->camera() : std::nullopt;
}

// ---- MapView ------------------------------------------------------------------------------

MapView::MapView(QWidget* parent, TileLoader* tiles)
    : QWidget(parent), m_tiles(tiles ? tiles : TileLoader::instance()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Map"));
    setMinimumSize(16, 16);
    m_clock.start();

    m_tapTimer.setSingleShot(true);
    connect(&m_tapTimer, &QTimer::timeout, this, &MapView::deliverPendingTap);
    m_wheelEndTimer.setSingleShot(true);
    connect(&m_wheelEndTimer, &QTimer::timeout, this, [this] {
        if (m_gesture == Gesture::Wheel)
            endGesture(true);
    });
    m_pinchEndTimer.setSingleShot(true);
    connect(&m_pinchEndTimer, &QTimer::timeout, this, [this] {
        if (m_gesture == Gesture::Pinch)
            endGesture(true);
    });
    m_fadeTimer.setSingleShot(true);
    connect(&m_fadeTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    if (m_tiles)
        connect(m_tiles, &TileLoader::tileLoaded, this, &MapView::tileArrived);
}

MapView::~MapView() {
    if (m_tiles)
        m_tiles->removeClient(this);
}

// The previous controller is detached only while it still points at this view, so one already
// given to another view keeps that view.
void MapView::setController(MapController* controller) {
    if (m_controller && m_controller->m_view == this)
        m_controller->m_view = nullptr;
    m_controller = controller;
    if (controller)
        controller->m_view = this;
}

// Limits given in the wrong order are swapped: (18, 3) gives 3..18. A zoom outside the new limits
// is clamped at once, with no event.
void MapView::setZoomLimits(double minZoom, double maxZoom) {
    if (!std::isfinite(minZoom) || !std::isfinite(maxZoom))
        return;
    m_minZoom = std::min(minZoom, maxZoom);
    m_maxZoom = std::max(minZoom, maxZoom);
    const double z = clampZoom(m_camera.zoom());
    if (z != m_camera.zoom()) {
        m_camera = m_camera.withZoom(z);
        update();
    }
}

void MapView::setBackgroundColor(const QColor& color) {
    if (color == m_background)
        return;
    m_background = color;
    // The base image holds the background, so it must be drawn again.
    m_baseValid = false;
    update();
}

void MapView::setAttribution(const QString& text) {
    if (text == m_attribution)
        return;
    m_attribution = text;
    update();
}

double MapView::clampZoom(double zoom) const {
    return std::clamp(zoom, m_minZoom, m_maxZoom);
}

// Example: [tile, polyline, marker, break, marker, tile] gives four groups: tile, {polyline,
// marker}, {marker}, tile. A break with no vector layer after it, or a repeated break, adds
// nothing.
void MapView::setLayers(std::vector<MapLayer> layers) {
    // Runs of vector layers between tile layers and breaks each become one drawn image.
    std::vector<std::vector<MapLayer>> runs;
    std::vector<const TileLayer*> tileOf;
    bool inRun = false;
    for (const MapLayer& layer : layers) {
        if (const auto* t = std::get_if<TileLayer>(&layer)) {
            // A tile layer takes an empty run so runs and tileOf stay index-aligned with the
            // groups built below.
            runs.emplace_back();
            tileOf.push_back(t);
            inRun = false;
        } else if (std::holds_alternative<LayerBreak>(layer)) {
            inRun = false;
        } else {
            if (!inRun) {
                runs.emplace_back();
                tileOf.push_back(nullptr);
                inRun = true;
            }
            runs.back().push_back(layer);
        }
    }
    std::vector<std::unique_ptr<Group>> next;
    // Groups are reused by position when their kind matches, so tile groups keep their missing and
    // fade state and vector groups keep their renderer's caches.
    bool changed = runs.size() != m_groups.size();
    if (changed)
        m_baseValid = false;
    for (size_t i = 0; i < runs.size(); ++i) {
        std::unique_ptr<Group> g;
        if (i < m_groups.size() && m_groups[i]->isTiles == (tileOf[i] != nullptr))
            g = std::move(m_groups[i]);
        else {
            g = std::make_unique<Group>();
            g->isTiles = tileOf[i] != nullptr;
            if (!g->isTiles)
                g->vectors = std::make_unique<VectorLayerRenderer>();
            changed = true;
            m_baseValid = false;
        }
        if (g->isTiles) {
            // New tile options mean other tiles: the missing and fade-in records are dropped with
            // them.
            if (!(g->tiles == tileOf[i]->options)) {
                g->tiles = tileOf[i]->options;
                g->missing.clear();
                g->fadeIn.clear();
                changed = true;
                m_baseValid = false;
            }
        } else if (g->vectors->setLayers(runs[i])) {
            // The renderer answered that its run changed; the base of tiles stays valid.
            changed = true;
        }
        next.push_back(std::move(g));
    }
    m_groups = std::move(next);
    // Kept for markerTapAt, which looks for markers in drawing order.
    m_layers = std::move(layers);
    if (changed)
        update();
}

int MapView::layerRebuildCount() const {
    int n = 0;
    for (const auto& g : m_groups)
        if (g->vectors)
            n += g->vectors->rebuildCount();
    return n;
}

// No camera before the first non-empty resize; until then its size is not the widget's.
std::optional<MapCamera> MapView::camera() const {
    if (!m_laidOut)
        return std::nullopt;
    return m_camera;
}

bool MapView::move(const LatLng& center, double zoom) {
    return moveAndRotate(center, zoom, m_camera.rotation());
}

bool MapView::rotate(double degrees) {
    return moveAndRotate(m_camera.center(), m_camera.zoom(), degrees);
}

// Non-finite input is refused with false, before anything is stopped.
bool MapView::moveAndRotate(const LatLng& center, double zoom, double degrees) {
    if (!std::isfinite(center.latitude) || !std::isfinite(center.longitude) ||
        !std::isfinite(zoom) || !std::isfinite(degrees))
        return false;
    // A move from code wins over an animation or a wheel run in progress; those end silently.
    stopAnimation(false);
    // A wheel run or pinch ends silently here, with no MoveEnd.
    if (m_gesture == Gesture::Wheel || m_gesture == Gesture::Pinch)
        endGesture(false);
    // The camera constructor wraps the centre and the rotation; only the zoom needs the view's
    // limits.
    const MapCamera next(center, clampZoom(zoom), degrees, m_camera.size());
    const bool changed = next != m_camera;
    m_camera = next;
    // The drag restarts from the new view and the pointer's last position, so it does not jump
    // back to where the press began.
    if (m_pressActive) {
        // A drag in progress goes on from the new view.
        m_pressCamera = m_camera;
        m_pressPos = m_lastPos;
    }
    // Answers false for an unchanged view even though an animation or gesture may have been
    // stopped.
    if (!changed)
        return false;
    update();
    // No Move event before layout, as camera() answers nothing yet.
    if (m_laidOut)
        emitEvent(MapEvent::Type::Move, MapEvent::Source::Code);
    return true;
}

void MapView::emitEvent(MapEvent::Type type, MapEvent::Source source) {
    emit mapEvent(MapEvent{type, source, m_camera});
}

MapEvent::Source MapView::sourceOf(Gesture gesture) const {
    switch (gesture) {
    case Gesture::Drag:
        return MapEvent::Source::Drag;
    case Gesture::Rotate:
        return MapEvent::Source::Rotate;
    case Gesture::Wheel:
        return MapEvent::Source::ScrollWheel;
    case Gesture::Pinch:
        return MapEvent::Source::Pinch;
    case Gesture::DoubleTap:
        return MapEvent::Source::DoubleTap;
    case Gesture::None:
        break;
    }
    return MapEvent::Source::Code;
}

// A repeated gesture of the same kind (each wheel notch of one run) sends no second MoveStart; a
// different one first ends the running one with its end event.
void MapView::beginGesture(Gesture gesture, MapEvent::Source source) {
    if (m_gesture == gesture)
        return;
    if (m_gesture != Gesture::None)
        endGesture(true);
    m_gesture = gesture;
    emitEvent(gesture == Gesture::DoubleTap ? MapEvent::Type::DoubleTapZoomStart
                                            : MapEvent::Type::MoveStart,
              source);
}

// Both end timers are stopped, so a timer left from an earlier run cannot end a later gesture;
// `report` false ends it with no event.
void MapView::endGesture(bool report) {
    const Gesture ended = m_gesture;
    if (ended == Gesture::None)
        return;
    m_gesture = Gesture::None;
    m_wheelEndTimer.stop();
    m_pinchEndTimer.stop();
    update(); // the layers are drawn anew for where the gesture left the view
    if (report)
        emitEvent(ended == Gesture::DoubleTap ? MapEvent::Type::DoubleTapZoomEnd
                                              : MapEvent::Type::MoveEnd,
                  sourceOf(ended));
}

// The zoom is clamped and the widget's current size forced in, since the camera passed in may be
// built from a snapshot taken before a resize. An unchanged view sends no Move.
void MapView::setCameraFromGesture(const MapCamera& camera, MapEvent::Source source) {
    MapCamera next = camera.withZoom(clampZoom(camera.zoom())).withSize(m_camera.size());
    if (next == m_camera)
        return;
    m_camera = next;
    update();
    emitEvent(MapEvent::Type::Move, source);
}

// ---- gestures -----------------------------------------------------------------------------

void MapView::mousePressEvent(QMouseEvent* event) {
    // A press ends a double-click zoom, a wheel run or a pinch, each with its end event.
    if (m_zoomAnimation)
        stopAnimation(true);
    if (m_gesture == Gesture::Wheel || m_gesture == Gesture::Pinch)
        endGesture(true);
    if (m_pressActive) {
        // A second button during a drag is ignored and the first press goes on.
        if (pressStillHeld(*event)) { // a second button during a drag
            event->accept();
            return;
        }
        cancelPress(); // the release of the last press never reached the view
    }
    m_pressActive = true;
    m_pressMoved = false;
    m_pressIsDoubleClick = false;
    m_pressButton = event->button();
    m_pressPos = m_lastPos = event->position();
    m_pressCamera = m_camera;
    // Right button, or Control with the left button, turns the map instead of moving it.
    m_pressRotates =
        event->button() == Qt::RightButton ||
        (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier));
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressActive || m_pressIsDoubleClick)
        return;
    m_lastPos = event->position();
    const QPointF delta = m_lastPos - m_pressPos;
    if (!m_pressMoved) {
        // Example: a pointer 3 pixels from the press point is still a click; at 4 pixels it
        // becomes a drag.
        if (std::hypot(delta.x(), delta.y()) < kDragThreshold)
            return;
        m_pressMoved = true; // no click any more, even where the drag moves nothing
        // A press whose gesture is not allowed still counts as moved, so its release is no tap.
        const bool allowed =
            m_pressRotates ? m_interactions.testFlag(Rotate)
                           : (m_pressButton == Qt::LeftButton && m_interactions.testFlag(Drag));
        if (!allowed)
            return;
        setCursor(m_pressRotates ? Qt::SizeAllCursor : Qt::ClosedHandCursor);
        beginGesture(m_pressRotates ? Gesture::Rotate : Gesture::Drag,
                     m_pressRotates ? MapEvent::Source::Rotate : MapEvent::Source::Drag);
        // Any view change made by code between the press and this point is kept.
        m_pressCamera = m_camera; // the gesture starts from the view as it is now
    }
    if (m_gesture == Gesture::Drag) {
        // Panned from the press camera by the whole distance so far rather than step by step, so
        // small steps add no error.
        setCameraFromGesture(m_pressCamera.withSize(m_camera.size()).panned(m_pressPos, m_lastPos),
                             MapEvent::Source::Drag);
    } else if (m_gesture == Gesture::Rotate) {
        // Angle between the press point and the pointer, seen from the view's middle. Example:
        // press at (1, 0) and pointer at (0, 1) from the middle give +90, a clockwise turn of 90
        // degrees.
        const QPointF c(width() / 2.0, height() / 2.0);
        const QPointF a = m_pressPos - c, b = m_lastPos - c;
        const double turned = (std::atan2(b.y(), b.x()) - std::atan2(a.y(), a.x())) * 180.0 / M_PI;
        setCameraFromGesture(m_camera.withRotation(m_pressCamera.rotation() + turned),
                             MapEvent::Source::Rotate);
    }
    event->accept();
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    // The release of another button, or one with no press, is swallowed.
    if (!m_pressActive || event->button() != m_pressButton) {
        event->accept();
        return;
    }
    m_pressActive = false;
    unsetCursor();
    event->accept();
    if (m_pressIsDoubleClick)
        return;
    if (m_pressMoved) {
        if (m_gesture == Gesture::Drag || m_gesture == Gesture::Rotate)
            endGesture(true);
        return;
    }
    // Only a plain left click makes a tap, and only on a laid-out view.
    if (m_pressButton != Qt::LeftButton || m_pressRotates || !m_laidOut)
        return;
    const QPointF pos = event->position();
    // The topmost tappable marker under the click takes it, and the map reports no tap.
    if (const std::function<void()> onTap = markerTapAt(pos)) {
        onTap();
        return;
    }
    LatLng point = m_camera.screenPointToLatLng(pos);
    // A click on a repeated world copy reports its point inside -180..180.
    point.longitude = WebMercator::wrapLongitude(point.longitude);
    m_pendingTapScreen = pos;
    m_pendingTapPoint = point;
    // Delayed by the double-click interval; mouseDoubleClickEvent stops the timer when a second
    // click comes.
    if (m_interactions.testFlag(DoubleClickZoom))
        // It is a tap only once no second click has made it a double-click.
        m_tapTimer.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    else
        deliverPendingTap();
}

void MapView::deliverPendingTap() {
    m_tapTimer.stop();
    emit tapped(m_pendingTapScreen, m_pendingTapPoint);
}

void MapView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double-click that zooms nothing is handled as an ordinary press.
    if (event->button() != Qt::LeftButton || !m_interactions.testFlag(DoubleClickZoom)) {
        mousePressEvent(event);
        return;
    }
    if (m_pressActive) {
        if (pressStillHeld(*event)) {
            event->accept();
            return;
        }
        cancelPress();
    }
    m_tapTimer.stop(); // the first click of the pair is no tap, and this one neither
    if (m_gesture == Gesture::Wheel || m_gesture == Gesture::Pinch)
        endGesture(true);
    m_pressActive = true;
    m_pressMoved = false;
    // Marks the press so that its moves and its release do nothing.
    m_pressIsDoubleClick = true;
    m_pressButton = event->button();
    m_pressPos = m_lastPos = event->position();
    event->accept();
    startDoubleTapZoom(event->position());
}

// Example: left held and right pressed gives true. If the left release was lost, buttons() lacks
// Left and the old press is cancelled instead.
bool MapView::pressStillHeld(const QMouseEvent& event) const {
    // A button cannot go down twice without coming up in between.
    return event.button() != m_pressButton && event.buttons().testFlag(m_pressButton);
}

void MapView::cancelPress() {
    if (!m_pressActive)
        return;
    m_pressActive = false;
    m_pressIsDoubleClick = false;
    unsetCursor();
    // A drag or turn ends with its MoveEnd; a plain press ends without an event.
    if (m_gesture == Gesture::Drag || m_gesture == Gesture::Rotate)
        endGesture(true); // the view stays where the gesture took it
}

void MapView::startDoubleTapZoom(const QPointF& focus) {
    stopAnimation(true);
    const double from = m_camera.zoom();
    // At the top zoom limit nothing starts and no DoubleTap events are sent.
    const double to = clampZoom(from + 1.0);
    if (to == from || !m_laidOut)
        return;
    beginGesture(Gesture::DoubleTap, MapEvent::Source::DoubleTap);
    // Each frame zooms this snapshot around the focus to the animated zoom, so frames do not build
    // on one another.
    m_animationStart = m_camera;
    m_animationFocus = focus;
    m_zoomAnimation = new QVariantAnimation(this);
    m_zoomAnimation->setDuration(kDoubleTapZoomMs);
    m_zoomAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_zoomAnimation->setStartValue(from);
    m_zoomAnimation->setEndValue(to);
    connect(m_zoomAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        setCameraFromGesture(
            m_animationStart.withSize(m_camera.size()).zoomedAround(m_animationFocus, v.toDouble()),
            MapEvent::Source::DoubleTap);
    });
    connect(m_zoomAnimation, &QVariantAnimation::finished, this, [this] {
        // deleteLater because this runs inside the animation's own signal.
        m_zoomAnimation->deleteLater();
        m_zoomAnimation = nullptr;
        if (m_gesture == Gesture::DoubleTap)
            endGesture(true);
    });
    m_zoomAnimation->start();
}

void MapView::stopAnimation(bool report) {
    if (!m_zoomAnimation)
        return;
    QVariantAnimation* a = m_zoomAnimation;
    m_zoomAnimation = nullptr;
    // Disconnected before stop, so none of this view's handlers runs during the stop.
    a->disconnect(this);
    a->stop();
    a->deleteLater();
    if (m_gesture == Gesture::DoubleTap)
        endGesture(report);
}

void MapView::wheelEvent(QWheelEvent* event) {
    // Example: one notch gives +120, so 1 step and +0.5 zoom; a touchpad's +30 gives 0.25 steps
    // and +0.125.
    const double steps = event->angleDelta().y() / 120.0;
    // Ignored events go on to the parent, including wheel turns during a drag.
    if (!m_interactions.testFlag(ScrollWheelZoom) || steps == 0.0 || !m_laidOut ||
        (m_pressActive && m_pressMoved)) {
        event->ignore();
        return;
    }
    if (m_zoomAnimation)
        stopAnimation(true);
    beginGesture(Gesture::Wheel, MapEvent::Source::ScrollWheel);
    const double zoom = clampZoom(m_camera.zoom() + steps * kWheelZoomPerNotch);
    setCameraFromGesture(m_camera.zoomedAround(event->position(), zoom),
                         MapEvent::Source::ScrollWheel);
    // Restarted by each step, so the run ends 250 ms after its last step.
    m_wheelEndTimer.start(kWheelEndMs);
    event->accept();
}

void MapView::keyPressEvent(QKeyEvent* event) {
    if (!m_interactions.testFlag(KeyboardMoves) || !m_laidOut) {
        QWidget::keyPressEvent(event);
        return;
    }
    const QPointF c(width() / 2.0, height() / 2.0);
    MapCamera next = m_camera;
    switch (event->key()) {
    case Qt::Key_Left:
        // Left shows what lies west: what was at the middle moves 80 pixels right.
        next = m_camera.panned(c, c + QPointF(kKeyPanPixels, 0));
        break;
    case Qt::Key_Right:
        next = m_camera.panned(c, c - QPointF(kKeyPanPixels, 0));
        break;
    case Qt::Key_Up:
        next = m_camera.panned(c, c + QPointF(0, kKeyPanPixels));
        break;
    case Qt::Key_Down:
        next = m_camera.panned(c, c - QPointF(0, kKeyPanPixels));
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        next = m_camera.withZoom(clampZoom(m_camera.zoom() + 1));
        break;
    case Qt::Key_Minus:
        next = m_camera.withZoom(clampZoom(m_camera.zoom() - 1));
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Compared after clamping, so a zoom key at a limit sends no events.
    if (next.withZoom(clampZoom(next.zoom())) == m_camera)
        return;
    // A key move sends its own start and end around the Move, without beginGesture, so a running
    // gesture is left as it is.
    emitEvent(MapEvent::Type::MoveStart, MapEvent::Source::Keyboard);
    setCameraFromGesture(next, MapEvent::Source::Keyboard);
    emitEvent(MapEvent::Type::MoveEnd, MapEvent::Source::Keyboard);
}

bool MapView::event(QEvent* event) {
    if (event->type() != QEvent::NativeGesture)
        return QWidget::event(event);
    auto* g = static_cast<QNativeGestureEvent*>(event);
    const bool zoom = m_interactions.testFlag(PinchZoom);
    const bool turn = m_interactions.testFlag(Rotate);
    switch (g->gestureType()) {
    // A begin event only restarts the end timer below; the first change opens the gesture.
    case Qt::BeginNativeGesture:
        break;
    case Qt::EndNativeGesture:
        if (m_gesture == Gesture::Pinch)
            endGesture(true);
        return true;
    case Qt::ZoomNativeGesture:
        // The value is a relative change of scale. Example: 0.25 gives log2(1.25), about 0.32 zoom
        // levels; -1 or less is refused, as it has no logarithm.
        if (zoom && m_laidOut && std::isfinite(g->value()) && g->value() > -1.0) {
            beginGesture(Gesture::Pinch, MapEvent::Source::Pinch);
            const double z = clampZoom(m_camera.zoom() + std::log2(1.0 + g->value()));
            setCameraFromGesture(m_camera.zoomedAround(g->position(), z), MapEvent::Source::Pinch);
        }
        break;
    case Qt::RotateNativeGesture:
        if (turn && m_laidOut && std::isfinite(g->value())) {
            // Native turns and pans also count as Pinch, so one two-finger gesture is one move
            // run.
            beginGesture(Gesture::Pinch, MapEvent::Source::Pinch);
            setCameraFromGesture(m_camera.withRotation(m_camera.rotation() + g->value()),
                                 MapEvent::Source::Pinch);
        }
        break;
    case Qt::PanNativeGesture:
        if (m_interactions.testFlag(Drag) && m_laidOut) {
            beginGesture(Gesture::Pinch, MapEvent::Source::Pinch);
            const QPointF from = g->position();
            setCameraFromGesture(m_camera.panned(from, from + g->delta()), MapEvent::Source::Pinch);
        }
        break;
    default:
        return QWidget::event(event);
    }
    // Each event restarts the timer that ends the pinch if no end event comes.
    if (m_gesture == Gesture::Pinch)
        m_pinchEndTimer.start(kPinchEndMs);
    event->accept();
    return true;
}

// Layers are searched from the top down and markers from the last drawn, so the marker seen on top
// wins.
std::function<void()> MapView::markerTapAt(const QPointF& screenPoint) const {
    const double world = m_camera.worldSize();
    const QPointF under = m_camera.screenToWorldPixel(screenPoint);
    for (auto layer = m_layers.rbegin(); layer != m_layers.rend(); ++layer) {
        const auto* markers = std::get_if<MarkerLayer>(&*layer);
        if (!markers)
            continue;
        for (auto m = markers->markers.crbegin(); m != markers->markers.crend(); ++m) {
            const QSizeF& size = m->size;
            // A marker without a tap handler, with an empty or non-finite size, or with a point
            // that cannot be drawn is skipped.
            if (!m->onTap || !(size.width() > 0 && size.height() > 0) ||
                !std::isfinite(size.width() + size.height()) || !WebMercator::isDrawable(m->point))
                continue;
            const QPointF p = WebMercator::project(m->point) * world;
            // The world copy nearest the click, and one on each side, are tried. Example: world
            // 1024, marker at x 100 and click at x 1130 give k 1, so x 100, 1124 and 2148 are
            // tried.
            const int k = static_cast<int>(std::round((under.x() - p.x()) / world));
            for (int copy = k - 1; copy <= k + 1; ++copy) {
                const QPointF s = m_camera.worldPixelToScreen(p + QPointF(copy * world, 0));
                // An upright box centred on the marker in screen coordinates, whatever the
                // rotation.
                const QRectF box(s - QPointF(m->size.width(), m->size.height()) / 2.0, m->size);
                if (box.contains(screenPoint))
                    return m->onTap;
            }
        }
    }
    return {};
}

// ---- layout and painting ------------------------------------------------------------------

void MapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_camera = m_camera.withSize(QSizeF(size()));
    // The first non-empty size lays the view out; ready is posted so that it comes after this
    // resize has finished.
    if (!m_laidOut && !size().isEmpty()) {
        m_laidOut = true;
        QTimer::singleShot(0, this, &MapView::ready);
    }
}

void MapView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The release of a press made before may go elsewhere now.
    cancelPress();
    // A hidden map wants no tiles; showing it asks again.
    if (m_tiles)
        m_tiles->setWanted(this, {});
    // With the remembered list cleared, the next paint hands its tiles to the loader again even if
    // they are the same.
    m_wantedOrder.clear();
    m_wantedUrls.clear();
    m_baseValid = false; // showing it again must ask for its tiles again
}

void MapView::tileArrived(const QString& url) {
    // Only URLs of this view's last request cause a redraw.
    if (m_wantedUrls.contains(url)) {
        m_baseValid = false; // a tile loaded again may differ from the one drawn
        update();
    }
}

void MapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The widget's current size, in case a resize has not yet reached the camera.
    const MapCamera camera = m_camera.withSize(QSizeF(size()));
    const bool gesture = m_gesture != Gesture::None;
    QList<TileRequest> wanted;
    bool fading = false;
    size_t first = 0;
    const size_t tileGroups = leadingTileGroups();
    // The base is used only when no gesture runs, tile groups lead the layers, and the painter
    // copies its pixels as they are.
    if (!gesture && tileGroups > 0 && canReuseBase(painter, dpr)) {
        // While a gesture runs the camera changes every frame: the tiles are drawn directly.
        if (!m_baseValid || m_baseCamera != camera || m_baseDpr != dpr)
            fading = drawBase(painter, camera, dpr, tileGroups);
        // A reused base asks again for the tiles it asked for when it was drawn.
        wanted = m_baseWanted;
        const bool onlyVectors =
            std::all_of(m_groups.begin() + static_cast<std::ptrdiff_t>(tileGroups), m_groups.end(),
                        [](const auto& g) { return !g->isTiles; });
        // The composite copies the base byte for byte, so it serves only an opaque base with
        // nothing but vector runs above it.
        if (onlyVectors && m_base.format() == QImage::Format_RGB32) {
            drawComposite(painter, camera, dpr, tileGroups);
            first = m_groups.size();
        } else {
            painter.drawImage(QPointF(0, 0), m_base);
            first = tileGroups;
        }
    } else {
        // Drawn directly: all groups are painted onto the background below.
        m_baseValid = false;
        painter.fillRect(rect(), m_background);
    }
    for (size_t i = first; i < m_groups.size(); ++i) {
        Group& group = *m_groups[i];
        if (group.isTiles)
            drawTiles(painter, camera, group, wanted, fading);
        else
            group.vectors->paint(painter, camera, dpr, gesture);
    }
    drawAttribution(painter);

    // Nearest tiles first; the loader hears of the list only when its order changed.
    QStringList order;
    order.reserve(wanted.size());
    for (const TileRequest& t : wanted)
        order.append(t.url);
    if (order != m_wantedOrder && m_tiles) {
        m_wantedOrder = order;
        m_wantedUrls = QSet<QString>(order.begin(), order.end());
        m_tiles->setWanted(this, wanted);
    }
    // Repaints keep coming until every tile has faded in.
    if (fading && !m_fadeTimer.isActive())
        m_fadeTimer.start(kFadeFrameMs);
}

size_t MapView::leadingTileGroups() const {
    size_t n = 0;
    while (n < m_groups.size() && m_groups[n]->isTiles)
        ++n;
    return n;
}

void MapView::drawComposite(QPainter& painter, const MapCamera& camera, qreal dpr,
                            size_t tileGroups) {
    // The key changes whenever the base is redrawn or any run's renderer has a new generation;
    // prepare is called before a generation is read.
    std::vector<quint64> key{m_baseGeneration};
    for (size_t i = tileGroups; i < m_groups.size(); ++i) {
        m_groups[i]->vectors->prepare(camera, dpr);
        key.push_back(m_groups[i]->vectors->generation());
    }
    // Same size and format as the base, so the rows line up byte for byte.
    auto startFrom = [this, dpr](QImage& image, const QImage& from) {
        if (image.size() != from.size() || image.format() != from.format())
            image = QImage(from.size(), from.format());
        image.setDevicePixelRatio(dpr);
        // Rows match because size and format are those of the source, so one copy includes the
        // padding.
        std::memcpy(image.bits(), from.constBits(), size_t(from.sizeInBytes()));
    };
    auto lay = [&](QImage& image, size_t from, size_t to) {
        QPainter p(&image);
        p.setRenderHints(painter.renderHints());
        for (size_t i = from; i < to; ++i)
            m_groups[i]->vectors->paint(p, camera, dpr, false);
    };
    if (key != m_compositeKey || m_composite.size() != m_base.size() ||
        m_composite.format() != m_base.format()) {
        const QImage* start = &m_base;
        size_t from = tileGroups;
        // Example: base plus three runs: m_under holds base and run one, the composite adds runs
        // two and three; when only run three changes, m_under is reused.
        if (m_groups.size() - tileGroups >= 2) {
            // The first run of vector layers changes seldom (lines, circles, the track) and the
            // runs above it with every poll: the tiles are kept with that run under them.
            const std::vector<quint64> underKey(key.begin(), key.begin() + 2);
            if (underKey != m_underKey || m_under.size() != m_base.size() ||
                m_under.format() != m_base.format()) {
                startFrom(m_under, m_base);
                lay(m_under, from, from + 1);
                m_underKey = underKey;
            }
            start = &m_under;
            ++from;
        }
        startFrom(m_composite, *start);
        lay(m_composite, from, m_groups.size());
        m_compositeKey = std::move(key);
    }
    painter.drawImage(QPointF(0, 0), m_composite);
}

bool MapView::canReuseBase(const QPainter& painter, qreal dpr) const {
    // Only where whole device pixels are copied as they are, so the frame is the one drawing
    // the tiles onto the painter would give.
    const QTransform t = painter.deviceTransform();
    // The base was drawn in device pixels; it is reused only where the painter scales by exactly
    // dpr, offsets by whole pixels, is fully opaque and blends by SourceOver.
    return painter.device() && t.type() <= QTransform::TxScale && t.m11() == dpr &&
           t.m22() == dpr && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy()) &&
           painter.opacity() == 1.0 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

bool MapView::drawBase(const QPainter& painter, const MapCamera& camera, qreal dpr,
                       size_t tileGroups) {
    // Rounded up to whole device pixels. Example: 301 logical pixels at 1.5 give 452.
    const QSize px(static_cast<int>(std::ceil(width() * dpr)),
                   static_cast<int>(std::ceil(height() * dpr)));
    // Over an opaque background the result is opaque, and an opaque image is copied, not blended.
    const QImage::Format format =
        m_background.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    if (m_base.size() != px || m_base.format() != format)
        m_base = QImage(px, format);
    m_base.setDevicePixelRatio(dpr);
    // A non-opaque background is painted over transparency, so its alpha shows through.
    m_base.fill(format == QImage::Format_RGB32 ? m_background : QColor(Qt::transparent));
    QPainter p(&m_base);
    p.setRenderHints(painter.renderHints());
    if (format != QImage::Format_RGB32)
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), m_background);
    m_baseWanted.clear();
    bool fading = false;
    bool complete = true;
    for (size_t i = 0; i < tileGroups; ++i) {
        drawTiles(p, camera, *m_groups[i], m_baseWanted, fading);
        complete = complete && m_groups[i]->missing.isEmpty();
    }
    // Until every tile is in and has faded in, each frame draws them again.
    m_baseValid = complete && !fading;
    // A new generation makes drawComposite's key differ, so the images built on the base are drawn
    // again.
    ++m_baseGeneration;
    m_baseCamera = camera;
    m_baseDpr = dpr;
    return fading;
}

void MapView::drawTiles(QPainter& painter, const MapCamera& camera, Group& group,
                        QList<TileRequest>& wanted, bool& fading) {
    const TileLayerOptions& o = group.tiles;
    if (o.urlTemplate.isEmpty() || !m_tiles)
        return;
    // Zooms held to 0..30 so that 1 << z fits an int.
    const int lo = std::clamp(o.minNativeZoom, 0, 30);
    const int hi = std::clamp(o.maxNativeZoom, lo, 30);
    // The nearest native zoom, scaled to the camera's. Example: zoom 4.4 with limits 0..19 gives z
    // 4 and tiles of 256 × 2^0.4, about 338 pixels.
    const int z = std::clamp(static_cast<int>(std::lround(camera.zoom())), lo, hi);
    const double span = WebMercator::kTileSize * std::exp2(camera.zoom() - z);
    const int n = 1 << z;
    const QRectF visible = camera.visibleWorldRect();
    // Columns are not clamped: those outside 0..n-1 are repeated world copies. Rows are held
    // inside the world.
    const int x0 = static_cast<int>(std::floor(visible.left() / span));
    const int x1 = static_cast<int>(std::ceil(visible.right() / span)) - 1;
    const int y0 = std::max(0, static_cast<int>(std::floor(visible.top() / span)));
    const int y1 = std::min(n - 1, static_cast<int>(std::ceil(visible.bottom() / span)) - 1);
    if (x1 < x0 || y1 < y0 || qint64(x1 - x0 + 1) * (y1 - y0 + 1) > kMaxTilesInView)
        return;

    struct Cell {
        int x, y, wrapped;
        double distance;
        QString url;
    };
    std::vector<Cell> cells;
    const QPointF c = camera.centerPixel();
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Squared distance of the tile's centre from the view's centre, used to sort nearest
            // first.
            const double dx = (x + 0.5) * span - c.x(), dy = (y + 0.5) * span - c.y();
            // The column inside the world, which names the tile to load.
            const int wrapped = floorMod(x, n);
            cells.push_back({x, y, wrapped, dx * dx + dy * dy, tileUrl(o, z, wrapped, y)});
        }
    std::sort(cells.begin(), cells.end(),
              [](const Cell& a, const Cell& b) { return a.distance < b.distance; });

    painter.save();
    // Aligned only when unturned and at a native zoom, where one tile is exactly one tile size on
    // screen.
    const bool aligned = camera.rotation() == 0.0 && span == WebMercator::kTileSize;
    if (aligned) {
        // Whole device pixels, so tiles are copied as they are and meet without seams.
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QPointF origin =
            QPointF(camera.size().width() / 2.0, camera.size().height() / 2.0) - c;
        // The origin rounded to whole device pixels, so neighbouring tiles meet without a gap.
        painter.translate(std::round(origin.x() * dpr) / dpr, std::round(origin.y() * dpr) / dpr);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, dpr != 1.0);
    } else {
        painter.setTransform(camera.worldToScreen(), true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    }
    const qint64 now = m_clock.elapsed();
    QSet<QString> missing;
    QSet<QString> seen;
    for (const Cell& cell : cells) {
        // At low zooms several world copies show the same tile; it is requested once.
        if (!seen.contains(cell.url)) {
            seen.insert(cell.url);
            wanted.append(TileRequest{cell.url, o.userAgent});
        }
        const QRectF target(cell.x * span, cell.y * span, span, span);
        const QImage image = m_tiles->tile(cell.url);
        if (image.isNull()) {
            missing.insert(cell.url);
            // The cell is drawn from a cached coarser or finer tile, if any, and recorded as
            // missing.
            drawPlaceholder(painter, group, z, cell.wrapped, cell.y, target);
            continue;
        }
        // A tile that was missing at the last paint and is here now begins fading in at this
        // frame's time.
        if (group.missing.contains(cell.url) && o.fadeInMs > 0)
            group.fadeIn.insert(cell.url, now);
        double opacity = 1.0;
        auto fade = group.fadeIn.find(cell.url);
        if (fade != group.fadeIn.end()) {
            // Example: fadeInMs 100 and the tile arrived 40 ms ago: opacity 0.4, with the
            // placeholder drawn under it.
            opacity = double(now - fade.value()) / o.fadeInMs;
            if (opacity >= 1.0) {
                group.fadeIn.erase(fade);
                opacity = 1.0;
            } else {
                fading = true;
                drawPlaceholder(painter, group, z, cell.wrapped, cell.y, target);
            }
        }
        painter.setOpacity(opacity);
        if (aligned)
            painter.drawImage(target.topLeft(), image);
        else
            painter.drawImage(target, image);
        painter.setOpacity(1.0);
    }
    // The missing set now describes this paint; fades of tiles no longer in view are dropped.
    group.missing = std::move(missing);
    for (auto it = group.fadeIn.begin(); it != group.fadeIn.end();)
        it = seen.contains(it.key()) ? std::next(it) : group.fadeIn.erase(it);
    painter.restore();
}

bool MapView::drawPlaceholder(QPainter& painter, const Group& group, int z, int x, int y,
                              const QRectF& target) {
    const TileLayerOptions& o = group.tiles;
    // A coarser tile, scaled up...
    for (int d = 1; d <= kPlaceholderLevels && z - d >= std::max(0, o.minNativeZoom); ++d) {
        // Example: z 5, x 13, y 7 at d 1 uses tile (6, 3) of zoom 4 and its bottom-right quarter,
        // as 13 & 1 and 7 & 1 are both 1.
        const QImage parent = m_tiles->tile(tileUrl(o, z - d, x >> d, y >> d));
        if (parent.isNull())
            continue;
        // The part of the parent tile, taken as a tile-size image, covering this cell: half the
        // side at d 1, a quarter at d 2.
        const double part = WebMercator::kTileSize / (1 << d);
        const QRectF source((x & ((1 << d) - 1)) * part, (y & ((1 << d) - 1)) * part, part, part);
        painter.drawImage(target, parent, source);
        return true;
    }
    // ...or the four finer ones, scaled down (after zooming out).
    if (z + 1 > o.maxNativeZoom)
        return false;
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i picks the column, bit 1 the row: 0 top-left, 1 top-right, 2 bottom-left, 3
        // bottom-right.
        const int cx = 2 * x + (i & 1), cy = 2 * y + (i >> 1);
        const QImage child = m_tiles->tile(tileUrl(o, z + 1, cx, cy));
        if (child.isNull())
            continue;
        const QSizeF half = target.size() / 2.0;
        painter.drawImage(
            QRectF(target.topLeft() + QPointF((i & 1) * half.width(), (i >> 1) * half.height()),
                   half),
            child);
        any = true;
    }
    return any;
}

void MapView::drawAttribution(QPainter& painter) {
    if (m_attribution.isEmpty())
        return;
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QFontMetricsF fm(font);
    const double pad = 3.0;
    // Elided at the start, so the end of the text stays visible on a narrow view.
    const QString text = fm.elidedText(m_attribution, Qt::ElideLeft, width() - 4 * pad);
    const QSizeF box(fm.horizontalAdvance(text) + 2 * pad, fm.height() + pad);
    // Bottom-right corner, on a white background at about 80% opacity.
    const QRectF r(width() - box.width(), height() - box.height(), box.width(), box.height());
    painter.fillRect(r, QColor(255, 255, 255, 200));
    painter.setPen(QColor(0x33, 0x33, 0x33));
    painter.drawText(r, Qt::AlignCenter, text);
    painter.restore();
}
