#pragma once

#include <QPointer>
#include <QTransform>
#include <QWidget>

// A zoom-and-pan container: one child shown through a transform of a scale and a shift. The
// scale is held to 0.5..4.0; the wheel and a pinch zoom about the point under the cursor (or the
// fingers), a drag moves the child without bounds, and +/-/arrow keys do the same from the
// keyboard. The child keeps its own size (it is not fitted to the view) and is only shown: it
// stays hidden as a widget and is painted through the transform, painting only the part that
// is exposed, so input goes to the view. A caller that captures the child renders it itself, at
// its own size, whatever the transform.
class ZoomPanView : public QWidget {
    Q_OBJECT
public:
    static constexpr double minScale = 0.5;
    static constexpr double maxScale = 4.0;

    explicit ZoomPanView(QWidget* parent = nullptr);

    // Takes the child (the view owns it); its size stays what it is, or its size hint when it
    // was never given one.
    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }

    // The transform from child coordinates to view coordinates. A transform set here keeps its
    // shift; its scale is held to the limits.
    QTransform transform() const;
    void setTransform(const QTransform& transform);
    double scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }

    // Multiplies the scale by `factor` (held to the limits) keeping `viewPoint` over the same
    // point of the child.
    void zoomAbout(const QPointF& viewPoint, double factor);
    void panBy(const QPointF& delta);
    QPointF mapToChild(const QPointF& viewPoint) const;

signals:
    void transformChanged(const QTransform& transform);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void apply(double scale, const QPointF& offset);

    QPointer<QWidget> m_child;
    double m_scale = 1.0;
    QPointF m_offset;
    bool m_dragging = false;
    QPointF m_lastDragPoint;
};
