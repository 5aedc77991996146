#pragma once

#include "passes/timeline_layout.h"

#include <QDateTime>
#include <QHash>
#include <QRectF>

#include <functional>
#include <optional>

class QPainter;

// Paints the pass timeline: background, time axis, grid, satellite rows, pass bars and footer, in
// canvas coordinates (0, 0 is the canvas's top-left corner). It paints only what meets the
// rectangle it is given: a 72-hour chart is 22,100 px wide, while the screen shows a part of it
// and a capture band is a few pixels high. One path for screen and export.
class TimelinePainter {
public:
    using TimeReader = std::function<std::optional<QDateTime>(const PassRecord&)>;
    using ElevationReader = std::function<std::optional<double>(const PassRecord&)>;

    TimelinePainter(QList<TimelineRow> passesBySatellite, QHash<QString, QColor> satelliteColors,
                    QDateTime startTime, QDateTime endTime, TimeReader getPassStartTime,
                    TimeReader getPassEndTime, ElevationReader getMaxElevation);

    // The whole canvas, in logical pixels.
    QSizeF canvasSize() const;
    // Paints the part of the canvas that meets `exposed` (canvas coordinates) and nothing
    // outside it; the painter's transform maps canvas coordinates onto the device.
    void paint(QPainter* painter, const QRectF& exposed) const;

    QList<TimelineRow> passesBySatellite;
    QHash<QString, QColor> satelliteColors;
    QDateTime startTime;
    QDateTime endTime;
    double timelineWidth;
    double rowsHeight;
    double hourWidth = TimelineLayout::hourWidth;
    double rowHeight = TimelineLayout::rowHeight;
    TimeReader getPassStartTime;
    TimeReader getPassEndTime;
    ElevationReader getMaxElevation;

private:
    void _drawTimeAxis(QPainter* painter, const QRectF& exposed) const;
    void _drawGridLines(QPainter* painter, const QRectF& exposed) const;
    void _drawSatelliteRows(QPainter* painter, const QRectF& exposed) const;
    void _drawPasses(QPainter* painter, const QRectF& exposed) const;
    void _drawFooter(QPainter* painter, const QRectF& exposed) const;

    // The range of hour columns i (0..H+1) and rows r that can paint inside `exposed`.
    std::pair<int, int> columnsMeeting(const QRectF& exposed, double before, double after) const;
    std::pair<int, int> rowsMeeting(const QRectF& exposed, double above, double below) const;

    // Each row's bars, read once through the readers when the painter is made: a frame then
    // reads no record text, only the bars that meet the rectangle.
    struct Bar {
        QRectF rect;
        std::optional<double> maxElevation;
    };
    QList<QList<Bar>> m_bars;
    int m_wholeHours;
};
