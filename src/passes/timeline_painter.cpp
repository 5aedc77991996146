/*
 * Paints the pass timeline through any QPainter, limited to the exposed rectangle it is given. The
 * same instance can therefore serve a view and an export that paints in bands. The constructor
 * computes the hour count, the sizes and every bar once from the rows and the three reader
 * callbacks. paint fills the ground and then draws axis, grid, row names, bars and footer in that
 * order. Each layer first narrows itself to the hour lines and rows whose drawings can reach the
 * exposed area. Colours follow the global dark-mode flag as read at each paint.
 */
#include "passes/timeline_painter.h"

#include "app/theme/font_constants.h"
#include "app/theme/global_flags.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr QRgb kDarkBackground = 0xFF1E2D3C;
constexpr QRgb kLightBlue100 = 0xFFB3E5FC;
constexpr QRgb kBlue50 = 0xFFE3F2FD;
constexpr QRgb kDarkGrid = 0xFF3C5A78;
constexpr QRgb kBlue200 = 0xFF90CAF9;
constexpr QRgb kFooterDark = 0xFF64B4FF;
constexpr QRgb kFooterLight = 0xFF1976D2; // blue 700
constexpr QRgb kFooterInnerDark = 0xFFF0F8FF;
constexpr QRgb kFallbackBlue = 0xFF2196F3;
// The chart's own texts (axis, counts, footer) stand on its background: light on the dark one,
// the dialogs' dark navy on the light one.
constexpr QRgb kTextDark = 0xFFFFFFFF;
constexpr QRgb kTextLight = 0xFF0A235A;

// A text box wide and tall enough that alignment flags alone place each short text without
// clipping.
constexpr double kTextBox = 400.0;

