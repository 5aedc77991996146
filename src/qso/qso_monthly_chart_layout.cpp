/*
 * Works out the monthly chart's bars from the counts, the year and the date: which months stand,
 * which one is marked, heights scaled to the largest shown count, and each bar's colour, name and
 * name weight.
 */
#include "qso/qso_monthly_chart_layout.h"

#include <algorithm>

const QRgb QsoMonthlyChartLayout::monthColors[12] = {
    0xFF42A5F5, 0xFF26C6DA, 0xFF26A69A, 0xFF66BB6A, 0xFF9CCC65, 0xFFD4E157,
    0xFFFBC02D, 0xFFFFA726, 0xFFFF7043, 0xFFEF5350, 0xFFEC407A, 0xFFAB47BC,
};

const char* const QsoMonthlyChartLayout::monthNames[12] = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};

QsoMonthlyChartLayout QsoMonthlyChartLayout::layout(const QMap<int, int>& monthlyCounts,
                                                    int selectedYear, int totalQsosThisYear,
                                                    const QDate& today) {
    const bool currentYear = selectedYear == today.year();
    const int currentMonth = today.month();
    // On 15 March of the selected year, barCount is 4 and markedIndex 3, so January to April stand
    // with April marked. In December markedIndex is 12 and no bar matches it.
    const int barCount = (currentYear && currentMonth < 12) ? currentMonth + 1 : 12;
    // Counted from 0, the bar at the current month's number is the month after it.
    const int markedIndex = currentYear ? currentMonth : -1;

    int largest = 0;
    for (int month = 1; month <= barCount; ++month)
        largest = std::max(largest, monthlyCounts.value(month, 0));
    // With every shown count zero the scale is 1, so every bar clamps to minBarHeight. Counts of
    // 10 and 5 give heights of 50 and 25.
    const double scale = largest > 0 ? largest : 1;

    QsoMonthlyChartLayout result;
    result.bars.reserve(barCount);
    for (int index = 0; index < barCount; ++index) {
        QsoMonthlyBar bar;
        bar.month = index + 1;
        bar.count = monthlyCounts.value(bar.month, 0);
        bar.marked = index == markedIndex;
        bar.countWritten = bar.count > 0 || bar.marked;
        bar.height = std::clamp(bar.count / scale * maxBarHeight, minBarHeight, maxBarHeight);
        bar.color = bar.marked ? markedColor : monthColors[index];
        bar.nameWeight = bar.marked ? QFont::Normal : QFont::DemiBold;
        bar.name = QString::fromLatin1(monthNames[index]);
        result.bars.append(bar);
    }
    result.totalText =
        QStringLiteral("Total QSO's This Year: ") + QString::number(totalQsosThisYear);
    return result;
}
