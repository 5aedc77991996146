/*
 * Draws small line icons in a frame centred on the box and scaled by its shorter side, so each
 * glyph stays square and centred in any box. `paint` strokes or fills one glyph per switch case
 * and restores the painter afterwards. `icon` renders `paint` into transparent pixmaps at the
 * requested device pixel ratio, one in the given colour and one in grey for the disabled state. It
 * keeps the result in `IconCache` under a key built from glyph, colour, size and ratio.
 */
#include "qso/qso_glyphs.h"

#include "app/theme/icon_cache.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace QsoGlyphs {

void paint(QPainter& p, Glyph glyph, const QRectF& box, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    // For a 24 × 24 box, s = 24, so at(0.42, 0) lies 10.08 px right of the centre. The glyphs use
    // about ±0.46 of s.
    auto at = [&](double x, double y) { return QPointF(c.x() + x * s, c.y() + y * s); };
    // The pen width is 10 % of s, but never under 1.5: a 24 px box gives 2.4.
    QPen pen(colour, std::max(1.5, s * 0.1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Clear: {
        // A backspace key: the arrow-shaped outline with a cross inside.
        QPainterPath key;
        key.moveTo(at(-0.45, 0));
        key.lineTo(at(-0.2, -0.3));
        key.lineTo(at(0.42, -0.3));
        key.lineTo(at(0.42, 0.3));
        key.lineTo(at(-0.2, 0.3));
        key.closeSubpath();
        p.drawPath(key);
        p.drawLine(at(-0.02, -0.12), at(0.22, 0.12));
        p.drawLine(at(0.22, -0.12), at(-0.02, 0.12));
        break;
    }
    case Glyph::Clock:
        p.drawEllipse(c, 0.4 * s, 0.4 * s);
        p.drawLine(c, at(0, -0.24));
        p.drawLine(c, at(0.17, 0.1));
        break;
    case Glyph::Preset: {
        // A magic wand with a spark: fills the fields for you.
        p.drawLine(at(-0.38, 0.38), at(0.12, -0.12));
        p.drawLine(at(0.28, -0.42), at(0.28, -0.22));
        p.drawLine(at(0.18, -0.32), at(0.38, -0.32));
        p.drawLine(at(0.36, 0.02), at(0.36, 0.16));
        p.drawLine(at(0.29, 0.09), at(0.43, 0.09));
        break;
    }
    case Glyph::Previous:
    case Glyph::Next: {
        // d mirrors the chevron. With d = 1 the tip is at x = −0.14, pointing left for Previous;
        // −1 flips it for Next.
        const double d = glyph == Glyph::Previous ? 1 : -1;
        QPainterPath chevron;
        chevron.moveTo(at(0.12 * d, -0.3));
        chevron.lineTo(at(-0.14 * d, 0));
        chevron.lineTo(at(0.12 * d, 0.3));
        // Chevrons get a thicker pen (at least 2, else 12 % of s) than the other glyphs.
        pen.setWidthF(std::max(2.0, s * 0.12));
        p.setPen(pen);
        p.drawPath(chevron);
        break;
    }
    case Glyph::Share: {
        // Three joined nodes.
        const QPointF a = at(0.26, -0.3), b = at(-0.26, 0), d = at(0.26, 0.3);
        p.drawLine(a, b);
        p.drawLine(b, d);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        for (const QPointF& node : {a, b, d})
            p.drawEllipse(node, 0.12 * s, 0.12 * s);
        break;
    }
    case Glyph::Satellite: {
        // The satellite is drawn in a frame moved to the centre and turned −45°, so its parts are
        // axis-aligned here. The restore at the end undoes the transform.
        p.translate(c);
        p.rotate(-45);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(-0.1 * s, -0.14 * s, 0.2 * s, 0.28 * s), 0.03 * s, 0.03 * s);
        p.drawRect(QRectF(-0.46 * s, -0.1 * s, 0.3 * s, 0.2 * s));
        p.drawRect(QRectF(0.16 * s, -0.1 * s, 0.3 * s, 0.2 * s));
        p.setPen(QPen(colour, std::max(1.0, s * 0.06), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(-0.16 * s, 0), QPointF(0.16 * s, 0));
        p.drawLine(QPointF(0, 0.14 * s), QPointF(0, 0.26 * s));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree, and a negative span runs clockwise.
        // Starting at 0, this draws the lower half of the ellipse.
        p.drawArc(QRectF(-0.12 * s, 0.22 * s, 0.24 * s, 0.16 * s), 0, -180 * 16);
        break;
    }
    }
    p.restore();
}

QIcon icon(Glyph glyph, const QColor& colour, int size, qreal dpr) {
    // Every input that changes the pixels is in the key, so icons of different colour, size or
    // ratio never share an entry.
    const QString key = QStringLiteral("qso-glyph/%1/%2/%3/%4")
                            .arg(int(glyph))
                            .arg(colour.rgba())
                            .arg(size)
                            .arg(dpr);
    return IconCache::icon(key, [=] {
        auto draw = [&](const QColor& in) {
            // The pixmap is sized in device pixels but painted in logical units: size 24 at ratio
            // 2 gives 48 × 48 pixels, drawn in a 24 × 24 box.
            QPixmap pm(QSize(size, size) * dpr);
            pm.setDevicePixelRatio(dpr);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            paint(p, glyph, QRectF(0, 0, size, size), in);
            // The painter is ended before the pixmap is returned, while the pixmap is still its
            // device.
            p.end();
            return pm;
        };
        QIcon made(draw(colour));
        // A button that cannot be pressed is drawn in plain grey, not a faded copy of its colour.
        made.addPixmap(draw(QColor(0xFF9E9E9E)), QIcon::Disabled);
        return made;
    });
}

} // namespace QsoGlyphs
