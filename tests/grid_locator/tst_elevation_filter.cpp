/*
 * Tests for the elevation stability filter, fed one sample at a time. A sample more than 45 away
 * from the previous value is pulled in to a fifth of the step. The first two results skip
 * smoothing. From the third on, the result is 0.9 × the sample plus 0.1 × the mean of the last
 * five held values, the new one included. The history holds pulled samples, not smoothed results.
 * Non-finite samples return the last stable value, and reset() empties the history.
 */
#include "grid_locator/elevation_filter.h"

#include "support/test_main.h"

#include <cmath>
#include <limits>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

class tst_ElevationFilter : public QObject {
    Q_OBJECT
private slots:
    void filtersSequences_data();
    void filtersSequences();
    void keepsTheLastFiveSamples();
    void notFiniteKeepsTheLastStableValue();
    void resetStartsOver();
};

void tst_ElevationFilter::filtersSequences_data() {
    QTest::addColumn<QList<double>>("samples");
    QTest::addColumn<QList<double>>("results");
    // 80 jumps 69 from 11: pulled to 11 + 0.2 * 69 = 24.8, then 0.9 * 24.8 + 0.1 * 15.27.
    QTest::newRow("a jump is pulled in")
        << QList<double>{10, 11, 80} << QList<double>{10, 11, 0.9 * 24.8 + 0.1 * 45.8 / 3};
    QTest::newRow("the first two pass unfiltered")
        << QList<double>{30, 40} << QList<double>{30, 40};
    // 50 exceeds 45, so the second result is 0 + 0.2 × 50 = 10, even though smoothing hasn't
    // started yet.
    QTest::newRow("the second obeys the jump rule") << QList<double>{0, 50} << QList<double>{0, 10};
    QTest::newRow("a jump of exactly 45 stands") << QList<double>{0, 45} << QList<double>{0, 45};
    QTest::newRow("smoothing from the third")
        << QList<double>{20, 22, 24} << QList<double>{20, 22, 0.9 * 24 + 0.1 * 22};
    // The drop of 56 from 61 is pulled to 61 − 0.2 × 56 = 49.8, and the mean is (60 + 61 + 49.8) /
    // 3.
    QTest::newRow("a fall is pulled in too")
        << QList<double>{60, 61, 5} << QList<double>{60, 61, 0.9 * 49.8 + 0.1 * 170.8 / 3};
}

void tst_ElevationFilter::filtersSequences() {
    QFETCH(QList<double>, samples);
    QFETCH(QList<double>, results);
    ElevationFilter filter;
    for (int i = 0; i < samples.size(); ++i) {
        const double out = filter._applyStabilityFilter(samples[i]);
        QVERIFY2(std::abs(out - results[i]) < 1e-9,
                 qPrintable(QString("sample %1 gave %2").arg(i).arg(out, 0, 'g', 17)));
        // lastStableElevation() follows every returned value.
        QCOMPARE(filter.lastStableElevation(), out);
    }
}

void tst_ElevationFilter::keepsTheLastFiveSamples() {
    ElevationFilter filter;
    for (double x : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0})
        filter._applyStabilityFilter(x);
    QCOMPARE(filter.elevationHistory(), (QList<double>{3, 4, 5, 6, 7}));
    // The mean runs over the five held: 0.9 * 8 + 0.1 * (4 + 5 + 6 + 7 + 8) / 5.
    QCOMPARE(filter._applyStabilityFilter(8), 0.9 * 8 + 0.1 * 6);
}

void tst_ElevationFilter::notFiniteKeepsTheLastStableValue() {
    ElevationFilter filter;
    filter._applyStabilityFilter(12);
    // Neither NaN nor infinity enters the history; both return 12.
    QCOMPARE(filter._applyStabilityFilter(kNaN), 12.0);
    QCOMPARE(filter._applyStabilityFilter(std::numeric_limits<double>::infinity()), 12.0);
    QCOMPARE(filter.elevationHistory(), QList<double>{12});
}

void tst_ElevationFilter::resetStartsOver() {
    ElevationFilter filter;
    for (double x : {10.0, 11.0, 80.0})
        filter._applyStabilityFilter(x);
    filter.reset();
    QVERIFY(filter.elevationHistory().isEmpty());
    QCOMPARE(filter.lastStableElevation(), 0.0);
    // After the reset nothing of the old history pulls the next samples.
    QCOMPARE(filter._applyStabilityFilter(70), 70.0);
    // 71 is only the second sample since the reset, so it is still unsmoothed.
    QCOMPARE(filter._applyStabilityFilter(71), 71.0);
}

SKELVOR_TEST_MAIN(tst_ElevationFilter)
#include "tst_elevation_filter.moc"
