/*
 * A spinning arc: a 16 ms timer, running only between show and hide, steps the angle by 6 degrees
 * and requests a repaint, and paintEvent draws a 270-degree round-capped arc starting at that
 * angle.
 */
#include "busy_indicator.h"

#include <QPainter>

BusyIndicator::BusyIndicator(int diameter, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_color(0xFF2196F3) {
    setFixedSize(diameter, diameter);
    setAccessibleName("Loading");
    setAccessibleDescription("Progress indicator");
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // At 6 degrees per 16 ms tick, a full turn takes 60 ticks, about 0.96 s; the modulo keeps
        // the angle within 0..359.
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void BusyIndicator::setColor(const QColor& color) {
    m_color = color;
    update();
}

QSize BusyIndicator::sizeHint() const {
    return {m_diameter, m_diameter};
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is a ninth of the diameter, but at least 2 px: the default 36 gives 4 px, and the
    // rectangle is inset by half of it so the pen stays inside the widget.
    const qreal stroke = qMax(2.0, m_diameter / 9.0);
    const QRectF r = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QPen pen(m_color, stroke, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // Qt angles are in 1/16 degree, counter-clockwise; turn clockwise like the usual spinner.
    p.drawArc(r, -m_angle * 16, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent*) {
    m_timer.start();
}

void BusyIndicator::hideEvent(QHideEvent*) {
    m_timer.stop();
}
