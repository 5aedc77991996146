#pragma once

#include <QDate>
#include <QFont>
#include <QList>
#include <QMap>
#include <QRgb>
#include <QString>

// What the monthly bar chart of the QSO statistics draws, worked out without a window: which
// months stand, which one is marked as "next", each bar's height, whether its count is written,
// its colour and the weight of its month name. The chart widget only paints this.
struct QsoMonthlyBar {
    int month = 1; // 1-12
    int count = 0;
    bool marked = false;       // the month after the current one, drawn grey
    bool countWritten = false; // otherwise a gap of countGap stands above the bar
    double height = 0;         // logical pixels, minBarHeight to maxBarHeight
    QRgb color = 0;
    QFont::Weight nameWeight = QFont::Normal;
    QString name; // "Jan" to "Dec"
};

struct QsoMonthlyChartLayout {
    static constexpr double rowHeight = 80;
    static constexpr double maxBarHeight = 50;
    static constexpr double minBarHeight = 2;
    static constexpr double countGap = 8;
    static constexpr QRgb markedColor = 0xFFE0E0E0;
    // January to December.
    static const QRgb monthColors[12];
    static const char* const monthNames[12];

    QList<QsoMonthlyBar> bars;
    QString totalText; // "Total QSO's This Year: " and the total

    // The chart of `monthlyCounts` (absent months count 0) for `selectedYear`, seen on `today`
    // (local): in the current year the bars run to the month after the current one, which is
    // marked; in December and for any other year all twelve stand and none is marked.
    static QsoMonthlyChartLayout layout(const QMap<int, int>& monthlyCounts, int selectedYear,
                                        int totalQsosThisYear, const QDate& today);
};
