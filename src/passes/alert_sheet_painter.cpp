/*
 * Lays out and paints the exported sheet of scheduled alerts. The constructor does all the layout
 * work. It builds one Card per alert, with its texts from AlertListRules, measures the chips to
 * choose one or two chip rows, takes each card's height from its longest detail column or the
 * compass, and stacks header, cards and footer to fix the sheet height. paint() is then called
 * once per band in sheet coordinates. It paints the ground and only the parts that reach into the
 * band, which relies on the card rectangles being ordered from the top. Painting reads only stored
 * layout, fonts and colours, so any band can be painted again.
 */
#include "passes/alert_sheet_painter.h"

#include "app/catalogue/satellite_defaults.h"
#include "app/theme/font_constants.h"
#include "app/theme/theme_colors.h"
#include "passes/alert_list_rules.h"
#include "passes/compass_painters.h"
#include "passes/sheet_band.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Vertical rows and paddings in sheet pixels; the constructor's height sums and the paint methods
// must use the same values.
constexpr qreal kHeaderPad = 16;
constexpr qreal kFooterPad = 12;
constexpr qreal kCardPad = 12;
constexpr qreal kIcon = 32;
constexpr qreal kTitleRow = 26;
constexpr qreal kCountRow = 20;
constexpr qreal kDateRow = 22;
constexpr qreal kChipRow = 26;
constexpr qreal kChipGap = 6;
constexpr qreal kChipPad = 9;
constexpr qreal kDetailsPad = 10;
constexpr qreal kLabelRow = 18;
constexpr qreal kLine = 17;
constexpr qreal kCompassMargin = 4;
constexpr qreal kBar = 5;
constexpr qreal kFooterRow = 20;

// Dark ground, the light gradient's two ends, the light card gradient's start, the dark border and
// the green chip colours.
constexpr QRgb kDarkBackground = 0xFF1E2D3C;
constexpr QRgb kLightStart = 0xFF1976D2;
constexpr QRgb kLightEnd = 0xFFC4F1ED;
constexpr QRgb kCardLightStart = 0xFF2196F3;
constexpr QRgb kDarkBorder = 0xFF3C5A78;
constexpr QRgb kChipGreen = 0xFFC8E6C9;
constexpr QRgb kChipGreenText = 0xFF388E3C;

// A font sized in pixels through FontConstants, so sheet text does not depend on the screen's
// point scaling.
QFont sized(qreal pixels, QFont::Weight weight = QFont::Normal, bool italic = false) {
    return FontConstants::paintedFont(pixels, weight, italic);
}

// A fixed English (United States) locale keeps the month abbreviation the same whatever the system
// language is; the time is shown in local time.
QString sheetDate(const QDateTime& now) {
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(now.toLocalTime(), QStringLiteral("MMM dd, yyyy HH:mm"));
}

} // namespace

// As with activeCountText, 0 and 1 take the singular.
QString AlertSheetPainter::activeAlertText(int count) {
    return QString::number(count) + QStringLiteral(" Active Alert") +
           (count >= 2 ? QStringLiteral("s") : QString());
}

