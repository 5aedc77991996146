/*
 * Checks the helpers of GridLocatorGeometry one at a time. These cover encoding a point as a
 * Maidenhead locator of 2 to 8 characters, bearing and signed longitude difference across the date
 * line, slant range and elevation towards a satellite, the three-stroke arrow that points at it,
 * and the choice to start, keep or stop the approach banner. Only that last choice touches shared
 * state: it reads the history in ISSTrajectoryPredictor, so each of its rows clears the history,
 * feeds one position and clears it again. Non-finite and out-of-range inputs get their own rows
 * throughout.
 */
#include "grid_locator/grid_locator_geometry.h"

#include "grid_locator/controllers/utils/iss_trajectory_predictor.h"

#include "support/test_main.h"

#include <cmath>
#include <limits>

using Action = GridLocatorGeometry::PassAlertAction;
// Registering the alias lets the data rows carry a PassAlertAction in a QTest column.
Q_DECLARE_METATYPE(Action)

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Compares both coordinates within the tolerance, since results that come out of trigonometry
// rarely match exactly.
bool near(const LatLng& a, const LatLng& b, double tolerance = 1e-9) {
    return std::abs(a.latitude - b.latitude) < tolerance &&
           std::abs(a.longitude - b.longitude) < tolerance;
}

// The footprint radius the position service gives a satellite at 408 km.
constexpr double kStationRadius = 20.83;

// Every position shares altitude 408, one timestamp, the same other figures and kStationRadius, so
// rows differ only in the sub-satellite point.
SatellitePosition station(const LatLng& where) {
    return SatellitePosition("ISS", where, 408, QDateTime::fromSecsSinceEpoch(1740830400), 7.668,
                             kStationRadius);
}
} // namespace

class tst_GridLocatorGeometry : public QObject {
    Q_OBJECT
private slots:
    void encodesLocators_data();
    void encodesLocators();
    void bearingAndShortestDifference_data();
    void bearingAndShortestDifference();
    void lookAngles_data();
    void lookAngles();
    void elevationFallsBackWhenNotComputable();
    void arrowPointsAQuarterOfTheWay_data();
    void arrowPointsAQuarterOfTheWay();
    void noArrow_data();
    void noArrow();
    void footprintApproach_data();
    void footprintApproach();
};

// London worked through: (lon + 180) / 20 = 8.99 gives I, the ninth letter, and (lat + 90) / 10 =
// 14.15 gives O, the fifteenth. The remainders 19.87 / 2 and 1.5 / 1 give the digits 9 and 1, so
// the locator starts IO91.
void tst_GridLocatorGeometry::encodesLocators_data() {
    QTest::addColumn<LatLng>("point");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("locator");
    const LatLng london{51.5, -0.1275};
    QTest::newRow("field") << london << 2 << "IO";
    QTest::newRow("square") << london << 4 << "IO91";
    QTest::newRow("sub-square") << london << 6 << "IO91wm";
    QTest::newRow("extended square") << london << 8 << "IO91wm40";
    // Precision above 8 is clamped to 8, and 0 is raised to a field, so these rows only ever
    // expect 2, 4, 6 or 8 characters.
    QTest::newRow("never more than 8") << london << 10 << "IO91wm40";
    QTest::newRow("precision 0 is a field") << london << 0 << "IO";
    QTest::newRow("origin") << LatLng{0, 0} << 8 << "JJ00aa00";
    QTest::newRow("south-west corner") << LatLng{-90, -180} << 8 << "AA00aa00";
    // The values 90 and 180 would index one past the last letter and digit, so they are placed in
    // the last cells instead.
    QTest::newRow("north-east corner falls into the last cells")
        << LatLng{90, 180} << 8 << "RR99xx99";
    QTest::newRow("Munich") << LatLng{48.1458333, 11.625} << 6 << "JN58td";
    // Latitude beyond ±90, longitude beyond ±180, NaN and infinity all give the text INVALID
    // instead of a locator.
    QTest::newRow("latitude 91") << LatLng{91, 0} << 6 << "INVALID";
    QTest::newRow("longitude -180.5") << LatLng{0, -180.5} << 6 << "INVALID";
    QTest::newRow("latitude NaN") << LatLng{kNaN, 0} << 4 << "INVALID";
    QTest::newRow("longitude infinite") << LatLng{0, kInf} << 4 << "INVALID";
}

void tst_GridLocatorGeometry::encodesLocators() {
    QFETCH(LatLng, point);
    QFETCH(int, precision);
    QFETCH(QString, locator);
    QCOMPARE(GridLocatorGeometry::_latLngToMaidenhead(point, precision), locator);
}

