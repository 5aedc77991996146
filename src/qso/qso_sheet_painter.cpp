/*
 * Paints the export sheet of a QSO list: a rounded background, a header box with an icon, title,
 * record count and export date, one card per record at a fixed pitch, and a footer with the app's
 * credit. The constructor fixes the texts, fonts, colours, header rectangle and the top of the
 * first card; every other position is arithmetic on a card's index. paint draws only what meets a
 * given band, so a tall sheet can be painted in strips that join. The cards themselves are drawn
 * by m_cards.
 */
#include "qso/qso_sheet_painter.h"

#include "app/theme/font_constants.h"
#include "app/theme/theme_colors.h"
#include "qso/qso_exports.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kPad = 16;
// The header height is 16 + 44 + 12 + 1 + 12 + 22 + 16 = 123: padding, the title and count lines
// (24 + 20), a gap, the divider, a gap, the export-date row and padding, the same steps
// paintHeader walks.
constexpr qreal kHeaderHeight = kPad + 44 + 12 + 1 + 12 + 22 + kPad;
constexpr qreal kFooterHeight = 44;
constexpr qreal kRadius = 12;
constexpr qreal kSheetRadius = 16;

constexpr QRgb kGradientEnd = 0xFFC4F1ED;
constexpr QRgb kDarkBackground = 0xFF1E2D3C;
constexpr QRgb kDarkBorder = 0xFF3C5A78;

QFont sized(int pixels, QFont::Weight weight, bool italic = false) {
    return FontConstants::paintedFont(pixels, weight, italic);
}

} // namespace

QsoSheetPainter::QsoSheetPainter(QList<QsoRecord> records, const QDateTime& now)
    : m_records(std::move(records)) {
    m_count = QsoExports::countText(int(m_records.size()));
    m_exportDate = QsoExports::sheetExportDate(now);
    m_titleFont = sized(20, QFont::Bold);
    m_textFont = sized(13, QFont::Normal);
    m_boldFont = sized(13, QFont::Bold);
    m_footerFont = sized(12, QFont::Normal, true);
    // The ink and muted colours follow m_cards' dark scheme, so the header and footer match the
    // cards.
    const bool dark = m_cards.darkScheme();
    m_box = ThemeColors::cardBackgroundColor();
    m_ink = dark ? QColor(Qt::white) : QColor::fromRgba(0xFF0A235A);
    m_muted = dark ? QColor::fromRgbF(1, 1, 1, 0.75) : QColor::fromRgba(0xFF1E4696);
    m_header = QRectF(kMargin, kMargin, kWidth - 2 * kMargin, kHeaderHeight);
    m_cardsTop = m_header.bottom() + kCardGap;
}

QSize QsoSheetPainter::size() const {
    // The height runs to the footer's bottom plus the margin, rounded up so no fraction of the
    // footer is cut.
    return QSize(kWidth, int(std::ceil(footerRect().bottom() + kMargin)));
}

QRectF QsoSheetPainter::cardRect(int index) const {
    return QRectF(kMargin, m_cardsTop + index * (QsoCardPainter::kHeight + kCardGap),
                  kWidth - 2 * kMargin, QsoCardPainter::kHeight);
}

QRectF QsoSheetPainter::footerRect() const {
    // The footer starts one pitch after the last card, each card being followed by its gap. With
    // no records it sits at m_cardsTop.
    const qreal top = m_cardsTop + m_records.size() * (QsoCardPainter::kHeight + kCardGap);
    return QRectF(kMargin, top, kWidth - 2 * kMargin, kFooterHeight);
}

void QsoSheetPainter::paint(QPainter& p, const QRectF& band) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintBackground(p, band);
    if (m_header.intersects(band))
        paintHeader(p);
    // Every card has one height: the band's cards are found by arithmetic.
    const qreal step = QsoCardPainter::kHeight + kCardGap;
    // If a pitch were 100 and cards began at 150, a band from 400 to 700 would give first
    // floor(250 / 100) = 2 and last floor(550 / 100) = 5. The max and min keep the range within
    // the records; with none, last is -1 and no card is drawn.
    const int first = std::max(0, int(std::floor((band.top() - m_cardsTop) / step)));
    const int last =
        std::min(int(m_records.size()) - 1, int(std::floor((band.bottom() - m_cardsTop) / step)));
    for (int i = first; i <= last; ++i)
        if (cardRect(i).intersects(band))
            _buildExportQsoCard(p, i);
    if (footerRect().intersects(band))
        paintFooter(p);
    p.restore();
}

void QsoSheetPainter::_buildExportQsoCard(QPainter& p, int index) const {
    m_cards.paint(p, cardRect(index), m_records.at(index), false);
}

