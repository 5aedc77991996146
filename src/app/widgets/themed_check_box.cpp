/*
 * Paints a check-box's indicator, label and focus ring itself from ThemeColors, instead of the
 * style's drawing. paintEvent lays out an 18-pixel indicator and the label after it.
 * paintIndicator draws the ticked or empty box, and paintLabel draws the text in m_textColor,
 * which a subclass may replace. sizeHint sizes the row for those same measures.
 */
#include "app/widgets/themed_check_box.h"

#include "app/theme/theme_colors.h"

#include <QPainter>

ThemedCheckBox::ThemedCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), m_textColor(ThemeColors::textColor()) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
}

void ThemedCheckBox::setTextColor(const QColor& color) {
    m_textColor = color;
    update();
}

QSize ThemedCheckBox::sizeHint() const {
    const QFontMetrics fm(font());
    // Width is the indicator, the gap, the text and 6 spare pixels. Height is at least 26: with a
    // 17-pixel font line, max(26, 25) gives 26.
    return QSize(kIndicator + kGap + fm.horizontalAdvance(text()) + 6,
                 qMax(kIndicator + 8, fm.height() + 8));
}

QSize ThemedCheckBox::minimumSizeHint() const {
    return sizeHint();
}

void ThemedCheckBox::paintIndicator(QPainter& p, const QRect& box) {
    const QRectF r = QRectF(box).adjusted(1, 1, -1, -1);
    const bool on = isChecked();
    // A disabled box uses a fixed side colour instead of the scheme's.
    const QColor side = isEnabled() ? ThemeColors::checkboxSideColor() : QColor(0xFF9E9E9E);
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? ThemeColors::accentColor() : side);
        p.drawRoundedRect(r, 3, 3);
        // The tick's colour follows isDarkMode at paint time.
        QPen tick(isDarkMode ? QColor(0xFF0A192F) : QColor(Qt::white), 2.2, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin);
        p.setPen(tick);
        QPolygonF path;
        // The tick's three points are fractions of the box, so it scales with kIndicator.
        path << QPointF(r.left() + r.width() * 0.22, r.top() + r.height() * 0.52)
             << QPointF(r.left() + r.width() * 0.42, r.top() + r.height() * 0.72)
             << QPointF(r.left() + r.width() * 0.78, r.top() + r.height() * 0.3);
        p.drawPolyline(path);
    } else {
        p.setPen(QPen(side, 2));
        p.setBrush(Qt::NoBrush);
        // The extra half-pixel inset keeps the 2-pixel outline inside the box.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
}

void ThemedCheckBox::paintLabel(QPainter& p, const QRect& box) {
    p.setPen(m_textColor);
    p.setFont(font());
    p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

void ThemedCheckBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The indicator starts 2 pixels from the left and is centred vertically.
    const QRect ind(2, (height() - kIndicator) / 2, kIndicator, kIndicator);
    paintIndicator(p, ind);
    // QRect::right() is left + width - 1, so with x = 2 the label starts at 19 + 8 = 27.
    const QRect label(ind.right() + kGap, 0, width() - ind.right() - kGap, height());
    paintLabel(p, label);
    if (hasFocus()) {
        p.setPen(QPen(ThemeColors::accentColor(), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // The dotted ring goes around the whole row, which is also the area that takes the click.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}