// The alerts are read in list order: each card's number is its index plus 1, and its conflict
// level compares it only with the entry just before it.
AlertSheetPainter::AlertSheetPainter(QList<ScheduledNotification> alerts, const QDateTime& now)
    : m_dark(isDarkMode) {
    m_count = activeAlertText(int(alerts.size()));
    m_exportDate = sheetDate(now);

    m_titleFont = sized(20, QFont::Bold);
    m_countFont = sized(14);
    m_textFont = sized(13);
    m_boldFont = sized(13, QFont::Bold);
    m_chipFont = sized(12, QFont::Bold);
    m_footerFont = sized(11, QFont::Normal, true);
    m_panelColor = ThemeColors::cardBackgroundColor();
    m_titleColor = m_dark ? QColor(Qt::white) : QColor::fromRgba(0xFF0D47A1);
    m_textColor = m_dark ? QColor::fromRgbF(1, 1, 1, 0.85) : QColor::fromRgba(0xFF1E3A5F);

    // Sheet width minus both margins: 600 - 48 = 552.
    const qreal inner = kWidth - 2 * kMargin;
    qreal y = kMargin;
    // Follows paintHeader's steps: pad, icon/text block, 12 gap, 1 px rule, 8 gap, date row, pad.
    // That is 16 + 46 + 12 + 1 + 8 + 22 + 16 = 121, and the two must change together.
    const qreal header =
        kHeaderPad + std::max(kIcon, kTitleRow + kCountRow) + 12 + 1 + 8 + kDateRow + kHeaderPad;
    m_header = QRectF(kMargin, y, inner, header);
    y += header + 16;

    // The width the chips can use beside the conflict bar and the card pads: 552 - 5 - 24 = 523.
    const qreal chipSpace = inner - kBar - 2 * kCardPad;
    for (qsizetype i = 0; i < alerts.size(); ++i) {
        const ScheduledNotification& alert = alerts.at(i);
        const ScheduledNotification* previous = i > 0 ? &alerts.at(i - 1) : nullptr;
        Card card;
        card.level = AlertListRules::_detectConflict(previous, alert);
        card.quality = AlertListRules::quality(alert.maxElevation);
        card.leftChips << QStringLiteral("#") + QString::number(i + 1) << alert.satelliteName
                       << QStringLiteral("Max: ") + AlertListRules::degrees(alert.maxElevation)
                       << card.quality;
        // AOS and LOS are shown in UTC, but the countdown below compares the alert's own AOS with
        // `now`.
        const QDateTime aosUtc = AlertListRules::utc(alert.aosTime);
        const QDateTime losUtc =
            AlertListRules::utc(AlertListRules::_calculateLosTime(alert.aosTime, alert.duration));
        card.rightChips << AlertListRules::_formatDate(aosUtc)
                        << AlertListRules::_getTimeUntilPass(alert.aosTime, now)
                        << QStringLiteral("UTC Time");
        // Two rows are used when both chip groups, plus two gaps between them, do not fit on one
        // line.
        card.twoChipRows =
            chipsWidth(card.leftChips) + kChipGap * 2 + chipsWidth(card.rightChips) > chipSpace;
        card.aosAzimuth = alert.aosAzimuth;
        card.losAzimuth = alert.losAzimuth;
        auto azimuth = [](double az) {
            return AlertListRules::degrees(az) + QLatin1Char(' ') +
                   AlertListRules::_azimuthToDirection(az);
        };
        // Each azimuth line reads, for example, "90.0° E".
        card.aosLines << AlertListRules::_formatTime(aosUtc) << azimuth(alert.aosAzimuth);
        card.losLines << AlertListRules::_formatTime(losUtc) << azimuth(alert.losAzimuth);
        card.durationLines << alert.duration;
        // Only a satellite with stored defaults gets the TX, RX, mode and tone lines. Without them
        // the columns hold 2, 2 and 1 lines.
        if (const auto preset = SatelliteDefaultsData::getDefaults(alert.satelliteName)) {
            card.aosLines << QStringLiteral("TX: ") + preset->txFreq;
            card.losLines << QStringLiteral("RX: ") + preset->rxFreq;
            card.durationLines << QStringLiteral("Mode: ") + preset->mode
                               << QStringLiteral("Tone: ") + preset->tone;
        }
        const qsizetype lines =
            std::max({card.aosLines.size(), card.losLines.size(), card.durationLines.size()});
        // Example without defaults: 2 lines give 34, less than the 30 + 8 needed by the compass,
        // so details = 10 + 18 + 38 + 10 = 76. With defaults, 3 lines give 51, so 89.
        const qreal details = kDetailsPad + kLabelRow +
                              std::max<qreal>(lines * kLine, kCompassSize + 2 * kCompassMargin) +
                              kDetailsPad;
        const qreal chips = card.twoChipRows ? 2 * kChipRow + kChipGap : kChipRow;
        // The 10 matches the gap paintCard leaves below the chips. Example with one chip row and
        // no defaults: 12 + 26 + 10 + 76 + 12 = 136.
        const qreal height = kCardPad + chips + 10 + details + kCardPad;
        // m_cardRects and m_cards are appended together, so index i in one matches index i in the
        // other, and the rectangles grow downwards in order.
        m_cardRects << QRectF(kMargin, y, inner, height);
        m_cards << card;
        y += height + kCardGap;
    }
    // An 8 px gap before the footer, which is 12 + 20 + 12 = 44 high; the bottom margin closes the
    // sheet.
    y += 8;
    m_footer = QRectF(kMargin, y, inner, kFooterPad + kFooterRow + kFooterPad);
    m_height = m_footer.bottom() + kMargin;
}

qreal AlertSheetPainter::chipWidth(const QString& text) const {
    // Measured with the chip font that paintChip draws in, plus the padding on both sides.
    return QFontMetricsF(m_chipFont).horizontalAdvance(text) + 2 * kChipPad;
}

