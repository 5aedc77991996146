/*
 * Tests QsoMonthlyChartLayout::layout, which turns per-month counts, a year, a total and today's
 * date into bars, and the QsoMonthlyChart widget that paints such a layout. For the current year
 * the bars run from January to the month after today, capped at December, and that next month is
 * marked grey with a written 0. Any other year gives twelve unmarked bars. Heights scale so the
 * largest count reaches 50, with 2 as the floor. The widget test fixes the clock at local noon,
 * renders the widget into an image and samples pixels inside the rectangles from barRect.
 */
#include "qso/qso_monthly_chart.h"

#include "platform/clock.h"

#include "support/local_zone.h"
#include "support/test_main.h"

#include <QImage>

#include <functional>

#include <memory>

namespace {

// "1:1 3:100" for {1: 1, 3: 100}.
QMap<int, int> countsOf(const QString& text) {
    QMap<int, int> counts;
    // Each space-separated part is month:count; an empty text gives an empty map, which the "none"
    // rows rely on.
    for (const QString& part : text.split(u' ', Qt::SkipEmptyParts))
        counts.insert(part.section(u':', 0, 0).toInt(), part.section(u':', 1, 1).toInt());
    return counts;
}

// Produces one text per bar in bar order, joined by spaces, to compare with the table's written
// and heights columns.
QString joined(const QsoMonthlyChartLayout& chart,
               const std::function<QString(const QsoMonthlyBar&)>& f) {
    QStringList parts;
    for (const QsoMonthlyBar& bar : chart.bars)
        parts.append(f(bar));
    return parts.join(u' ');
}

} // namespace

class tst_QsoMonthlyChart : public QObject {
    Q_OBJECT
private slots:
    // The Berlin LocalZone lives for the whole case, so the widget test's local noon falls on 10
    // March.
    void initTestCase() { m_zone = std::make_unique<LocalZone>("Europe/Berlin"); }
    void cleanupTestCase() {
        // The clock is reset before the zone is released.
        Clock::reset();
        m_zone.reset();
    }
    void barsAndMarkedMonth_data();
    void barsAndMarkedMonth();
    void heights_data();
    void heights();
    void coloursNamesAndWeights();
    void widgetPaintsTheLayout();

private:
    std::unique_ptr<LocalZone> m_zone;
};

void tst_QsoMonthlyChart::barsAndMarkedMonth_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<int>("bars");
    // 0 marks no bar, since the loop's test month == marked fails for every month from 1 to 12.
    QTest::addColumn<int>("marked"); // month, 0: none
    QTest::addColumn<QString>("written");

    // Today is in March, so bars run to April (4 bars) and April is marked and written as 0;
    // February has no count and shows "-".
    QTest::newRow("March of this year: to April, April grey with its 0")
        << QDate(2025, 3, 10) << 2025 << "1:2 3:1" << 4 << 4 << "2 - 1 0";
    QTest::newRow("December of this year: twelve, none grey")
        << QDate(2025, 12, 31) << 2025 << "12:3" << 12 << 0 << "- - - - - - - - - - - 3";
    QTest::newRow("last year: twelve, none grey")
        << QDate(2025, 3, 10) << 2024 << "4:5" << 12 << 0 << "- - - 5 - - - - - - - -";
    // On 1 January the bars are January and the marked February; January has no count, so it shows
    // "-".
    QTest::newRow("January of this year: two bars")
        << QDate(2025, 1, 1) << 2025 << "" << 2 << 2 << "- 0";
    QTest::newRow("November of this year: December grey")
        << QDate(2025, 11, 30) << 2025 << "11:1" << 12 << 12 << "- - - - - - - - - - 1 0";
    QTest::newRow("a year ahead: twelve, none grey")
        << QDate(2025, 3, 10) << 2026 << "" << 12 << 0 << "- - - - - - - - - - - -";
}

void tst_QsoMonthlyChart::barsAndMarkedMonth() {
    QFETCH(QDate, today);
    QFETCH(int, year);
    QFETCH(QString, counts);
    QFETCH(int, marked);
    // The total 7 is passed separately from the counts, and totalText must show it whatever the
    // counts sum to.
    const QsoMonthlyChartLayout chart =
        QsoMonthlyChartLayout::layout(countsOf(counts), year, 7, today);
    QTEST(int(chart.bars.size()), "bars");
    for (int i = 0; i < chart.bars.size(); ++i) {
        // Bars always start at January and run month by month without gaps.
        QCOMPARE(chart.bars[i].month, i + 1);
        QCOMPARE(chart.bars[i].marked, chart.bars[i].month == marked);
        // The marked colour appears on the marked bar and on no other.
        QCOMPARE(chart.bars[i].color == QsoMonthlyChartLayout::markedColor,
                 chart.bars[i].month == marked);
    }
    QTEST(joined(chart,
                 [](const QsoMonthlyBar& bar) {
                     // "-" marks a month whose count was not written, which keeps it apart from a
                     // written 0.
                     return bar.countWritten ? QString::number(bar.count) : QStringLiteral("-");
                 }),
          "written");
    QCOMPARE(chart.totalText, "Total QSO's This Year: 7");
}

