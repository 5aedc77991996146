/*
 * Tests SkyPlotGeometry's pure functions: where an azimuth falls on screen, the plot and dial
 * radii for a width, and how far from the centre an elevation lies. They also cover which azimuth
 * marks a pass's peak with or without [azimuth, elevation] samples, the peak label and its colour
 * bands, and the fixed-size arrow head. near() compares points within a tolerance, and length()
 * gives a vector's length.
 */
#include "passes/sky_plot_geometry.h"

#include "support/test_main.h"

#include <cmath>

namespace {

// Compares each coordinate separately against eps.
bool near(const QPointF& a, const QPointF& b, double eps = 1e-9) {
    return std::abs(a.x() - b.x()) < eps && std::abs(a.y() - b.y()) < eps;
}

double length(const QPointF& p) {
    return std::hypot(p.x(), p.y());
}

} // namespace

class tst_SkyPlotGeometry : public QObject {
    Q_OBJECT
private slots:
    void directionsOnScreen_data();
    void directionsOnScreen();
    void plotRadiusFollowsWidth();
    void peakWithoutSamples_data();
    void peakWithoutSamples();
    void peakFromSamples_data();
    void peakFromSamples();
    void peakPointDistance_data();
    void peakPointDistance();
    void labelAndColour_data();
    void labelAndColour();
    void arrowHasFixedSize_data();
    void arrowHasFixedSize();
};

void tst_SkyPlotGeometry::directionsOnScreen_data() {
    QTest::addColumn<double>("azimuth");
    QTest::addColumn<QPointF>("expected");
    // With centre (100, 100) and radius 10, screen y grows downward, so north lies 10 px up at
    // (100, 90).
    QTest::newRow("north is up") << 0.0 << QPointF(100, 90);
    QTest::newRow("east is right") << 90.0 << QPointF(110, 100);
    QTest::newRow("south is down") << 180.0 << QPointF(100, 110);
    QTest::newRow("west is left") << 270.0 << QPointF(90, 100);
    QTest::newRow("north-east") << 45.0
                                << QPointF(100 + 10 / std::sqrt(2.0), 100 - 10 / std::sqrt(2.0));
}

void tst_SkyPlotGeometry::directionsOnScreen() {
    QFETCH(double, azimuth);
    QFETCH(QPointF, expected);
    QVERIFY(near(SkyPlotGeometry::pointAt(QPointF(100, 100), azimuth, 10), expected));
}

void tst_SkyPlotGeometry::plotRadiusFollowsWidth() {
    // Both plot radii fit half the width less 10: 300 / 2 − 10 = 140. The dial radii fit half the
    // width less 2: 40 / 2 − 2 = 18.
    QCOMPARE(SkyPlotGeometry::plotRadius(300), 140.0);
    QCOMPARE(SkyPlotGeometry::plotRadius(280), 130.0);
    QCOMPARE(SkyPlotGeometry::dialRadius(30), 13.0);
    QCOMPARE(SkyPlotGeometry::dialRadius(40), 18.0);
    // Rings of 30° and 60°, the horizon and the zenith.
    QCOMPARE(SkyPlotGeometry::elevationDistance(140, 0), 140.0);
    QCOMPARE(SkyPlotGeometry::elevationDistance(150, 30), 100.0);
    QCOMPARE(SkyPlotGeometry::elevationDistance(150, 60), 50.0);
    QCOMPARE(SkyPlotGeometry::elevationDistance(150, 90), 0.0);
}

void tst_SkyPlotGeometry::peakWithoutSamples_data() {
    QTest::addColumn<double>("aos");
    QTest::addColumn<double>("los");
    QTest::addColumn<QString>("samples"); // empty: absent
    QTest::addColumn<double>("peak");
    // Without samples, the peak is the middle of the shorter arc from AOS to LOS. For 300 to 20
    // the arc spans 80°, so the peak is 300 + 40 = 340; half turns give 180 in either order.
    QTest::newRow("350 to 10 across north") << 350.0 << 10.0 << "" << 0.0;
    QTest::newRow("10 to 350 across north") << 10.0 << 350.0 << "" << 0.0;
    QTest::newRow("90 to 270, half a turn") << 90.0 << 270.0 << "" << 180.0;
    QTest::newRow("270 to 90, half a turn backwards") << 270.0 << 90.0 << "" << 180.0;
    QTest::newRow("300 to 20") << 300.0 << 20.0 << "" << 340.0;
    QTest::newRow("equal directions") << 123.0 << 123.0 << "" << 123.0;
    // An empty list or an object counts as having no samples, so 350 to 30 gives 10.
    QTest::newRow("empty list counts as none") << 350.0 << 30.0 << "[]" << 10.0;
    QTest::newRow("not a list counts as none") << 350.0 << 30.0 << "{}" << 10.0;
}

void tst_SkyPlotGeometry::peakWithoutSamples() {
    QFETCH(double, aos);
    QFETCH(double, los);
    QFETCH(QString, samples);
    QFETCH(double, peak);
    // An empty string passes nullptr, while [] and {} are parsed and passed by pointer.
    const PassRecord list =
        samples.isEmpty() ? PassRecord() : PassRecord::parse(samples.toStdString());
    const double p = SkyPlotGeometry::peakAzimuth(aos, los, samples.isEmpty() ? nullptr : &list);
    QCOMPARE(p, peak);
    // Whatever the inputs, the result stays in [0, 360).
    QVERIFY(p >= 0 && p < 360);
}