qreal AlertSheetPainter::chipsWidth(const QStringList& chips) const {
    qreal w = 0;
    for (const QString& chip : chips)
        w += chipWidth(chip);
    // Gaps fall only between chips; the max keeps an empty list at width 0 instead of one negative
    // gap.
    return w + std::max<qsizetype>(0, chips.size() - 1) * kChipGap;
}

void AlertSheetPainter::paint(QPainter& p, const QRectF& band) const {
    // Save and restore leave the caller's painter as it was given, render hints included.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintBackground(p, band);
    // Each part is tested against this reach rather than against the band itself.
    const QRectF reach = SheetBand::reach(band);
    if (m_header.intersects(reach))
        paintHeader(p);
    // Cards are in order: start at the first that reaches into the band.
    auto first = std::lower_bound(m_cardRects.cbegin(), m_cardRects.cend(), reach.top(),
                                  [](const QRectF& r, qreal top) { return r.bottom() < top; });
    // Stops at the first card that starts at or below the reach's bottom, so a band paints only
    // the few cards it touches.
    for (auto it = first; it != m_cardRects.cend() && it->top() < reach.bottom(); ++it)
        paintCard(p, *it, m_cards.at(it - m_cardRects.cbegin()));
    if (m_footer.intersects(reach))
        paintFooter(p);
    p.restore();
}

void AlertSheetPainter::paintBackground(QPainter& p, const QRectF& band) const {
    SheetBand::paintGround(p, band, QSizeF(kWidth, m_height), m_dark, kDarkBackground, kLightStart,
                           kLightEnd);
}

// Every coordinate is a fraction of the box width around its centre, so the bell scales with the
// box it gets.
void AlertSheetPainter::paintBell(QPainter& p, const QRectF& box) const {
    const QColor ink = m_dark ? QColor::fromRgba(0xFFFFB74D) : QColor::fromRgba(0xFFF57C00);
    const qreal w = box.width();
    const QPointF c = box.center();
    QPainterPath bell;
    bell.moveTo(c.x() - w * 0.32, c.y() + w * 0.22);
    bell.cubicTo(c.x() - w * 0.28, c.y() - w * 0.05, c.x() - w * 0.30, c.y() - w * 0.36, c.x(),
                 c.y() - w * 0.36);
    bell.cubicTo(c.x() + w * 0.30, c.y() - w * 0.36, c.x() + w * 0.28, c.y() - w * 0.05,
                 c.x() + w * 0.32, c.y() + w * 0.22);
    bell.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(bell);
    p.drawRoundedRect(QRectF(c.x() - w * 0.40, c.y() + w * 0.18, w * 0.80, w * 0.10), 2, 2);
    p.drawEllipse(QPointF(c.x(), c.y() + w * 0.36), w * 0.08, w * 0.08);
    p.drawEllipse(QPointF(c.x(), c.y() - w * 0.40), w * 0.05, w * 0.05);
    // The "active" waves beside it, as round-capped arcs (the banded capture needs round caps).
    QPen wave(ink, w * 0.06, Qt::SolidLine, Qt::RoundCap);
    p.setPen(wave);
    p.setBrush(Qt::NoBrush);
    const QRectF ring(c.x() - w * 0.5, c.y() - w * 0.45, w, w * 0.8);
    // Angles are in sixteenths of a degree: arcs from 30° to 70° and from 110° to 150°, on the
    // right and the left of the bell's top.
    p.drawArc(ring, 30 * 16, 40 * 16);
    p.drawArc(ring, 110 * 16, 40 * 16);
}

void AlertSheetPainter::paintSatellite(QPainter& p, const QPointF& c, qreal s) const {
    const QColor ink = m_dark ? QColor(Qt::white) : QColor::fromRgba(0xFF1976D2);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(c.x() - s * 0.15, c.y() - s * 0.2, s * 0.3, s * 0.4), 2, 2);
    // lighter() with a factor under 100 darkens, so the panels are darker than the body in the
    // dark scheme and lighter in the light one.
    p.setBrush(ink.lighter(m_dark ? 80 : 140));
    p.drawRect(QRectF(c.x() - s * 0.5, c.y() - s * 0.12, s * 0.3, s * 0.24));
    p.drawRect(QRectF(c.x() + s * 0.2, c.y() - s * 0.12, s * 0.3, s * 0.24));
}

