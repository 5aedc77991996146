#include "grid_locator/panel_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

// The smallest rectangle holding every pixel that is not fully transparent.
QRect paintedRect(const QImage& image) {
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x])) {
                first = x;
                break;
            }
        if (first < 0)
            continue;
        for (int x = image.width() - 1; x >= first; --x)
            if (qAlpha(line[x])) {
                last = x;
                break;
            }
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

PanelLabel::PanelLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // A style sheet's background is part of the picture: the label paints it itself, rather than
    // having it painted anew before every paint.
    setAttribute(Qt::WA_NoSystemBackground);
}

void PanelLabel::setOpacity(qreal opacity) {
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void PanelLabel::changeEvent(QEvent* event) {
    // A style sheet (its own or an ancestor's) can change anything the label draws.
    if (event->type() == QEvent::StyleChange)
        ++m_styleGeneration;
    QLabel::changeEvent(event);
}

bool PanelLabel::keepsPicture() const {
    const bool plain = textFormat() == Qt::PlainText ||
                       (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
    const Qt::TextInteractionFlags selectable =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    return plain && !(textInteractionFlags() & selectable) && !buddy() && pixmap().isNull() &&
           picture().isNull() && !movie();
}

PanelLabel::Key PanelLabel::currentKey(qreal ratio) const {
    Key k;
    k.text = text();
    k.size = size();
    k.font = font();
    k.palette = palette();
    k.group = k.palette.currentColorGroup();
    k.style = style();
    k.styleGeneration = m_styleGeneration;
    QStyleOption option;
    option.initFrom(this);
    k.state = int(option.state);
    k.alignment = int(alignment());
    k.wordWrap = wordWrap();
    k.margin = margin();
    k.indent = indent();
    k.frameStyle = frameStyle();
    k.lineWidth = lineWidth();
    k.midLineWidth = midLineWidth();
    k.contentsMargins = contentsMargins();
    k.direction = layoutDirection();
    k.ratio = ratio;
    return k;
}

void PanelLabel::paintBackground(QPainter* painter) {
    if (autoFillBackground())
        painter->fillRect(rect(), palette().brush(backgroundRole()));
    if (testAttribute(Qt::WA_StyledBackground)) {
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, painter, this);
    }
}

// What QLabel draws for plain text: the frame, then the text in the contents rectangle less the
// margin and the indent, aligned for the text's own direction.
void PanelLabel::paintText(QPainter* painter) {
    drawFrame(painter);
    const QString shown = text();
    if (shown.isEmpty())
        return;
    const Qt::LayoutDirection direction = shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(alignment()) | Qt::TextExpandTabs | (wordWrap() ? Qt::TextWordWrap : 0);
    const int align = int(QStyle::visualAlignment(direction, Qt::Alignment(QFlag(flags))));
    QRect area = contentsRect();
    const int m = margin();
    area.adjust(m, m, -m, -m);
    int in = indent();
    if (in < 0 && frameWidth())
        in = fontMetrics().horizontalAdvance(u'x') / 2 - m;
    if (in > 0) {
        if (align & Qt::AlignLeft)
            area.setLeft(area.left() + in);
        if (align & Qt::AlignRight)
            area.setRight(area.right() - in);
        if (align & Qt::AlignTop)
            area.setTop(area.top() + in);
        if (align & Qt::AlignBottom)
            area.setBottom(area.bottom() - in);
    }
    QStyleOption option;
    option.initFrom(this);
    const int textFlags = align | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight
                                                                : Qt::TextForceRightToLeft);
    style()->drawItemText(painter, area, textFlags, option.palette, isEnabled(), shown,
                          foregroundRole());
}

bool PanelLabel::render(qreal ratio) {
    ++m_renderings;
    QImage image(QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    m_picture = QImage();
    if (image.isNull())
        return false;
    // The widget's resolution, so that a font given in points comes out at the same size.
    image.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // Set up as a painter on the widget itself starts.
        QPainter painter(&image);
        painter.setPen(QPen(palette().brush(foregroundRole()), 1));
        painter.setBackground(palette().brush(backgroundRole()));
        painter.setFont(font());
        painter.setLayoutDirection(layoutDirection());
        paintBackground(&painter);
        paintText(&painter);
    }
    // Only the painted part is kept: most rows are as wide as the panel and hold a short text.
    const QRect painted = paintedRect(image);
    if (painted.isEmpty())
        return true;
    m_picture = image.copy(painted);
    m_picture.setDevicePixelRatio(ratio);
    m_pictureAt = QPointF(painted.topLeft()) / ratio;
    return true;
}

void PanelLabel::paintEvent(QPaintEvent* event) {
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    const QTransform& transform = painter.deviceTransform();
    const bool scaleOnly = transform.type() <= QTransform::TxScale && transform.m11() > 0 &&
                           qFuzzyCompare(transform.m11(), transform.m22());
    // Turned or sheared, a label is drawn directly, as sharp as the painter can, unless it is to
    // fade as one picture.
    if (keepsPicture() && (scaleOnly || m_opacity < 1)) {
        const qreal ratio =
            scaleOnly ? transform.m11() : std::sqrt(std::abs(transform.determinant()));
        Key key = currentKey(ratio);
        if (!m_hasPicture || !(key == m_key)) {
            m_hasPicture = render(ratio);
            m_key = std::move(key);
        }
        if (m_hasPicture) {
            if (m_picture.isNull())
                return; // nothing to draw
            if (m_opacity < 1)
                painter.setOpacity(painter.opacity() * m_opacity);
            if (!scaleOnly)
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(m_pictureAt, m_picture);
            return;
        }
    }
    paintBackground(&painter);
    painter.end();
    QLabel::paintEvent(event);
}
