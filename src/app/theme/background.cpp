/*
 * A widget that paints the scheme's diagonal gradient and holds at most one child in a zero-margin
 * layout filling it. Colours are chosen at each paint from isDarkMode.
 */
#include "app/theme/background.h"

#include "app/theme/theme_colors.h"

#include <QPainter>
#include <QVBoxLayout>

Background::Background(QWidget* child, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setChild(child);
}

void Background::setChild(QWidget* child) {
    if (m_child == child)
        return;
    // removeWidget takes the old child out of the layout but leaves it parented to this widget; it
    // is neither deleted nor hidden here.
    if (m_child)
        layout()->removeWidget(m_child);
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

QLinearGradient Background::gradient(const QRectF& rect) {
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    if (isDarkMode) {
        g.setColorAt(0, QColor::fromRgba(0xFF0A192F));
        g.setColorAt(1, QColor::fromRgba(0xFF142332));
    } else {
        g.setColorAt(0, QColor::fromRgba(MaterialColors::blue));
        g.setColorAt(1, QColor::fromRgba(0xFFC4F1ED));
    }
    return g;
}

void Background::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The gradient spans the whole window, so pages nested at an offset continue it seamlessly.
    const QWidget* w = window();
    // Example: a page at (0,60) in a 400×800 window gets the rectangle from (0,−60) to (400,740),
    // so its top row takes the colours the window gradient has at y = 60.
    const QRectF whole(mapFrom(w, QPoint(0, 0)), QSizeF(w->size()));
    p.fillRect(rect(), gradient(whole));
}
