/*
 * Implements the zoom-and-pan view around a scale and an offset that change only through apply(),
 * which refuses non-finite values, clamps the scale, repaints and signals. Wheel, native zoom,
 * pinch and the +/- keys all go through zoomAbout, which picks the offset that keeps the point
 * under the cursor fixed; drags and arrow keys go through panBy. Painting maps the exposed area
 * back to child coordinates and renders just that part of the hidden child through the transform.
 */
#include "platform/zoom_pan_view.h"

#include <QGestureEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// One wheel notch (120 eighths of a degree) zooms by about 20 %.
constexpr double kWheelBase = 1.0015;
// Each key press zooms by 25 % or pans by 40 view pixels.
constexpr double kKeyZoom = 1.25;
constexpr double kKeyPan = 40.0;

} // namespace

ZoomPanView::ZoomPanView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    setCursor(Qt::OpenHandCursor);
}

void ZoomPanView::setChild(QWidget* child) {
    // Setting the same child again does nothing, so it is not deleted and re-added.
    if (m_child == child)
        return;
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    if (child) {
        child->setParent(this);
        // Shown only through the transform: as a widget it never takes the view's place.
        child->hide();
        // Only a child that was never resized takes a size: its hint, or its minimum size when the
        // hint is invalid, and never less than the minimum.
        if (!child->testAttribute(Qt::WA_Resized)) {
            QSize size = child->sizeHint();
            if (!size.isValid())
                size = child->minimumSize();
            child->resize(size.expandedTo(child->minimumSize()));
        }
    }
    update();
}

QTransform ZoomPanView::transform() const {
    // Maps a child point p to p * scale + offset, with no rotation or shear.
    return QTransform(m_scale, 0, 0, m_scale, m_offset.x(), m_offset.y());
}

void ZoomPanView::setTransform(const QTransform& transform) {
    // Only m11 and the shift are read; m22 and any shear of the given transform are dropped.
    apply(transform.m11(), QPointF(transform.dx(), transform.dy()));
}

void ZoomPanView::apply(double scale, const QPointF& offset) {
    // NaN or infinite inputs are refused and leave the view as it was.
    if (!std::isfinite(scale) || !std::isfinite(offset.x()) || !std::isfinite(offset.y()))
        return;
    scale = std::clamp(scale, minScale, maxScale);
    // No change means no repaint and no transformChanged, so zooming further at a limit stays
    // silent.
    if (scale == m_scale && offset == m_offset)
        return;
    m_scale = scale;
    m_offset = offset;
    update();
    emit transformChanged(transform());
}

void ZoomPanView::zoomAbout(const QPointF& viewPoint, double factor) {
    // The negated test rejects NaN as well as zero and negative factors.
    if (!(factor > 0))
        return;
    const QPointF childPoint = mapToChild(viewPoint);
    const double scale = std::clamp(m_scale * factor, minScale, maxScale);
    // The new offset keeps viewPoint over childPoint. Example: scale 1, offset (0,0), viewPoint
    // (100,100), factor 2: childPoint is (100,100), the new scale 2, the offset (-100,-100), and
    // mapToChild((100,100)) is again (100,100). At scale 4 with factor 2 the scale stays 4 and the
    // offset comes out unchanged.
    apply(scale, viewPoint - scale * childPoint);
}

void ZoomPanView::panBy(const QPointF& delta) {
    // Panning has no bounds, so the child can be moved wholly out of view.
    apply(m_scale, m_offset + delta);
}

QPointF ZoomPanView::mapToChild(const QPointF& viewPoint) const {
    // The inverse of transform(); m_scale cannot be zero because apply holds it to at least
    // minScale.
    return (viewPoint - m_offset) / m_scale;
}

bool ZoomPanView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is the change in magnification, so 0.1 becomes a factor of 1.1.
            zoomAbout(gesture->position(), 1.0 + gesture->value());
            return true;
        }
    }
    if (event->type() == QEvent::Gesture) {
        auto* gestureEvent = static_cast<QGestureEvent*>(event);
        // gesture() answers null when the event carries no pinch; the event then goes on to
        // QWidget.
        if (auto* pinch = static_cast<QPinchGesture*>(gestureEvent->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomAbout(mapFromGlobal(pinch->centerPoint()), pinch->scaleFactor());
            // Accepting the pinch and returning true keeps it from going on to the parent.
            gestureEvent->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}

void ZoomPanView::paintEvent(QPaintEvent* event) {
    if (!m_child)
        return;
    const QRectF childRect(QPointF(0, 0), QSizeF(m_child->size()));
    // The area to repaint is taken back to child coordinates and cut to the child's rect. Example:
    // scale 2, offset (10,10), update rect (0,0,100,100) maps to (-5,-5)-(45,45), which cut to the
    // child is (0,0)-(45,45).
    const QRectF exposed = transform().inverted().mapRect(QRectF(event->rect())) & childRect;
    if (exposed.isEmpty())
        return;
    QPainter painter(this);
    painter.setTransform(transform());
    // render() puts the source region's corner at the target offset.
    const QRect source = exposed.toAlignedRect();
    // With the painter already carrying the transform, child pixel (x, y) lands at its view
    // position, and only the exposed part of the child is drawn.
    m_child->render(&painter, source.topLeft(), QRegion(source), QWidget::DrawChildren);
}

void ZoomPanView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // Vertical wheel movement is used; horizontal movement only when there is no vertical.
    const int steps = delta.y() != 0 ? delta.y() : delta.x();
    if (steps == 0) {
        event->ignore();
        return;
    }
    // A notch of 120 gives 1.0015^120, about 1.197; minus 120 gives about 0.835.
    zoomAbout(event->position(), std::pow(kWheelBase, steps));
    event->accept();
}

void ZoomPanView::mousePressEvent(QMouseEvent* event) {
    // Other buttons are ignored so the parent can handle them.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_lastDragPoint = event->position();
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void ZoomPanView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    // Each move pans only by its own movement since the previous event, not since the press.
    panBy(point - m_lastDragPoint);
    m_lastDragPoint = point;
    event->accept();
}

void ZoomPanView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        setCursor(Qt::OpenHandCursor);
    }
    // The release is accepted whichever button it is.
    event->accept();
}

void ZoomPanView::keyPressEvent(QKeyEvent* event) {
    const QPointF centre = QRectF(rect()).center();
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // Both keys zoom in about the view's centre.
        zoomAbout(centre, kKeyZoom);
        break;
    case Qt::Key_Minus:
        zoomAbout(centre, 1.0 / kKeyZoom);
        break;
    case Qt::Key_Left:
        // The arrows move the child, not the viewport: Left shifts it 40 pixels to the right,
        // showing more of its left side.
        panBy(QPointF(kKeyPan, 0));
        break;
    case Qt::Key_Right:
        panBy(QPointF(-kKeyPan, 0));
        break;
    case Qt::Key_Up:
        panBy(QPointF(0, kKeyPan));
        break;
    case Qt::Key_Down:
        panBy(QPointF(0, -kKeyPan));
        break;
    default:
        // Other keys go to QWidget and are not accepted here.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
