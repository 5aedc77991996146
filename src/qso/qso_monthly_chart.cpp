/*
 * Paints the monthly QSO bars and the year's total from a QsoMonthlyChartLayout, rebuilt at each
 * paint from the stored counts, the year and today's date. setStatistics stores the figures,
 * refreshes the accessible description and schedules a repaint. setTextColor changes only the
 * colour of the counts, month names and total. Painting goes through the static barRect, so a
 * bar's position can be found the same way outside a paint.
 */
#include "qso/qso_monthly_chart.h"

#include "platform/clock.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr int kNamePixelSize = 10;
constexpr int kCountPixelSize = 9;
constexpr int kTotalPixelSize = 12;
constexpr double kNameGap = 4;  // between a bar and its month name
constexpr double kTotalGap = 8; // between the row and the total
constexpr double kBarInset = 3; // each side of a bar inside its column
constexpr double kBarRadius = 3;

QFont pixelFont(const QFont& base, int pixelSize, QFont::Weight weight) {
    QFont font(base);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

QsoMonthlyChart::QsoMonthlyChart(QWidget* parent) : QWidget(parent) {
    // Until setStatistics is called, the chart shows the current year with no counts.
    m_selectedYear = Clock::now().date().year();
    m_textColor = palette().color(QPalette::WindowText);
    setAccessibleName(QStringLiteral("QSOs per month"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateDescription();
}

void QsoMonthlyChart::setStatistics(const QMap<int, int>& monthlyCounts, int selectedYear,
                                    int totalQsosThisYear) {
    m_monthlyCounts = monthlyCounts;
    m_selectedYear = selectedYear;
    m_totalQsosThisYear = totalQsosThisYear;
    updateDescription();
    update();
}

void QsoMonthlyChart::setTextColor(const QColor& color) {
    m_textColor = color;
    update();
}

QsoMonthlyChartLayout QsoMonthlyChart::currentLayout() const {
    return QsoMonthlyChartLayout::layout(m_monthlyCounts, m_selectedYear, m_totalQsosThisYear,
                                         Clock::now().date());
}

QRectF QsoMonthlyChart::barRect(const QsoMonthlyChartLayout& layout, int index, double width) {
    const double column = width / std::max<qsizetype>(1, layout.bars.size());
    const double nameHeight = kNamePixelSize + 4;
    const double bottom = QsoMonthlyChartLayout::rowHeight - nameHeight - kNameGap;
    const QsoMonthlyBar& bar = layout.bars.at(index);
    return QRectF(index * column + kBarInset, bottom - bar.height,
                  std::max(1.0, column - 2 * kBarInset), bar.height);
}

QSize QsoMonthlyChart::sizeHint() const {
    // The height is 80 for the bar row, 8 of gap and 18 for the total line: 106 pixels, kept fixed
    // by the vertical size policy.
    return QSize(360, int(QsoMonthlyChartLayout::rowHeight + kTotalGap + kTotalPixelSize + 6));
}

QSize QsoMonthlyChart::minimumSizeHint() const {
    return QSize(160, sizeHint().height());
}

void QsoMonthlyChart::paintEvent(QPaintEvent*) {
    const QsoMonthlyChartLayout chart = currentLayout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double column = double(width()) / std::max<qsizetype>(1, chart.bars.size());
    const QFont countFont = pixelFont(font(), kCountPixelSize, QFont::Normal);

    for (int i = 0; i < chart.bars.size(); ++i) {
        const QsoMonthlyBar& bar = chart.bars.at(i);
        const QRectF barArea = barRect(chart, i, width());
        const QRectF columnArea(i * column, 0, column, QsoMonthlyChartLayout::rowHeight);

        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(bar.color));
        // Rounded at the top only: the bottom stands on the base line.
        const double radius = std::min(kBarRadius, barArea.height() / 2);
        painter.drawRoundedRect(barArea, radius, radius);
        // drawRoundedRect rounds all four corners, so the plain rectangle over the lower half
        // squares the bottom ones again. A minimum 2-pixel bar gets radius 1 and no square-off, so
        // it stays a small pill.
        if (barArea.height() > 2 * radius)
            painter.drawRect(barArea.adjusted(0, barArea.height() / 2, 0, 0));

        painter.setPen(m_textColor);
        if (bar.countWritten) {
            painter.setFont(countFont);
            // The count sits in a strip that ends 2 pixels above the bar's top. TextDontClip lets
            // it spill past that strip.
            const QRectF countArea(columnArea.left(),
                                   barArea.top() - QsoMonthlyChartLayout::countGap - 6, column,
                                   QsoMonthlyChartLayout::countGap + 4);
            painter.drawText(countArea, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextDontClip,
                             QString::number(bar.count));
        }
        painter.setFont(pixelFont(font(), kNamePixelSize, bar.nameWeight));
        const QRectF nameArea(columnArea.left(), barArea.bottom() + kNameGap, column,
                              kNamePixelSize + 4);
        painter.drawText(nameArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, bar.name);
    }

    painter.setPen(m_textColor);
    painter.setFont(pixelFont(font(), kTotalPixelSize, QFont::Normal));
    const QRectF totalArea(0, QsoMonthlyChartLayout::rowHeight + kTotalGap, width(),
                           kTotalPixelSize + 6);
    painter.drawText(totalArea, Qt::AlignHCenter | Qt::AlignTop, chart.totalText);
}

void QsoMonthlyChart::updateDescription() {
    // A screen reader hears the figures the bars show.
    const QsoMonthlyChartLayout chart = currentLayout();
    QStringList parts;
    // Each bar reads as its month and count, for example "Mar 12".
    for (const QsoMonthlyBar& bar : chart.bars)
        parts.append(bar.name + u' ' + QString::number(bar.count));
    setAccessibleDescription(parts.join(QStringLiteral(", ")) + QStringLiteral(". ") +
                             chart.totalText);
}