void AlertSheetPainter::paintHeader(QPainter& p) const {
    QPainterPath box;
    box.addRoundedRect(m_header, 12, 12);
    p.fillPath(box, m_panelColor);
    if (m_dark)
        p.strokePath(box, QPen(QColor::fromRgba(kDarkBorder), 2));

    const qreal left = m_header.left() + kHeaderPad;
    const qreal width = m_header.width() - 2 * kHeaderPad;
    qreal y = m_header.top() + kHeaderPad;
    const qreal block = std::max(kIcon, kTitleRow + kCountRow);
    // The bell is centred in the block: (46 - 32) / 2 = 7 px down.
    paintBell(p, QRectF(left, y + (block - kIcon) / 2, kIcon, kIcon));
    const qreal textLeft = left + kIcon + 12;
    const qreal textTop = y + (block - kTitleRow - kCountRow) / 2;
    p.setFont(m_titleFont);
    p.setPen(m_titleColor);
    p.drawText(QRectF(textLeft, textTop, width - kIcon - 12, kTitleRow),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Scheduled Notifications"));
    p.setFont(m_countFont);
    p.setPen(m_textColor);
    p.drawText(QRectF(textLeft, textTop + kTitleRow, width - kIcon - 12, kCountRow),
               Qt::AlignLeft | Qt::AlignVCenter, m_count);
    y += block + 12;
    // The rule is drawn only in the dark scheme, but its 1 px is always advanced, to keep the
    // constructor's header height.
    if (m_dark)
        p.fillRect(QRectF(left, y, width, 1), QColor::fromRgba(kDarkBorder));
    y += 1 + 8;
    const QRectF row(left, y, width, kDateRow);
    p.setFont(m_textFont);
    p.setPen(m_textColor);
    p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Export Date:"));
    p.setFont(m_boldFont);
    p.setPen(m_titleColor);
    p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, m_exportDate);
}

void AlertSheetPainter::paintChip(QPainter& p, const QRectF& box, const QString& text,
                                  const QColor& ground, const QColor& ink) const {
    QPainterPath chip;
    chip.addRoundedRect(box, 8, 8);
    p.fillPath(chip, ground);
    p.setFont(m_chipFont);
    p.setPen(ink);
    // The text is elided to the chip's inner width, so a chip narrowed by paintCard ends in an
    // ellipsis instead of overflowing.
    p.drawText(
        box.adjusted(kChipPad, 0, -kChipPad, 0), Qt::AlignCenter,
        QFontMetricsF(m_chipFont).elidedText(text, Qt::ElideRight, box.width() - 2 * kChipPad));
}

