#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

// What every painted export sheet needs to paint any horizontal band of itself alike.
namespace SheetBand {

// A box's border is drawn across its edge and reaches a pixel beyond it: a box that ends just
// above the band (or starts just below) still paints a little into it.
inline QRectF reach(const QRectF& band) {
    return band.adjusted(0, -2, 0, 2);
}

// The sheet's ground under a band: a plain dark fill, or one gradient over the whole sheet,
// whichever band is painted. A band's edges may fall between device rows, so the fill reaches a
// little beyond them and those rows are not blended with what lies under the band.
inline void paintGround(QPainter& p, const QRectF& band, const QSizeF& sheet, bool dark,
                        QRgb darkFill, QRgb lightStart, QRgb lightEnd) {
    const QRectF area = band.adjusted(0, -1, 0, 1);
    if (dark) {
        p.fillRect(area, QColor::fromRgba(darkFill));
        return;
    }
    QLinearGradient gradient(QPointF(0, 0), QPointF(sheet.width(), sheet.height()));
    gradient.setColorAt(0, QColor::fromRgba(lightStart));
    gradient.setColorAt(1, QColor::fromRgba(lightEnd));
    p.fillRect(area, gradient);
}

} // namespace SheetBand