void tst_QsoMonthlyChart::heights_data() {
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QString>("heights"); // January to December, for 2024 seen in 2025
    // Full height is 50 for the largest count. For "1:10 2:5 3:20 12:1", 20 gives 50, 10 gives 25,
    // 5 gives 12.5 and 1 gives 2.5. With a largest count of 100, a count of 1 would give 0.5,
    // which the floor raises to 2.
    QTest::newRow("1 beside 100") << "1:1 2:100"
                                  << "2 50 2 2 2 2 2 2 2 2 2 2";
    QTest::newRow("none: the least height") << ""
                                            << "2 2 2 2 2 2 2 2 2 2 2 2";
    QTest::newRow("in proportion") << "1:10 2:5 3:20 12:1"
                                   << "25 12.5 50 2 2 2 2 2 2 2 2 2.5";
    QTest::newRow("one each: all full") << "6:1 7:1"
                                        << "2 2 2 2 2 50 50 2 2 2 2 2";
}

void tst_QsoMonthlyChart::heights() {
    QFETCH(QString, counts);
    const QsoMonthlyChartLayout chart =
        QsoMonthlyChartLayout::layout(countsOf(counts), 2024, 0, QDate(2025, 3, 10));
    QTEST(joined(chart, [](const QsoMonthlyBar& bar) { return QString::number(bar.height); }),
          "heights");
}

void tst_QsoMonthlyChart::coloursNamesAndWeights() {
    // The expected colour for each month, from January to December.
    const QRgb colours[12] = {0xFF42A5F5, 0xFF26C6DA, 0xFF26A69A, 0xFF66BB6A,
                              0xFF9CCC65, 0xFFD4E157, 0xFFFBC02D, 0xFFFFA726,
                              0xFFFF7043, 0xFFEF5350, 0xFFEC407A, 0xFFAB47BC};
    const QStringList names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto last = QsoMonthlyChartLayout::layout({}, 2024, 0, QDate(2025, 7, 1));
    QCOMPARE(last.bars.size(), 12);
    // In a past year every bar keeps its own colour and a DemiBold name.
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(last.bars[i].color, colours[i]);
        QCOMPARE(last.bars[i].name, names[i]);
        QCOMPARE(last.bars[i].nameWeight, QFont::DemiBold);
    }
    // In July of the current year August is the marked bar: grey, its name in normal weight.
    const auto current = QsoMonthlyChartLayout::layout({}, 2025, 0, QDate(2025, 7, 1));
    QCOMPARE(current.bars.size(), 8);
    // Index 7 is August, the marked month, shown grey.
    QCOMPARE(current.bars[7].color, QRgb(0xFFE0E0E0));
    QCOMPARE(current.bars[7].nameWeight, QFont::Normal);
    QCOMPARE(current.bars[6].color, colours[6]);
    QCOMPARE(current.bars[6].nameWeight, QFont::DemiBold);
}

void tst_QsoMonthlyChart::widgetPaintsTheLayout() {
    // Noon on 10 March local: the chart shows January to April with April marked.
    Clock::setFixed(QDateTime(QDate(2025, 3, 10), QTime(12, 0), Qt::LocalTime));
    QsoMonthlyChart chart;
    // The counts sum to 101 and the total passed is also 101, which the final check reads back.
    chart.setStatistics(countsOf("1:1 3:100"), 2025, 101);
    chart.resize(400, chart.sizeHint().height());
    QImage image(chart.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    chart.render(&image);

    const QsoMonthlyChartLayout layout = chart.currentLayout();
    QCOMPARE(layout.bars.size(), 4);
    // Samples the pixel at the centre of a bar's rectangle.
    const auto pixelIn = [&](int index) {
        const QRectF r = QsoMonthlyChart::barRect(layout, index, chart.width());
        return image.pixel(int(r.center().x()), int(r.top() + r.height() / 2));
    };
    // March holds the largest count, 100, so it is full height; January's 1 would give 0.5 and is
    // raised to the floor of 2.
    QCOMPARE(QsoMonthlyChart::barRect(layout, 2, chart.width()).height(), 50.0);
    QCOMPARE(QsoMonthlyChart::barRect(layout, 0, chart.width()).height(), 2.0);
    QCOMPARE(pixelIn(2), QRgb(0xFF26A69A)); // March, full height
    QCOMPARE(pixelIn(3), QRgb(0xFFE0E0E0)); // April, marked
    // Above a bar's top stands no bar colour.
    const QRectF march = QsoMonthlyChart::barRect(layout, 2, chart.width());
    // A point 12 pixels above March's top must not carry March's colour, so the paint stays inside
    // barRect.
    QVERIFY(image.pixel(int(march.center().x()), int(march.top()) - 12) != QRgb(0xFF26A69A));
    // The accessible description lists month names with their counts and ends with the total text.
    QVERIFY(chart.accessibleDescription().contains("Mar 100"));
    QVERIFY(chart.accessibleDescription().endsWith("Total QSO's This Year: 101"));
}

SKELVOR_TEST_MAIN(tst_QsoMonthlyChart)
#include "tst_qso_monthly_chart.moc"
