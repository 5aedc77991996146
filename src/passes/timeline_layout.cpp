/*
 * Holds the timeline's layout arithmetic and its reading of pass records. Times map to x through
 * whole minutes since the window start, and rows map to y through fixed heights. The record
 * readers hand off to PassReading's Many-Sats rules and express times in local time.
 * organizePassesBySatellite groups a pass list into colour-tagged rows sorted by pass count.
 */
#include "passes/timeline_layout.h"

#include "passes/pass_reading.h"

#include <algorithm>

namespace {

constexpr qint64 kMsPerMinute = 60 * 1000;
constexpr qint64 kSecsPerHour = 3600;
// 300 / 60 gives 5 px per minute, so each 10-minute step is 50 px.
constexpr double kPixelsPerMinute = TimelineLayout::hourWidth / 60.0;
constexpr double kBarInset = 8.0;
constexpr double kBarHeight = 24.0;
constexpr double kMinBarWidth = 2.0;
constexpr double kLabelMinBarWidth = 25.0;

} // namespace

const std::array<QRgb, 15>& TimelineLayout::satelliteColors() {
    static const std::array<QRgb, 15> colors{
        0xFF1E88E5, 0xFF43A047, 0xFFFB8C00, 0xFF8E24AA, 0xFF00897B,
        0xFFD81B60, 0xFF3949AB, 0xFFFFB300, 0xFF00ACC1, 0xFFAFB42B,
        0xFFF4511E, 0xFF039BE5, 0xFF7CB342, 0xFF5E35B1, 0xFF6D4C41,
    };
    return colors;
}

int TimelineLayout::wholeHours(const QDateTime& startTime, const QDateTime& endTime) {
    // secsTo is divided as integers, so a window of 6 h 59 min gives 25140 / 3600 = 6. A reversed
    // window gives a negative count, truncated towards zero.
    return int(startTime.secsTo(endTime) / kSecsPerHour);
}

QSizeF TimelineLayout::canvasSize(int wholeHours, int rowCount) {
    // Worked example: 6 whole hours and 10 rows give a width of 7 × 300 + 200 = 2300 and a height
    // of 400 + 100 = 500.
    return QSizeF(timelineWidth(wholeHours) + 200.0, rowsHeight(rowCount) + 100.0);
}

QDateTime TimelineLayout::hourLineTime(const QDateTime& startTime, int i) {
    return startTime.addSecs(kSecsPerHour * i);
}

QString TimelineLayout::hourLabel(const QDateTime& time) {
    return time.toString(QStringLiteral("HH:mm"));
}

QString TimelineLayout::dayLabel(const QDateTime& time) {
    return time.toString(QStringLiteral("dd/MM"));
}

double TimelineLayout::xOf(const QDateTime& startTime, const QDateTime& time) {
    // Integer division truncates towards zero, as whole minutes are counted.
    const qint64 minutes = startTime.msecsTo(time) / kMsPerMinute;
    // A pass starting 1 h 23 min 40 s after the start counts 83 minutes, so x = 150 + 83 × 5 =
    // 565. The 40 seconds are dropped.
    return leftMargin + double(minutes) * kPixelsPerMinute;
}

QRectF TimelineLayout::barRect(const QDateTime& startTime, int row, const QDateTime& passStart,
                               const QDateTime& passEnd) {
    const double left = xOf(startTime, passStart);
    // Both edges go through xOf, so the width is a difference of truncated minute counts. With the
    // window at 14:00:00, a pass from 14:00:50 to 14:01:10 lasts only 20 s but is 5 wide.
    const double width = std::max(kMinBarWidth, xOf(startTime, passEnd) - left);
    return QRectF(left, rowTop(row) + kBarInset, width, kBarHeight);
}

bool TimelineLayout::showsBarLabel(const QRectF& bar, std::optional<double> maxElevation) {
    // The width test is strict, so a bar exactly 25 wide (5 minutes) gets no label.
    return maxElevation.has_value() && bar.width() > kLabelMinBarWidth;
}

QString TimelineLayout::barLabel(double maxElevation) {
    return QStringLiteral("Max:") + PassReading::_formatElevation(maxElevation);
}

QColor TimelineLayout::passQualityColor(std::optional<double> maxElevation) {
    // Each threshold is inclusive, so exactly 50° takes the first colour and 29.9° falls to the
    // 15° band.
    if (!maxElevation)
        return QColor::fromRgba(0xFFE0E0E0); // grey 300
    if (*maxElevation >= 50.0)
        return QColor::fromRgba(0xFFA5D6A7); // green 200
    if (*maxElevation >= 30.0)
        return QColor::fromRgba(0xFF90CAF9); // blue 200
    if (*maxElevation >= 15.0)
        return QColor::fromRgba(0xFFFFCC80); // orange 200
    return QColor::fromRgba(0xFFEF9A9A);     // red 200
}

QString TimelineLayout::satelliteName(const PassRecord& record) {
    return PassReading::_getSatelliteName(record, PassReading::NameRule::ManySats);
}

std::optional<QDateTime> TimelineLayout::passStartTime(const PassRecord& record) {
    const auto t = PassReading::_getPassStartTime(record);
    if (!t)
        return std::nullopt;
    return t->toLocalTime();
}

std::optional<QDateTime> TimelineLayout::passEndTime(const PassRecord& record) {
    // The end is looked up under the LOS keys and parsed here, while the start has its own
    // PassReading reader.
    const auto t =
        PassReading::parseTimeValue(PassReading::_getPassValue(record, PassReading::losKeys));
    if (!t)
        return std::nullopt;
    return t->toLocalTime();
}

std::optional<double> TimelineLayout::maxElevation(const PassRecord& record) {
    return PassReading::_getMaxElevation(record);
}

TimelineGroups TimelineLayout::organizePassesBySatellite(const PassRecordList& passes) {
    TimelineGroups groups;
    QList<TimelineRow> rows;
    // rowOf maps a name to its index in rows. Each record therefore needs one hash lookup, and
    // rows stay in first-appearance order until the sort.
    QHash<QString, qsizetype> rowOf;
    for (const PassRecord& record : passes) {
        const QString name = satelliteName(record);
        // A record without a name gets no row and no colour, and it is not counted anywhere.
        if (name.isEmpty())
            continue;
        auto it = rowOf.find(name);
        if (it == rowOf.end()) {
            const auto& palette = satelliteColors();
            // The colour is fixed by order of first appearance, before sorting, so it does not
            // follow the row's sorted position.
            groups.satelliteColorMap.insert(
                name, QColor::fromRgba(palette[size_t(rows.size()) % palette.size()]));
            it = rowOf.insert(name, rows.size());
            rows.append(TimelineRow{name, {}});
        }
        rows[*it].passes.append(record);
    }
    // stable_sort keeps first-appearance order among rows with equal counts. For example, A(2),
    // B(3), C(2) become B, A, C.
    std::stable_sort(rows.begin(), rows.end(), [](const TimelineRow& a, const TimelineRow& b) {
        return a.passes.size() > b.passes.size();
    });
    groups.passesBySatellite = std::move(rows);
    return groups;
}