// Bearings are in degrees clockwise from north. The difference is the signed shortest longitude
// change, positive eastward, so 170 to -170 is +20 and not -340.
void tst_GridLocatorGeometry::bearingAndShortestDifference_data() {
    QTest::addColumn<LatLng>("from");
    QTest::addColumn<LatLng>("to");
    QTest::addColumn<double>("bearing");
    QTest::addColumn<double>("difference");
    QTest::newRow("due east") << LatLng{0, 0} << LatLng{0, 10} << 90.0 << 10.0;
    QTest::newRow("due north") << LatLng{0, 0} << LatLng{10, 0} << 0.0 << 0.0;
    QTest::newRow("due west") << LatLng{0, 10} << LatLng{0, 0} << 270.0 << -10.0;
    QTest::newRow("due south") << LatLng{10, 0} << LatLng{0, 0} << 180.0 << 0.0;
    QTest::newRow("east across the date line") << LatLng{0, 170} << LatLng{0, -170} << 90.0 << 20.0;
    QTest::newRow("west across the date line")
        << LatLng{0, -170} << LatLng{0, 170} << 270.0 << -20.0;
}

void tst_GridLocatorGeometry::bearingAndShortestDifference() {
    QFETCH(LatLng, from);
    QFETCH(LatLng, to);
    QFETCH(double, bearing);
    QFETCH(double, difference);
    const double b = GridLocatorGeometry::_calculateBearingWithDateLine(from, to);
    QVERIFY2(std::abs(b - bearing) < 1e-9, qPrintable(QString::number(b, 'g', 17)));
    // The bearing stays in [0, 360), so due north comes back as 0 and never as 360.
    QVERIFY(b >= 0 && b < 360);
    const double d =
        GridLocatorGeometry::_calculateShortestLongitudeDifference(from.longitude, to.longitude);
    QVERIFY2(std::abs(d - difference) < 1e-9, qPrintable(QString::number(d, 'g', 17)));
}

// An altitude of 0, one above 2000, or one that is not finite is replaced by 408, so those three
// rows repeat the ten-degree row's figures. A device height of 20 km is treated as 0.
void tst_GridLocatorGeometry::lookAngles_data() {
    QTest::addColumn<LatLng>("device");
    QTest::addColumn<LatLng>("satellite");
    QTest::addColumn<double>("altitudeKm");
    QTest::addColumn<double>("heightKm");
    QTest::addColumn<double>("rangeKm");
    QTest::addColumn<double>("elevation");
    QTest::newRow("ten degrees away")
        << LatLng{0, 0} << LatLng{0, 10} << 408.0 << 0.0 << 1216.03 << 14.53;
    QTest::newRow("device at 20 km counts as height 0")
        << LatLng{0, 0} << LatLng{0, 5} << 408.0 << 20.0 << 703.67 << 32.90;
    QTest::newRow("altitude 0 counts as 408")
        << LatLng{0, 0} << LatLng{0, 10} << 0.0 << 0.0 << 1216.03 << 14.53;
    QTest::newRow("altitude above 2000 counts as 408")
        << LatLng{0, 0} << LatLng{0, 10} << 35786.0 << 0.0 << 1216.03 << 14.53;
    QTest::newRow("altitude not finite counts as 408")
        << LatLng{0, 0} << LatLng{0, 10} << kNaN << 0.0 << 1216.03 << 14.53;
    // Straight above, the range is the altitude less the device height, for example 408 - 1 = 407
    // km.
    QTest::newRow("straight above")
        << LatLng{10, 20} << LatLng{10, 20} << 408.0 << 0.0 << 408.0 << 90.0;
    QTest::newRow("straight above a device at 1 km")
        << LatLng{10, 20} << LatLng{10, 20} << 408.0 << 1.0 << 407.0 << 90.0;
    // Equal heights straight above give a range of 0 and an elevation of 89, not 90.
    QTest::newRow("satellite at 5 km straight above a device at 5 km")
        << LatLng{0, 0} << LatLng{0, 0} << 5.0 << 5.0 << 0.0 << 89.0;
    QTest::newRow("below the horizon")
        << LatLng{0, 0} << LatLng{0, 40} << 408.0 << 0.0 << 4513.88 << -15.13;
}