void tst_SkyPlotGeometry::peakFromSamples_data() {
    QTest::addColumn<QString>("samples");
    QTest::addColumn<double>("peak");
    // Each sample is [azimuth, elevation, ...]. The highest elevation picks the azimuth, and a
    // later equal one does not replace it.
    QTest::newRow("highest wins") << "[[10,5,0],[40,30,1],[80,12,2]]" << 40.0;
    QTest::newRow("equal highest: the earlier") << "[[10,5],[40,30],[60,30],[80,12]]" << 40.0;
    // With no elevation above 0, the result falls back to the AOS azimuth, 200.
    QTest::newRow("all at or below the horizon: AOS") << "[[10,0],[40,-2],[80,0]]" << 200.0;
    QTest::newRow("unusable samples skipped")
        << "[[10],\"x\",[\"40\",50],[70,\"60\"],null,[90,20]]" << 90.0;
    QTest::newRow("nothing usable: AOS") << "[[1],[\"a\",\"b\"],5]" << 200.0;
}

void tst_SkyPlotGeometry::peakFromSamples() {
    QFETCH(QString, samples);
    QFETCH(double, peak);
    const PassRecord list = PassRecord::parse(samples.toStdString());
    // The middle of the AOS-LOS arc would be 245: a sample-less answer would show.
    QCOMPARE(SkyPlotGeometry::peakAzimuth(200, 290, &list), peak);
}

void tst_SkyPlotGeometry::peakPointDistance_data() {
    QTest::addColumn<double>("maxElevation");
    QTest::addColumn<double>("distance");
    // Radius 140 and azimuth 90 put the point due east of the centre. The elevation is clamped to
    // 0..90, so 95 gives the centre, −5 the horizon, and 45 half of 140.
    QTest::newRow("above 90 at the centre") << 95.0 << 0.0;
    QTest::newRow("0 on the horizon") << 0.0 << 140.0;
    QTest::newRow("below 0 on the horizon") << -5.0 << 140.0;
    QTest::newRow("45 half way") << 45.0 << 70.0;
}

void tst_SkyPlotGeometry::peakPointDistance() {
    QFETCH(double, maxElevation);
    QFETCH(double, distance);
    const QPointF c(150, 150);
    const QPointF p = SkyPlotGeometry::peakPoint(c, 140, 90, maxElevation);
    QVERIFY(near(p, c + QPointF(distance, 0), 1e-9));
}

void tst_SkyPlotGeometry::labelAndColour_data() {
    QTest::addColumn<double>("maxElevation");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QRgb>("color");
    // Labels have one decimal and are not clamped. Colours change at 50, 25 and 10, and each bound
    // belongs to the higher band.
    QTest::newRow("95 unclamped, green") << 95.0 << "95.0°" << QRgb(0xFF4CAF50);
    QTest::newRow("50 green") << 50.0 << "50.0°" << QRgb(0xFF4CAF50);
    QTest::newRow("49.9 blue") << 49.9 << "49.9°" << QRgb(0xFF2196F3);
    QTest::newRow("27.3 blue though only fair") << 27.3 << "27.3°" << QRgb(0xFF2196F3);
    QTest::newRow("25 blue") << 25.0 << "25.0°" << QRgb(0xFF2196F3);
    QTest::newRow("24.9 deep orange") << 24.9 << "24.9°" << QRgb(0xFFFF5722);
    QTest::newRow("10 deep orange") << 10.0 << "10.0°" << QRgb(0xFFFF5722);
    QTest::newRow("9.9 red") << 9.9 << "9.9°" << QRgb(0xFFF44336);
    QTest::newRow("0 red") << 0.0 << "0.0°" << QRgb(0xFFF44336);
}

void tst_SkyPlotGeometry::labelAndColour() {
    QFETCH(double, maxElevation);
    QFETCH(QString, label);
    QFETCH(QRgb, color);
    QCOMPARE(SkyPlotGeometry::peakLabel(maxElevation), label);
    QCOMPARE(SkyPlotGeometry::peakLabelColor(maxElevation).rgba(), color);
}

void tst_SkyPlotGeometry::arrowHasFixedSize_data() {
    QTest::addColumn<QPointF>("to");
    QTest::newRow("far east") << QPointF(1000, 0);
    QTest::newRow("near south-west") << QPointF(-3, 3);
    QTest::newRow("north") << QPointF(0, -140);
}

void tst_SkyPlotGeometry::arrowHasFixedSize() {
    QFETCH(QPointF, to);
    const QPointF from(0, 0);
    // For any target, the tip lies 36 px from `from` along the direction, the base centre 18 px,
    // and each base corner 6 px from that centre.
    const QPolygonF t = SkyPlotGeometry::arrowTriangle(from, to);
    QCOMPARE(t.size(), 3);
    const QPointF u = to / length(to);
    QVERIFY(near(t[0], 36 * u, 1e-9));
    const QPointF baseCentre = (t[1] + t[2]) / 2;
    QVERIFY(near(baseCentre, 18 * u, 1e-9));
    QVERIFY(std::abs(length(t[1] - baseCentre) - 6) < 1e-9);
    QVERIFY(std::abs(length(t[2] - baseCentre) - 6) < 1e-9);
    // The base stands at right angles to the way.
    const QPointF side = t[1] - t[2];
    QVERIFY(std::abs(side.x() * u.x() + side.y() * u.y()) < 1e-9);
}

SKELVOR_TEST_MAIN(tst_SkyPlotGeometry)
#include "tst_sky_plot_geometry.moc"
