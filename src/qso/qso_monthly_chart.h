#pragma once

#include "qso/qso_monthly_chart_layout.h"

#include <QColor>
#include <QMap>
#include <QWidget>

// The bar chart of contacts per month under the QSO statistics, and the year's total below it.
// It paints what QsoMonthlyChartLayout gives for the counts it was handed and today's date (from
// Clock at each paint, so the marked month follows the calendar); the page sets its text colour.
class QsoMonthlyChart : public QWidget {
    Q_OBJECT
public:
    explicit QsoMonthlyChart(QWidget* parent = nullptr);

    void setStatistics(const QMap<int, int>& monthlyCounts, int selectedYear,
                       int totalQsosThisYear);
    void setTextColor(const QColor& color);

    // What a paint now would draw.
    QsoMonthlyChartLayout currentLayout() const;
    // Where bar `index` of `layout` stands in a chart `width` pixels wide.
    static QRectF barRect(const QsoMonthlyChartLayout& layout, int index, double width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateDescription();

    QMap<int, int> m_monthlyCounts;
    int m_selectedYear = 0;
    int m_totalQsosThisYear = 0;
    QColor m_textColor;
};