void tst_GridLocatorGeometry::lookAngles() {
    QFETCH(LatLng, device);
    QFETCH(LatLng, satellite);
    QFETCH(double, altitudeKm);
    QFETCH(double, heightKm);
    QFETCH(double, rangeKm);
    QFETCH(double, elevation);
    const double range =
        GridLocatorGeometry::_calculateAccurateISSDistance(device, satellite, altitudeKm, heightKm)
            .slantRange;
    // -99 is the value returned when the elevation cannot be computed. No row expects it, so a
    // wrongly taken fallback fails the row.
    const double angle = GridLocatorGeometry::_calculateProfessionalElevation(
        device, satellite, altitudeKm, heightKm, -99.0);
    // Tolerances grow with size. Ranges allow 0.01 km, or 0.001 % above 1000 km (0.045 km at
    // 4513.88 km). Elevations allow 0.01 degree, or 0.1 % above 10 degrees.
    QVERIFY2(std::abs(range - rangeKm) < 0.01 * std::max(1.0, rangeKm / 1000),
             qPrintable(QString::number(range, 'f', 3)));
    QVERIFY2(std::abs(angle - elevation) < 0.01 * std::max(1.0, std::abs(elevation) / 10),
             qPrintable(QString::number(angle, 'f', 3)));
}

// A NaN device latitude makes the elevation return the fallback it is given (33.5 here), and the
// distance a slant range of 0.
void tst_GridLocatorGeometry::elevationFallsBackWhenNotComputable() {
    QCOMPARE(GridLocatorGeometry::_calculateProfessionalElevation({kNaN, 0}, {0, 10}, 408, 0, 33.5),
             33.5);
    QCOMPARE(
        GridLocatorGeometry::_calculateAccurateISSDistance({kNaN, 0}, {0, 10}, 408, 0).slantRange,
        0.0);
}

void tst_GridLocatorGeometry::arrowPointsAQuarterOfTheWay_data() {
    QTest::addColumn<LatLng>("device");
    QTest::addColumn<LatLng>("satellite");
    QTest::addColumn<double>("elevation");
    QTest::addColumn<LatLng>("tip");
    QTest::addColumn<LatLng>("leftHead");
    QTest::addColumn<LatLng>("rightHead");
    QTest::addColumn<QRgb>("color");
    // The colour follows elevation: 14.5, 20 and 30 share one colour, 5 and 10 share another, and
    // 0 has a third.
    QTest::newRow("high") << LatLng{0, 0} << LatLng{0, 10} << 14.5 << LatLng{0, 2.5}
                          << LatLng{-0.1875, 2.125} << LatLng{0.1875, 2.125} << QRgb(0xFF43A047);
    QTest::newRow("low") << LatLng{0, 0} << LatLng{0, 10} << 5.0 << LatLng{0, 2.5}
                         << LatLng{-0.1875, 2.125} << LatLng{0.1875, 2.125} << QRgb(0xFFFB8C00);
    QTest::newRow("at 10 still low")
        << LatLng{0, 0} << LatLng{0, 10} << 10.0 << LatLng{0, 2.5} << LatLng{-0.1875, 2.125}
        << LatLng{0.1875, 2.125} << QRgb(0xFFFB8C00);
    QTest::newRow("on the horizon")
        << LatLng{0, 0} << LatLng{0, 10} << 0.0 << LatLng{0, 2.5} << LatLng{-0.1875, 2.125}
        << LatLng{0.1875, 2.125} << QRgb(0xFFE53935);
    QTest::newRow("due north") << LatLng{0, 0} << LatLng{8, 0} << 30.0 << LatLng{2, 0}
                               << LatLng{1.7, 0.15} << LatLng{1.7, -0.15} << QRgb(0xFF43A047);
    // Across the date line the arrow takes the short way and its tip wraps round.
    QTest::newRow("across the date line")
        << LatLng{0, 179} << LatLng{0, -177} << 20.0 << LatLng{0, 180} << LatLng{-0.075, 179.85}
        << LatLng{0.075, 179.85} << QRgb(0xFF43A047);
    // From 179 to -177 is 4 degrees east, so the tip is 1 degree on at 180 and the heads are 0.15
    // back at 179.85. From 179 to -173 is 8 degrees, so the tip at 181 is written as -179 and the
    // heads at 180.7 as -179.3.
    QTest::newRow("tip past the date line")
        << LatLng{0, 179} << LatLng{0, -173} << 20.0 << LatLng{0, -179} << LatLng{-0.15, -179.3}
        << LatLng{0.15, -179.3} << QRgb(0xFF43A047);
}