void QsoSheetPainter::paintBackground(QPainter& p, const QRectF& band) const {
    const QSizeF whole = size();
    const QRectF sheet(0, 0, whole.width(), whole.height());
    QPainterPath shape;
    // The path is inset by 1 so the 2-pixel border, centred on it, stays inside the image.
    shape.addRoundedRect(sheet.adjusted(1, 1, -1, -1), kSheetRadius, kSheetRadius);
    // A band's edges may fall between device rows: the fill reaches a little beyond.
    p.save();
    p.setClipRect(band.adjusted(0, -1, 0, 1));
    if (m_cards.darkScheme()) {
        p.fillPath(shape, QColor::fromRgba(kDarkBackground));
        p.strokePath(shape, QPen(QColor::fromRgba(kDarkBorder), 2));
    } else {
        // The gradient runs corner to corner across the whole sheet, not the band, so strips
        // painted separately line up.
        QLinearGradient gradient(QPointF(0, 0), QPointF(whole.width(), whole.height()));
        gradient.setColorAt(0, QColor::fromRgba(MaterialColors::blue));
        gradient.setColorAt(1, QColor::fromRgba(kGradientEnd));
        p.fillPath(shape, gradient);
    }
    p.restore();
}

void QsoSheetPainter::paintRadioIcon(QPainter& p, const QPointF& c, qreal s) const {
    // A handheld radio: body, antenna and a speaker grille.
    p.setPen(Qt::NoPen);
    p.setBrush(m_ink);
    p.drawRoundedRect(QRectF(c.x() - s * 0.28, c.y() - s * 0.18, s * 0.56, s * 0.66), 3, 3);
    p.drawRoundedRect(QRectF(c.x() + s * 0.1, c.y() - s * 0.5, s * 0.08, s * 0.34), 1, 1);
    // The grille and button are drawn in the box colour over the body, so they read as cut-outs
    // against the header.
    p.setBrush(m_box);
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(c.x() - s * 0.18, c.y() + s * (0.0 + 0.1 * i), s * 0.36, s * 0.04));
    p.drawEllipse(QPointF(c.x(), c.y() + s * 0.34), s * 0.06, s * 0.06);
}

void QsoSheetPainter::paintSatelliteIcon(QPainter& p, const QPointF& c, qreal s) const {
    p.setPen(Qt::NoPen);
    p.setBrush(m_ink);
    p.drawRoundedRect(QRectF(c.x() - s * 0.15, c.y() - s * 0.2, s * 0.3, s * 0.4), 2, 2);
    p.drawRect(QRectF(c.x() - s * 0.5, c.y() - s * 0.12, s * 0.3, s * 0.24));
    p.drawRect(QRectF(c.x() + s * 0.2, c.y() - s * 0.12, s * 0.3, s * 0.24));
}

void QsoSheetPainter::paintHeader(QPainter& p) const {
    QPainterPath box;
    box.addRoundedRect(m_header, kRadius, kRadius);
    p.fillPath(box, m_box);
    const qreal left = m_header.left() + kPad;
    const qreal width = m_header.width() - 2 * kPad;
    qreal y = m_header.top() + kPad;
    paintRadioIcon(p, QPointF(left + 20, y + 22), 40);
    p.setPen(m_ink);
    p.setFont(m_titleFont);
    p.drawText(QRectF(left + 52, y, width - 52, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("QSO Log"));
    p.setFont(m_textFont);
    p.setPen(m_muted);
    p.drawText(QRectF(left + 52, y + 24, width - 52, 20), Qt::AlignLeft | Qt::AlignVCenter,
               m_count);
    y += 44 + 12;
    // The divider takes the dark border colour in the dark scheme and 15% black otherwise.
    p.fillRect(QRectF(left, y, width, 1), m_cards.darkScheme() ? QColor::fromRgba(kDarkBorder)
                                                               : QColor::fromRgbF(0, 0, 0, 0.15));
    y += 1 + 12;
    const QRectF row(left, y, width, 22);
    p.setFont(m_boldFont);
    p.setPen(m_ink);
    p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Export Date:"));
    p.setFont(m_textFont);
    p.setPen(m_muted);
    p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, m_exportDate);
}

void QsoSheetPainter::paintFooter(QPainter& p) const {
    const QRectF footer = footerRect();
    QPainterPath box;
    box.addRoundedRect(footer, kRadius, kRadius);
    p.fillPath(box, m_box);
    const QString text = QStringLiteral("Generated by Skelvor");
    const qreal textWidth = QFontMetricsF(m_footerFont).horizontalAdvance(text);
    // Centres the icon (16 wide), a 6-pixel gap and the text as one group: the icon's centre sits
    // 8 in and the text starts 22 in.
    const qreal x = footer.center().x() - (16 + 6 + textWidth) / 2;
    paintSatelliteIcon(p, QPointF(x + 8, footer.center().y()), 16);
    p.setFont(m_footerFont);
    p.setPen(m_muted);
    p.drawText(QRectF(x + 22, footer.top(), textWidth + 2, footer.height()),
               Qt::AlignLeft | Qt::AlignVCenter, text);
}
