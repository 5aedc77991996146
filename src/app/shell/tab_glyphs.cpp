/*
 * Draws one white glyph centred in `box`, chosen by tab index, with every length taken as a
 * fraction of the half-width r so the glyph scales with the box. The pen and brush set here stay
 * on the caller's painter after the call, except in the satellite cases, which save and restore
 * around their rotation.
 */
#include "app/shell/tab_glyphs.h"

#include <QPainter>
#include <QPainterPath>

void TabGlyphs::draw(QPainter& p, int index, const QRectF& box) {
    const QPointF c = box.center();
    const qreal r = box.width() / 2;
    // The stroke grows with the glyph but never drops under 1.5 pixels: a 24-pixel box gives r =
    // 12 and a width of 1.92, while a 16-pixel box gives 1.28, which is raised to 1.5.
    QPen pen(Qt::white, qMax(1.5, r * 0.16), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (index) {
    case 0: {
        // Globe: the outline, a meridian ellipse at 0.45 of the width, and the equator line.
        p.drawEllipse(c, r, r);
        p.drawEllipse(c, r * 0.45, r);
        p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        break;
    }
    case 1:
    case 2: {
        // Index 1 fills the three panels white and index 2 draws the same geometry as outlines
        // only.
        const bool filled = index == 1;
        p.save();
        p.translate(c);
        // The satellite lies on the diagonal, so its shapes are given around the origin of this
        // turned frame, and restore() afterwards also drops the white brush.
        p.rotate(-45);
        const QRectF body(-r * 0.28, -r * 0.28, r * 0.56, r * 0.56);
        const QRectF left(-r * 1.05, -r * 0.42, r * 0.6, r * 0.84);
        const QRectF right(r * 0.45, -r * 0.42, r * 0.6, r * 0.84);
        p.drawLine(QPointF(-r * 0.45, 0), QPointF(r * 0.45, 0));
        if (filled) {
            p.setBrush(Qt::white);
            p.drawRect(body);
            p.drawRect(left);
            p.drawRect(right);
        } else {
            p.drawRect(body);
            p.drawRect(left);
            p.drawRect(right);
        }
        p.restore();
        break;
    }
    case 3: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(c.x() - r, c.y() - r * 0.8, 2 * r, r * 1.3), r * 0.3, r * 0.3);
        QPolygonF tail;
        tail << QPointF(c.x() - r * 0.5, c.y() + r * 0.5) << QPointF(c.x() - r * 0.7, c.y() + r)
             << QPointF(c.x() - r * 0.05, c.y() + r * 0.5);
        bubble.addPolygon(tail);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        // simplified() merges the tail into the rounded rectangle, so their overlap fills as one
        // shape instead of leaving a gap under the path's fill rule.
        p.drawPath(bubble.simplified());
        break;
    }
    case 4: {
        // The hole is cut out of the shape, so the circle's colour shows through it (clearing
        // the pixels would punch through to whatever the window's backing store holds).
        QPainterPath gear;
        // Eight teeth at 45-degree steps, each reaching from r out of the centre to 0.5·r, are
        // united into one outline before the body is added.
        for (int i = 0; i < 8; ++i) {
            QTransform turn;
            turn.translate(c.x(), c.y());
            turn.rotate(45.0 * i);
            QPainterPath tooth;
            tooth.addRect(QRectF(-r * 0.16, -r, r * 0.32, r * 0.5));
            gear = gear.united(turn.map(tooth));
        }
        QPainterPath body;
        body.addEllipse(c, r * 0.7, r * 0.7);
        QPainterPath hole;
        hole.addEllipse(c, r * 0.28, r * 0.28);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(gear.united(body).subtracted(hole));
        break;
    }
    default: {
        // Any index outside 0 to 4, negatives included, gets the info glyph: an outlined circle
        // with a filled dot above a bar.
        p.drawEllipse(c, r, r);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(c.x(), c.y() - r * 0.45), r * 0.13, r * 0.13);
        p.drawRoundedRect(QRectF(c.x() - r * 0.11, c.y() - r * 0.15, r * 0.22, r * 0.7), 1, 1);
        break;
    }
    }
}