void tst_GridLocatorGeometry::arrowPointsAQuarterOfTheWay() {
    QFETCH(LatLng, device);
    QFETCH(LatLng, satellite);
    QFETCH(double, elevation);
    QFETCH(LatLng, tip);
    QFETCH(LatLng, leftHead);
    QFETCH(LatLng, rightHead);
    QFETCH(QRgb, color);
    const QList<MapPolyline> arrow =
        GridLocatorGeometry::_buildDirectionalArrow(device, satellite, elevation);
    // The arrow is one shaft from the device to the tip plus two head strokes from the tip; each
    // stroke has two points and a width of 4.
    QCOMPARE(arrow.size(), 3);
    for (const MapPolyline& line : arrow) {
        QCOMPARE(line.points.size(), 2);
        QCOMPARE(line.width, 4.0);
        QCOMPARE(line.color.rgba(), color);
    }
    // The shaft must start exactly at the device, so it is compared with no tolerance.
    QCOMPARE(arrow[0].points[0], device);
    QVERIFY(near(arrow[0].points[1], tip));
    QVERIFY(near(arrow[1].points[0], tip));
    QVERIFY(near(arrow[2].points[0], tip));
    QVERIFY2(near(arrow[1].points[1], leftHead),
             qPrintable(QString("%1, %2")
                            .arg(arrow[1].points[1].latitude, 0, 'g', 12)
                            .arg(arrow[1].points[1].longitude, 0, 'g', 12)));
    QVERIFY2(near(arrow[2].points[1], rightHead),
             qPrintable(QString("%1, %2")
                            .arg(arrow[2].points[1].latitude, 0, 'g', 12)
                            .arg(arrow[2].points[1].longitude, 0, 'g', 12)));
}

// Each row must give no strokes at all: the same point, a gap of 0.0003 degree, a non-finite
// coordinate, or two points close to the pole on opposite sides of it.
void tst_GridLocatorGeometry::noArrow_data() {
    QTest::addColumn<LatLng>("device");
    QTest::addColumn<LatLng>("satellite");
    QTest::newRow("device on the sub-satellite point") << LatLng{12, 34} << LatLng{12, 34};
    QTest::newRow("closer than the arrow can show") << LatLng{12, 34} << LatLng{12, 34.0003};
    QTest::newRow("device latitude NaN") << LatLng{kNaN, 0} << LatLng{0, 10};
    QTest::newRow("satellite longitude infinite") << LatLng{0, 0} << LatLng{0, kInf};
    // A head stroke would reach past the pole.
    QTest::newRow("head past the pole") << LatLng{89.999, -10} << LatLng{89.999, 170};
}

void tst_GridLocatorGeometry::noArrow() {
    QFETCH(LatLng, device);
    QFETCH(LatLng, satellite);
    QVERIFY(GridLocatorGeometry::_buildDirectionalArrow(device, satellite, 20).isEmpty());
}

// The device is at (0, 0). Rows at -23 and +23 are equally far from it yet expect different
// actions, so the side the satellite is on decides, not only the distance. An inactive banner can
// only start or keep, and an active one can only keep or stop.
void tst_GridLocatorGeometry::footprintApproach_data() {
    QTest::addColumn<LatLng>("satellite");
    QTest::addColumn<bool>("active");
    QTest::addColumn<Action>("action");
    QTest::newRow("coming from the west starts the banner")
        << LatLng{0, -23} << false << Action::Start;
    QTest::newRow("an active banner stays on while coming")
        << LatLng{0, -23} << true << Action::Keep;
    QTest::newRow("gone to the east starts nothing") << LatLng{0, 23} << false << Action::Keep;
    QTest::newRow("gone to the east stops the banner") << LatLng{0, 23} << true << Action::Stop;
    QTest::newRow("inside the footprint") << LatLng{0, 5} << false << Action::Start;
    QTest::newRow("far away") << LatLng{0, 120} << false << Action::Keep;
    QTest::newRow("far away stops") << LatLng{0, 120} << true << Action::Stop;
}

void tst_GridLocatorGeometry::footprintApproach() {
    QFETCH(LatLng, satellite);
    QFETCH(bool, active);
    QFETCH(Action, action);
    // The predictor's history is shared, so clearing it before and after each row keeps one row's
    // position from steering the next.
    ISSTrajectoryPredictor::clear();
    const SatellitePosition position = station(satellite);
    ISSTrajectoryPredictor::addPosition(position);
    QCOMPARE(GridLocatorGeometry::_checkUpcomingFootprintPass(position, {0, 0}, active), action);
    ISSTrajectoryPredictor::clear();
}

SKELVOR_TEST_MAIN(tst_GridLocatorGeometry)
#include "tst_grid_locator_geometry.moc"