QFont chartFont(int pixelSize, bool bold, bool italic = false) {
    QFont font = FontConstants::rez_GlobalFontStyle().font;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

struct ChartFonts {
    QFont hour = chartFont(11, true);
    QFont day = chartFont(9, false);
    QFont minute = chartFont(8, false);
    QFont name = chartFont(12, true);
    QFont count = chartFont(9, false);
    QFont faintName = chartFont(10, true);
    QFont barLabel = chartFont(6, true);
    QFont footer = chartFont(11, false, true);
};

// The fonts are built once, on first use, and then shared by every paint. Font changes made after
// that point are not picked up.
const ChartFonts& fonts() {
    static const ChartFonts f;
    return f;
}

QColor textColor() {
    // isDarkMode is read at each call, so a theme switch shows on the next paint without
    // rebuilding the painter.
    return QColor::fromRgba(isDarkMode ? kTextDark : kTextLight);
}

QColor withOpacity(QColor c, double opacity) {
    // The existing alpha is scaled rather than replaced, so a colour already at 0.5 alpha ends at
    // 0.25 when given 0.5.
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

// Text centred horizontally on x with its top at y.
void drawTopCentred(QPainter* painter, double x, double y, const QString& text) {
    // The box starts 200 px left of x, so AlignHCenter puts the middle of any text narrower than
    // 400 on x.
    painter->drawText(QRectF(x - kTextBox / 2, y, kTextBox, kTextBox),
                      Qt::AlignHCenter | Qt::AlignTop, text);
}

} // namespace

TimelinePainter::TimelinePainter(QList<TimelineRow> passesBySatellite,
                                 QHash<QString, QColor> satelliteColors, QDateTime startTime,
                                 QDateTime endTime, TimeReader getPassStartTime,
                                 TimeReader getPassEndTime, ElevationReader getMaxElevation)
    : passesBySatellite(std::move(passesBySatellite)), satelliteColors(std::move(satelliteColors)),
      startTime(std::move(startTime)), endTime(std::move(endTime)),
      getPassStartTime(std::move(getPassStartTime)), getPassEndTime(std::move(getPassEndTime)),
      getMaxElevation(std::move(getMaxElevation)) {
    // Everything derived from the window and the row count is fixed here. Nothing changes
    // afterwards, which is why every paint method can be const.
    m_wholeHours = TimelineLayout::wholeHours(this->startTime, this->endTime);
    timelineWidth = TimelineLayout::timelineWidth(m_wholeHours);
    rowsHeight = TimelineLayout::rowsHeight(int(this->passesBySatellite.size()));
    m_bars.reserve(this->passesBySatellite.size());
    // Each row gets its own list, even an empty one, so m_bars[r] always matches
    // passesBySatellite[r] in _drawPasses.
    for (int r = 0; r < this->passesBySatellite.size(); ++r) {
        QList<Bar> bars;
        for (const PassRecord& record : this->passesBySatellite[r].passes) {
            const auto start = this->getPassStartTime(record);
            // A record whose start or end cannot be read gets no bar. It still counts in the row's
            // "(n)" total, which uses passes.size().
            if (!start)
                continue;
            const auto end = this->getPassEndTime(record);
            if (!end)
                continue;
            bars.append(Bar{TimelineLayout::barRect(this->startTime, r, *start, *end),
                            this->getMaxElevation(record)});
        }
        m_bars.append(std::move(bars));
    }
}

QSizeF TimelinePainter::canvasSize() const {
    return TimelineLayout::canvasSize(m_wholeHours, int(passesBySatellite.size()));
}

std::pair<int, int> TimelinePainter::columnsMeeting(const QRectF& exposed, double before,
                                                    double after) const {
    const double left = exposed.left() - TimelineLayout::leftMargin - after;
    const double right = exposed.right() - TimelineLayout::leftMargin + before;
    const int first = std::max(0, int(std::floor(left / hourWidth)));
    const int last = std::min(m_wholeHours + 1, int(std::floor(right / hourWidth)));
    return {first, last};
}

// Works like columnsMeeting but over rows: below is how far a row's drawing reaches under the row,
// and above is how far it reaches over it. For exposed y 0..100 with 1 and 1: top = -51 and bottom
// = 51, giving rows 0..1. With no rows, last is -1 and every loop is empty.
std::pair<int, int> TimelinePainter::rowsMeeting(const QRectF& exposed, double above,
                                                 double below) const {
    const double top = exposed.top() - TimelineLayout::topMargin - below;
    const double bottom = exposed.bottom() - TimelineLayout::topMargin + above;
    const int first = std::max(0, int(std::floor(top / rowHeight)));
    const int last =
        std::min(int(passesBySatellite.size()) - 1, int(std::floor(bottom / rowHeight)));
    return {first, last};
}

void TimelinePainter::paint(QPainter* painter, const QRectF& exposed) const {
    const QRectF canvas(QPointF(0, 0), canvasSize());
    painter->save();
    painter->setClipRect(exposed, Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);

    // Only the canvas part of exposed is filled, but the gradient spans the whole canvas. A band
    // painted on its own therefore continues the same gradient as its neighbours.
    const QRectF area = exposed.intersected(canvas);
    if (isDarkMode) {
        painter->fillRect(area, QColor::fromRgba(kDarkBackground));
    } else {
        QLinearGradient gradient(canvas.topLeft(), canvas.bottomRight());
        gradient.setColorAt(0, QColor::fromRgba(kLightBlue100));
        gradient.setColorAt(1, QColor::fromRgba(kBlue50));
        painter->fillRect(area, gradient);
    }
    _drawTimeAxis(painter, exposed);
    _drawGridLines(painter, exposed);
    _drawSatelliteRows(painter, exposed);
    _drawPasses(painter, exposed);
    _drawFooter(painter, exposed);
    painter->restore();
}

void TimelinePainter::_drawTimeAxis(QPainter* painter, const QRectF& exposed) const {
    // The axis lies entirely in the top 50 px, so a band starting below that skips it.
    if (exposed.top() > TimelineLayout::topMargin)
        return;
    const ChartFonts& f = fonts();
    const QColor text = textColor();
    const QColor faint = withOpacity(text, 0.7);
    // Labels reach about half a label's width left of their line.
    const auto [first, last] = columnsMeeting(exposed, 50, hourWidth);
    for (int i = first; i <= last; ++i) {
        const double x = TimelineLayout::hourLineX(i);
        const QDateTime t = TimelineLayout::hourLineTime(startTime, i);
        painter->setPen(text);
        painter->setFont(f.hour);
        drawTopCentred(painter, x, 15, TimelineLayout::hourLabel(t));
        painter->setFont(f.day);
        drawTopCentred(painter, x, 30, TimelineLayout::dayLabel(t));
        painter->setPen(QPen(text, 2));
        painter->drawLine(QPointF(x, 45), QPointF(x, 50));
        // Line H + 1 closes the last column, so no minute labels follow it.
        if (i == m_wholeHours + 1)
            continue;
        painter->setPen(faint);
        painter->setFont(f.minute);
        for (int m = 1; m <= 5; ++m)
            drawTopCentred(painter, x + 50 * m, 35, QString::number(10 * m));
    }
}

void TimelinePainter::_drawGridLines(QPainter* painter, const QRectF& exposed) const {
    const QColor line = QColor::fromRgba(isDarkMode ? kDarkGrid : kBlue200);
    const QPen full(line, 1);
    const QPen thin(withOpacity(line, 0.5), 0.5);
    const double top = TimelineLayout::topMargin;
    const double bottom = rowsHeight + TimelineLayout::topMargin;
    // Grid lines span only y 50 to 50 + rows × 40, so an exposed area wholly outside that range
    // skips them.
    if (exposed.bottom() < top || exposed.top() > bottom)
        return;
    const auto [first, last] = columnsMeeting(exposed, 1, hourWidth);
    for (int i = first; i <= last; ++i) {
        const double x = TimelineLayout::hourLineX(i);
        painter->setPen(full);
        painter->drawLine(QPointF(x, top), QPointF(x, bottom));
        if (i == m_wholeHours + 1)
            continue;
        painter->setPen(thin);
        for (int m = 1; m <= 5; ++m)
            painter->drawLine(QPointF(x + 50 * m, top), QPointF(x + 50 * m, bottom));
    }
    painter->setPen(full);
    const double left = TimelineLayout::leftMargin;
    const int rows = int(passesBySatellite.size());
    const auto [firstRow, lastRow] = rowsMeeting(exposed, 1, 1);
    // There are rows + 1 row lines. lastRow + 1 draws the line that closes the last exposed row,
    // and the cap at rows keeps the bottom line under the last row.
    for (int r = firstRow; r <= std::min(lastRow + 1, rows); ++r) {
        const double y = TimelineLayout::rowTop(r);
        painter->drawLine(QPointF(left, y), QPointF(left + timelineWidth, y));
    }
}

void TimelinePainter::_drawSatelliteRows(QPainter* painter, const QRectF& exposed) const {
    const ChartFonts& f = fonts();
    const QFontMetricsF nameMetrics(f.name);
    const QColor text = textColor();
    // The count under the name reaches a little into the next row.
    const auto [firstRow, lastRow] = rowsMeeting(exposed, 2, 20);
    // The faint names stand in the middle of their columns; a long one reaches past it.
    const auto [firstColumn, lastColumn] = columnsMeeting(exposed, hourWidth, 2 * hourWidth);
    for (int r = firstRow; r <= lastRow; ++r) {
        const TimelineRow& row = passesBySatellite[r];
        const QColor color = satelliteColors.value(row.name, QColor::fromRgba(kFallbackBlue));
        const double centreY = TimelineLayout::rowTop(r) + rowHeight / 2;

        // Names start at x 10 in a 400-wide box. Testing against 450 instead of 150 repaints names
        // that overflow the label column.
        if (exposed.left() < TimelineLayout::leftMargin + hourWidth) {
            const double nameHeight = nameMetrics.height();
            const double nameTop = centreY - nameHeight / 2;
            painter->setFont(f.name);
            painter->setPen(color);
            painter->drawText(QRectF(10, nameTop, kTextBox, nameHeight),
                              Qt::AlignLeft | Qt::AlignVCenter, row.name);
            painter->setFont(f.count);
            painter->setPen(text);
            painter->drawText(QRectF(10, nameTop + nameHeight + 2, kTextBox, kTextBox),
                              Qt::AlignLeft | Qt::AlignTop,
                              QLatin1Char('(') + QString::number(row.passes.size()) +
                                  QLatin1Char(')'));
        }

        painter->setFont(f.faintName);
        painter->setPen(withOpacity(color, 0.5));
        // Faint names are centred at 300 + 300 i, the middle of hour column i (150 + 300 i + 150).
        // They stop at column H because line H + 1 opens no column.
        for (int i = firstColumn; i <= std::min(lastColumn, m_wholeHours); ++i) {
            const double x = 300.0 + hourWidth * i;
            painter->drawText(
                QRectF(x - kTextBox / 2, centreY - rowHeight / 2, kTextBox, rowHeight),
                Qt::AlignCenter, row.name);
        }
    }
}

void TimelinePainter::_drawPasses(QPainter* painter, const QRectF& exposed) const {
    const ChartFonts& f = fonts();
    painter->setFont(f.barLabel);
    const QColor labelColor = withOpacity(Qt::black, 0.87);
    // A short bar's label can be a little wider than the bar.
    const QRectF reach = exposed.adjusted(-20, -1, 20, 1);
    const auto [firstRow, lastRow] = rowsMeeting(exposed, 1, 1);
    for (int r = firstRow; r <= lastRow; ++r) {
        const TimelineRow& row = passesBySatellite[r];
        const QColor outline = satelliteColors.value(row.name, QColor::fromRgba(kFallbackBlue));
        for (const Bar& b : m_bars[r]) {
            const QRectF& bar = b.rect;
            // Bars are culled by rectangle against reach, so a bar is skipped only when neither
            // it, its outline nor its label can touch the band.
            if (!bar.intersects(reach))
                continue;
            const auto& elevation = b.maxElevation;
            // The same rounded rectangle is painted twice: once filled in the quality colour, then
            // outlined in the satellite colour, so the outline sits on top.
            painter->setPen(Qt::NoPen);
            painter->setBrush(TimelineLayout::passQualityColor(elevation));
            painter->drawRoundedRect(bar, 6, 6);
            painter->setPen(QPen(outline, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(bar, 6, 6);
            if (TimelineLayout::showsBarLabel(bar, elevation)) {
                painter->setPen(labelColor);
                const double rowTop = TimelineLayout::rowTop(r);
                // The label box spans the whole row, so AlignCenter puts the text at row top + 20.
                // That is also the bar's middle, since the bar runs from row top + 8 with a height
                // of 24.
                painter->drawText(
                    QRectF(bar.center().x() - kTextBox / 2, rowTop, kTextBox, rowHeight),
                    Qt::AlignCenter, TimelineLayout::barLabel(*elevation));
            }
        }
    }
}

void TimelinePainter::_drawFooter(QPainter* painter, const QRectF& exposed) const {
    // The dot sits 30 below the bottom of the rows (50 + rowsHeight), and 40 left of the
    // timeline's middle (150 + width / 2). For a width of 2100, that gives x = 1160.
    const QPointF centre(timelineWidth / 2 + 110, rowsHeight + 80);
    const QFontMetricsF metrics(fonts().footer);
    const QString text = QStringLiteral("Generated by Skelvor");
    // The culling box runs from the dot's left edge to 8 px past the end of the text, and one line
    // height above and below the centre. Only bands that touch the footer repaint it.
    const QRectF footer(centre.x() - 8, centre.y() - metrics.height(),
                        20 + metrics.horizontalAdvance(text) + 8, 2 * metrics.height());
    if (!footer.intersects(exposed))
        return;
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgba(isDarkMode ? kFooterDark : kFooterLight));
    painter->drawEllipse(centre, 8, 8);
    painter->setBrush(isDarkMode ? QColor::fromRgba(kFooterInnerDark) : QColor(Qt::white));
    painter->drawEllipse(centre, 3, 3);
    painter->setFont(fonts().footer);
    painter->setPen(textColor());
    painter->drawText(QRectF(centre.x() + 12, centre.y() - kTextBox / 2, kTextBox, kTextBox),
                      Qt::AlignLeft | Qt::AlignVCenter, text);
}
