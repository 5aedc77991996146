/*
 * Tests ZoomPanView, a widget that shows one child widget through a scale-and-offset transform.
 * Wheel, keyboard and zoomAbout change the scale about a fixed point and hold it between 0.5 and
 * 4. Left-button drags move the offset with no bounds. The child keeps its own size and parent,
 * and painting maps it through the transform while asking it only for the part in view. The Chart
 * child paints a known colour pattern and records each rectangle it is asked to paint.
 */
#include "platform/zoom_pan_view.h"

#include "support/test_main.h"

#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QWheelEvent>

namespace {

// A 400 x 300 chart: red in its top-left 10 x 10, blue elsewhere; it notes what it was asked to
// paint.
class Chart : public QWidget {
public:
    // A fixed size shows that zooming and resizing the view never resize the child.
    Chart() { setFixedSize(400, 300); }
    // The rectangle of each paint event, so tests can check that only the visible part was
    // requested.
    QList<QRect> painted;

protected:
    void paintEvent(QPaintEvent* event) override {
        painted << event->rect();
        QPainter p(this);
        p.fillRect(rect(), Qt::blue);
        p.fillRect(0, 0, 10, 10, Qt::red);
    }
};

// Sends one synthetic vertical wheel event at a view position; a delta of 120 is one notch.
void wheel(QWidget* target, const QPointF& at, int delta) {
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

class tst_ZoomPanView : public QObject {
    Q_OBJECT
private slots:
    void scaleHeldToLimits();
    void zoomKeepsThePointUnderTheCursor_data();
    void zoomKeepsThePointUnderTheCursor();
    void dragHasNoBounds();
    void childKeepsItsOwnSize();
    void paintsTheChildThroughTheTransform();
    void keyboardZoomAndPan();
};

void tst_ZoomPanView::scaleHeldToLimits() {
    ZoomPanView view;
    view.resize(300, 200);
    view.setChild(new Chart);
    QCOMPARE(view.scale(), 1.0);
    QCOMPARE(view.transform(), QTransform());
    for (int i = 0; i < 40; ++i)
        wheel(&view, QPointF(100, 100), 120);
    // Forty notches in would pass the upper limit; the scale stops at 4.
    QCOMPARE(view.scale(), 4.0);
    for (int i = 0; i < 80; ++i)
        wheel(&view, QPointF(100, 100), -120);
    QCOMPARE(view.scale(), 0.5);
    // A transform set directly is held to the limits too: scale 9 becomes 4.
    view.setTransform(QTransform::fromScale(9, 9));
    QCOMPARE(view.scale(), 4.0);
    // A factor of 0.01 lands below the lower limit, so the scale is held at 0.5.
    view.zoomAbout(QPointF(0, 0), 0.01);
    QCOMPARE(view.scale(), 0.5);
    // Nonsense is refused rather than stored.
    view.zoomAbout(QPointF(0, 0), -1);
    view.zoomAbout(QPointF(0, 0), qQNaN());
    QCOMPARE(view.scale(), 0.5);
}

void tst_ZoomPanView::zoomKeepsThePointUnderTheCursor_data() {
    QTest::addColumn<QPointF>("cursor");
    QTest::addColumn<int>("delta");
    QTest::newRow("in") << QPointF(120, 80) << 360;
    QTest::newRow("out") << QPointF(250, 30) << -240;
    // Thirty notches in reach the upper limit, and the point under the cursor must still stay put.
    QTest::newRow("in, into the limit") << QPointF(10, 190) << 120 * 30;
}

void tst_ZoomPanView::zoomKeepsThePointUnderTheCursor() {
    QFETCH(QPointF, cursor);
    QFETCH(int, delta);
    ZoomPanView view;
    view.resize(300, 200);
    view.setChild(new Chart);
    // Panning first gives a nonzero offset, so the fixed-point zoom has to take the offset into
    // account.
    view.panBy(QPointF(-37, 12));
    const QPointF before = view.mapToChild(cursor);
    QSignalSpy changed(&view, &ZoomPanView::transformChanged);
    wheel(&view, cursor, delta);
    QVERIFY(view.scale() != 1.0);
    // The whole wheel event, even at three notches, emits transformChanged once.
    QCOMPARE(changed.count(), 1);
    const QPointF after = view.mapToChild(cursor);
    QVERIFY(qAbs(after.x() - before.x()) < 1e-9);
    QVERIFY(qAbs(after.y() - before.y()) < 1e-9);
    // The transform maps the child's point back onto the cursor.
    const QPointF back = view.transform().map(after);
    QVERIFY(qAbs(back.x() - cursor.x()) < 1e-9 && qAbs(back.y() - cursor.y()) < 1e-9);
}

void tst_ZoomPanView::dragHasNoBounds() {
    ZoomPanView view;
    view.resize(300, 200);
    view.setChild(new Chart);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    for (int i = 1; i <= 10; ++i) {
        // Step i moves the cursor to (200 - 100i, 150 - 50i), so the last step reaches (-800,
        // -350), a drag of (-1000, -500) from the press.
        QMouseEvent move(QEvent::MouseMove, QPointF(200 - 100 * i, 150 - 50 * i),
                         view.mapToGlobal(QPointF(200 - 100 * i, 150 - 50 * i)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
    }
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(-800, -350));
    // Far past every edge of the 400 x 300 child: there is no boundary.
    QCOMPARE(view.offset(), QPointF(-1000, -500));
    QCOMPARE(view.scale(), 1.0);
    // Moving after the release pans no more.
    QMouseEvent move(QEvent::MouseMove, QPointF(0, 0), view.mapToGlobal(QPointF(0, 0)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    QCOMPARE(view.offset(), QPointF(-1000, -500));
}

void tst_ZoomPanView::childKeepsItsOwnSize() {
    ZoomPanView view;
    auto* chart = new Chart;
    view.setChild(chart);
    view.resize(100, 50);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The view is zoomed and then resized, and the child must stay 400 x 300 with the view as its
    // parent.
    view.zoomAbout(QPointF(10, 10), 3);
    view.resize(900, 700);
    QCOMPARE(chart->size(), QSize(400, 300));
    QCOMPARE(chart->parentWidget(), &view);
    // A child never given a size takes its size hint.
    auto* label = new QWidget;
    label->setMinimumSize(123, 45);
    view.setChild(label);
    QCOMPARE(label->size(), QSize(123, 45));
}

void tst_ZoomPanView::paintsTheChildThroughTheTransform() {
    ZoomPanView view;
    auto* chart = new Chart;
    view.setChild(chart);
    view.resize(300, 200);
    // Scale 2 and shift (50, 20) place the child's 10 x 10 red corner at view pixels 50..70 by
    // 20..40.
    view.setTransform(QTransform(2, 0, 0, 2, 50, 20));
    const QImage shot = view.grab().toImage();
    // The child's red corner sits at 50..70 x 20..40; the rest of the child is blue.
    QCOMPARE(shot.pixelColor(55, 25), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(69, 39), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(75, 45), QColor(Qt::blue));
    // (45, 25) lies left of the shifted child, so it must not be red.
    QVERIFY(shot.pixelColor(45, 25) != QColor(Qt::red));
    // Only the part of the child in view was asked for: 200 x 300 of it at scale 2 minus shift.
    QVERIFY(!chart->painted.isEmpty());
    const QRect asked = chart->painted.last();
    // The view is 300 x 200; with shift (50, 20) at scale 2, (300 - 50) / 2 = 125 and (200 - 20) /
    // 2 = 90 child pixels show, plus one for rounding.
    QVERIFY(asked.width() <= 126 && asked.height() <= 91);
    QVERIFY(QRect(0, 0, 400, 300).contains(asked));
    // Panned so that a middle part is in view: it is drawn in its place, not at the corner.
    chart->painted.clear();
    // At scale 1, a shift of (-200, -150) puts child point (200, 150) at the view's corner, so the
    // request starts there and the corner is blue, not red.
    view.setTransform(QTransform(1, 0, 0, 1, -200, -150));
    const QImage panned = view.grab().toImage();
    QCOMPARE(panned.pixelColor(5, 5), QColor(Qt::blue));
    QCOMPARE(chart->painted.last().topLeft(), QPoint(200, 150));
}

void tst_ZoomPanView::keyboardZoomAndPan() {
    ZoomPanView view;
    view.resize(300, 200);
    view.setChild(new Chart);
    const QPointF centre = view.mapToChild(QPointF(150, 100));
    // Plus zooms about the view's centre (150, 100), so the child point under it must not move.
    QTest::keyClick(&view, Qt::Key_Plus);
    QVERIFY(view.scale() > 1.0);
    const QPointF after = view.mapToChild(QPointF(150, 100));
    QVERIFY(qAbs(after.x() - centre.x()) < 1e-9 && qAbs(after.y() - centre.y()) < 1e-9);
    const QPointF offset = view.offset();
    QTest::keyClick(&view, Qt::Key_Right);
    // The right arrow moves the offset by 40 pixels to the left at scale 1.
    QCOMPARE(view.offset(), offset + QPointF(-40, 0));
}

SKELVOR_TEST_MAIN(tst_ZoomPanView)
#include "tst_zoom_pan_view.moc"
