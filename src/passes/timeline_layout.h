#pragma once

#include "app/n2yo/n2yo_service.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>

// One satellite's row of the pass timeline: its name and its records in their order in the pass
// list.
struct TimelineRow {
    QString name;
    PassRecordList passes;
};

// The satellites of a pass list: their colours (given in order of first appearance) and their
// rows (most passes first, ties in order of first appearance).
struct TimelineGroups {
    QHash<QString, QColor> satelliteColorMap;
    QList<TimelineRow> passesBySatellite;
};

// The layout rules of the pass timeline, in logical pixels: a label column of 150 on the left, a
// time axis of 50 on top, 300 per hour (50 per 10 minutes) and 40 per satellite row. The hour
// columns start at the window's start itself, not at a whole hour.
class TimelineLayout {
public:
    static constexpr double leftMargin = 150.0;
    static constexpr double topMargin = 50.0;
    static constexpr double hourWidth = 300.0;
    static constexpr double rowHeight = 40.0;

    // The satellites' colours, handed out in turn (the 16th satellite is blue again).
    static const std::array<QRgb, 15>& satelliteColors();

    // H: the whole hours from start to end (the difference truncated). The chart has H + 1 hour
    // columns and H + 2 hour lines.
    static int wholeHours(const QDateTime& startTime, const QDateTime& endTime);
    static double timelineWidth(int wholeHours) { return (wholeHours + 1) * hourWidth; }
    static double rowsHeight(int rowCount) { return rowCount * rowHeight; }
    // The canvas: 150 left, 50 right, 50 above and 50 below the rows.
    static QSizeF canvasSize(int wholeHours, int rowCount);

    // x of hour line i, and the time it stands for.
    static double hourLineX(int i) { return leftMargin + hourWidth * i; }
    static QDateTime hourLineTime(const QDateTime& startTime, int i);
    // The axis texts of an hour line: "HH:mm" and "dd/MM".
    static QString hourLabel(const QDateTime& time);
    static QString dayLabel(const QDateTime& time);

    // x of a time: 150 + whole minutes since the start (truncated towards the start) × 5. A time
    // before the start lies left of the first hour line.
    static double xOf(const QDateTime& startTime, const QDateTime& time);
    // Top of row r.
    static double rowTop(int row) { return topMargin + rowHeight * row; }

    // A pass's bar in row r: from x(start), at least 2 wide (a narrower or negative span becomes
    // 2), 8 below the row top and 24 high. Bars are not held inside the window.
    static QRectF barRect(const QDateTime& startTime, int row, const QDateTime& passStart,
                          const QDateTime& passEnd);
    // The bar's "Max:45.0°" label; it is shown only with an elevation and on a bar wider than 25.
    static bool showsBarLabel(const QRectF& bar, std::optional<double> maxElevation);
    static QString barLabel(double maxElevation);
    // Fill of a bar by its maximum elevation: grey without one, green from 50°, blue from 30°,
    // orange from 15°, red below.
    static QColor passQualityColor(std::optional<double> maxElevation);

    // The timeline's reading of a record: the Many-Sats rules for name, start, end and
    // maximum elevation, the times in local time.
    static QString satelliteName(const PassRecord& record);
    static std::optional<QDateTime> passStartTime(const PassRecord& record);
    static std::optional<QDateTime> passEndTime(const PassRecord& record);
    static std::optional<double> maxElevation(const PassRecord& record);

    // Rows and colours of a pass list; records without a satellite name are left out.
    static TimelineGroups organizePassesBySatellite(const PassRecordList& passes);
};
