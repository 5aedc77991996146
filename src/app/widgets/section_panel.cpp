/*
 * Paints a rounded panel whose fill, border and header colours come from callables read at each
 * paint. setHeaderBar stores the header's height and colour and repaints; the panel's children are
 * laid out by its users.
 */
#include "app/widgets/section_panel.h"

#include <QPainter>
#include <QPainterPath>

SectionPanel::SectionPanel(Colour fill, Colour border, qreal radius, QWidget* parent)
    : QWidget(parent), m_fill(std::move(fill)), m_border(std::move(border)), m_radius(radius) {}

void SectionPanel::setHeaderBar(int height, Colour colour) {
    m_headerHeight = height;
    m_header = std::move(colour);
    update();
}

void SectionPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel border on pixel centres, so it is drawn sharp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath whole;
    whole.addRoundedRect(box, m_radius, m_radius);
    // m_fill must hold a callable: calling an empty std::function throws std::bad_function_call.
    p.fillPath(whole, m_fill());
    if (m_headerHeight > 0 && m_header) {
        QPainterPath header;
        header.addRect(QRectF(box.left(), box.top(), box.width(), m_headerHeight));
        // Intersecting with the rounded outline makes the header's top corners follow the panel's
        // radius.
        p.fillPath(whole.intersected(header), m_header());
    }
    if (m_border) {
        p.setPen(QPen(m_border(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(whole);
    }
}