void AlertSheetPainter::paintCard(QPainter& p, const QRectF& box, const Card& card) const {
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    if (m_dark) {
        p.fillPath(shape, ThemeColors::cardBackgroundColor());
    } else {
        QLinearGradient ground(box.topLeft(), box.bottomRight());
        ground.setColorAt(0, QColor::fromRgba(kCardLightStart));
        ground.setColorAt(1, QColor::fromRgba(kLightEnd));
        p.fillPath(shape, ground);
    }
    if (m_dark)
        p.strokePath(shape, QPen(QColor::fromRgba(kDarkBorder), 2));
    // The conflict bar along the left edge, inside the rounded shape.
    QColor bar = AlertListRules::conflictColor(card.level);
    // The bar is drawn at 60% opacity over the card.
    bar.setAlphaF(0.6);
    p.save();
    // The clip makes the bar follow the card's rounded corners.
    p.setClipPath(shape);
    p.fillRect(QRectF(box.left(), box.top(), kBar, box.height()), bar);
    p.restore();

    const qreal left = box.left() + kBar + kCardPad;
    const qreal right = box.right() - kCardPad;
    qreal top = box.top() + kCardPad;

    // Right chips first, at the right end of the first row (or of their own row).
    const qreal rightTop = card.twoChipRows ? top + kChipRow + kChipGap : top;
    qreal x = right;
    // Walking backwards from the right edge keeps the chips in list order when read from left to
    // right.
    for (qsizetype i = card.rightChips.size() - 1; i >= 0; --i) {
        const QString& text = card.rightChips.at(i);
        const qreal w = chipWidth(text);
        x -= w;
        paintChip(p, QRectF(x, rightTop, w, kChipRow), text, QColor::fromRgba(kChipGreen),
                  QColor::fromRgba(kChipGreenText));
        x -= kChipGap;
    }
    // On a shared row the left chips must stop one gap before the leftmost right chip.
    const qreal leftEnd = card.twoChipRows ? right : x;
    qreal cx = left;
    for (int i = 0; i < card.leftChips.size(); ++i) {
        const QString& text = card.leftChips.at(i);
        // Each chip is cut to the space that remains. Once too little is left for any text, the
        // loop ends and the remaining left chips, the quality chip included, are not drawn.
        const qreal w = std::min(chipWidth(text), std::max<qreal>(0, leftEnd - cx));
        if (w <= 2 * kChipPad)
            break;
        QColor ground, ink;
        // Colouring goes by position: the last chip is the quality chip, index 1 is the satellite
        // name, and the number and "Max" chips use the neutral colours.
        if (i == card.leftChips.size() - 1) {
            ground = AlertListRules::qualityBackground(card.quality);
            ink = AlertListRules::qualityText(card.quality);
        } else if (i == 1) {
            ground = m_dark ? ThemeColors::panelHeaderColor() : QColor::fromRgba(0xFF1976D2);
            ink = Qt::white;
        } else {
            ground = m_dark ? ThemeColors::inputBackgroundColor() : QColor::fromRgba(0xFFBBDEFB);
            ink = m_dark ? QColor(Qt::white) : QColor::fromRgba(0xFF0D47A1);
        }
        paintChip(p, QRectF(cx, top, w, kChipRow), text, ground, ink);
        cx += w + kChipGap;
    }
    // The same advance as in the constructor's height, so the details box fills what the layout
    // reserved.
    top += (card.twoChipRows ? 2 * kChipRow + kChipGap : kChipRow) + 10;

    // The details box with its four columns.
    const QRectF details(left, top, right - left, box.bottom() - kCardPad - top);
    QPainterPath detailsShape;
    detailsShape.addRoundedRect(details, 8, 8);
    if (m_dark) {
        p.fillPath(detailsShape, ThemeColors::inputBackgroundColor());
        p.strokePath(detailsShape, QPen(QColor::fromRgba(kDarkBorder), 1));
    } else {
        QLinearGradient ground(details.topLeft(), details.bottomRight());
        ground.setColorAt(0, QColor::fromRgba(0xFFE3F2FD));
        ground.setColorAt(1, QColor::fromRgba(0xFFE0F7FA));
        p.fillPath(detailsShape, ground);
    }
    const QColor label = m_dark ? QColor(Qt::white) : QColor::fromRgba(0xFF0D47A1);
    const QColor value = m_dark ? QColor::fromRgbF(1, 1, 1, 0.85) : QColor::fromRgba(0xFF263238);
    const qreal inner = details.width() - 2 * kDetailsPad;
    const qreal pathColumn = 56;
    // Example: inner = 552 - 5 - 24 - 20 = 503, so each of the three text columns gets (503 - 56)
    // / 3 = 149 px.
    const qreal column = (inner - pathColumn) / 3;
    const qreal columnsTop = details.top() + kDetailsPad;
    const qreal dx = details.left() + kDetailsPad;

    p.setFont(m_boldFont);
    p.setPen(label);
    p.drawText(QRectF(dx, columnsTop, pathColumn, kLabelRow), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Path"));
    p.save();
    // The compass is painted from the translated origin, centred in the path column and placed a
    // margin below its label.
    p.translate(dx + (pathColumn - kCompassSize) / 2, columnsTop + kLabelRow + kCompassMargin);
    CompassPainter(card.aosAzimuth, card.losAzimuth).paint(&p, QSizeF(kCompassSize, kCompassSize));
    p.restore();

    const QList<std::pair<QString, const QStringList*>> columns{
        {QStringLiteral("AOS"), &card.aosLines},
        {QStringLiteral("LOS"), &card.losLines},
        {QStringLiteral("Duration"), &card.durationLines}};
    const QFontMetricsF metrics(m_textFont);
    for (int c = 0; c < columns.size(); ++c) {
        const qreal cl = dx + pathColumn + c * column;
        p.setFont(m_boldFont);
        p.setPen(label);
        p.drawText(QRectF(cl, columnsTop, column - 4, kLabelRow), Qt::AlignLeft | Qt::AlignTop,
                   columns.at(c).first);
        p.setFont(m_textFont);
        p.setPen(value);
        qreal ly = columnsTop + kLabelRow;
        for (const QString& line : *columns.at(c).second) {
            // Each line is elided to the column width minus 4 px, so long frequencies or modes
            // cannot run into the next column.
            p.drawText(QRectF(cl, ly, column - 4, kLine), Qt::AlignLeft | Qt::AlignVCenter,
                       metrics.elidedText(line, Qt::ElideRight, column - 4));
            ly += kLine;
        }
    }
}

void AlertSheetPainter::paintFooter(QPainter& p) const {
    // SheetBand draws the footer, and the satellite icon is passed in as a callback that draws in
    // this sheet's colours.
    SheetBand::paintFooter(
        p, m_footer, 12, m_panelColor, m_dark, kDarkBorder, m_footerFont, m_textColor,
        [this](QPainter& q, const QPointF& c, qreal s) { paintSatellite(q, c, s); });
}
