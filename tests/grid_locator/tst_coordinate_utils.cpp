/*
 * Data-driven Qt tests for the coordinate helpers: decoding Maidenhead locators to points, reading
 * "lat,lng" text with a locator as fallback, great-circle distance across the date line, two ways
 * of keeping longitudes in range, and the rings drawn round a centre. Each *_data slot fills a
 * table, and the slot of the same name fetches each row and checks it. Points are compared with
 * comparePoint at 1e-9 degrees. Boundary rings are compared point by point with geodesicRing.
 */
#include "grid_locator/controllers/utils/coordinate_utils.h"

#include "support/map_fixtures.h"
#include "support/test_main.h"

#include <cmath>
#include <limits>
#include <optional>

// Registered so an optional point and an optional longitude can be table columns read by QFETCH.
Q_DECLARE_METATYPE(std::optional<LatLng>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {
// Non-finite inputs for the longitude rows, and an empty optional that marks "no point" in the
// expected column.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const std::optional<LatLng> kNone;

// Passes when both are empty; otherwise both must hold a point within 1e-9 degrees on each axis.
// QCOMPARE returns from the function on a mismatch, so actual is only dereferenced once it is
// known to hold a value.
void comparePoint(const std::optional<LatLng>& actual, const std::optional<LatLng>& expected) {
    QCOMPARE(actual.has_value(), expected.has_value());
    if (!expected)
        return;
    // The failure message prints 17 significant digits so that a near miss shows.
    QVERIFY2(std::abs(actual->latitude - expected->latitude) < 1e-9,
             qPrintable(QString::number(actual->latitude, 'g', 17)));
    QVERIFY2(std::abs(actual->longitude - expected->longitude) < 1e-9,
             qPrintable(QString::number(actual->longitude, 'g', 17)));
}
} // namespace

class tst_CoordinateUtils : public QObject {
    Q_OBJECT
private slots:
    void decodesLocators_data();
    void decodesLocators();
    void parsesCoordinatesOrLocators_data();
    void parsesCoordinatesOrLocators();
    void distanceAcrossTheDateLine_data();
    void distanceAcrossTheDateLine();
    void normalizesLongitudes_data();
    void normalizesLongitudes();
    void wrapsLongitudesByWholeTurns_data();
    void wrapsLongitudesByWholeTurns();
    void boundaryMatchesTheDirectFormula_data();
    void boundaryMatchesTheDirectFormula();
    void footprintOfTheStationRoundTheOrigin();
    void footprintRoundAPoleWindsOnce();
};

// Munich traced: J and N give the field corner (lat 40, lon 0), 5 and 8 add 10° of longitude and
// 8° of latitude, t (index 19) adds 19/12° and d (index 3) adds 3/24°. A full locator decodes to
// the centre, half a sub-square further on: lat 48 + 3/24 + 1/48 ≈ 48.1458, lon 10 + 19/12 + 1/24
// = 11.625.
void tst_CoordinateUtils::decodesLocators_data() {
    QTest::addColumn<QString>("locator");
    QTest::addColumn<std::optional<LatLng>>("expected");
    const std::optional<LatLng> munich = LatLng{48.0 + 3.0 / 24 + 1.0 / 48, 11.625};
    QTest::newRow("sub-square") << "JN58td" << munich;
    QTest::newRow("mixed case") << "jn58TD" << munich;
    QTest::newRow("blanks round it") << "  jn58td " << munich;
    // A four-character locator decodes to the centre of its 2° by 1° square: (48 + 0.5, 10 + 1).
    QTest::newRow("square") << "jn58" << std::optional<LatLng>(LatLng{48.5, 11.0});
    QTest::newRow("field") << "JN" << std::optional<LatLng>(LatLng{45.0, 10.0});
    // With an odd length the last character is dropped, and the point is the south-west corner of
    // what remains rather than its centre: JN gives (40, 0).
    QTest::newRow("odd length: corner of the field")
        << "JN5" << std::optional<LatLng>(LatLng{40.0, 0.0});
    QTest::newRow("odd length: corner of the sub-square")
        << "JN58td4" << std::optional<LatLng>(LatLng{48.125, 10.0 + 19.0 / 12});
    // The seventh and eighth characters add steps of 1/120° in longitude and 1/240° in latitude;
    // the centre lies half a step further on each axis.
    QTest::newRow("extended square")
        << "IO91wm40"
        << std::optional<LatLng>(LatLng{51.0 + 12.0 / 24 + 0.0 / 240 + 1.0 / 480,
                                        -2.0 + 22.0 / 12 + 4.0 / 120 + 1.0 / 240});
    QTest::newRow("past 8 characters only the first 8 count, as a corner")
        << "IO91wm40xx"
        << std::optional<LatLng>(LatLng{51.0 + 12.0 / 24, -2.0 + 22.0 / 12 + 4.0 / 120});
    // The smallest cell at the south-west corner decodes to its centre, half a cell in from (-90,
    // -180).
    QTest::newRow("south-west corner of the globe")
        << "AA00aa00" << std::optional<LatLng>(LatLng{-90 + 1.0 / 480, -180 + 1.0 / 240});
    // Z is letter index 25, so the west edge of the field would be -180 + 25 × 20 = 320.
    QTest::newRow("longitude 320 is off the globe") << "ZZ" << kNone;
    QTest::newRow("one character") << "J" << kNone;
    // Only blanks: after trimming there is nothing left to decode.
    QTest::newRow("nothing") << "   " << kNone;
}

void tst_CoordinateUtils::decodesLocators() {
    QFETCH(QString, locator);
    QFETCH(std::optional<LatLng>, expected);
    comparePoint(CoordinateUtils::maidenheadToLatLng(locator), expected);
}

void tst_CoordinateUtils::parsesCoordinatesOrLocators_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<LatLng>>("expected");
    QTest::newRow("blanks round the comma")
        << "51.5 , -0.1275" << std::optional<LatLng>(LatLng{51.5, -0.1275});
    QTest::newRow("blanks round the text")
        << "  -33.8688,151.2093  " << std::optional<LatLng>(LatLng{-33.8688, 151.2093});
    QTest::newRow("the globe's corners") << "-90,180" << std::optional<LatLng>(LatLng{-90, 180});
    // 91 is no valid latitude, and the text then fails as a locator too, so there is no point.
    QTest::newRow("latitude out of range, then no locator") << "91,10" << kNone;
    QTest::newRow("longitude out of range") << "10,181" << kNone;
    QTest::newRow("three parts") << "1,2,3" << kNone;
    QTest::newRow("not numbers") << "a,b" << kNone;
    // Text that isn't two numbers is tried as a locator; here it gives the centre of JN58.
    QTest::newRow("locator") << " JN58 " << std::optional<LatLng>(LatLng{48.5, 11.0});
}

void tst_CoordinateUtils::parsesCoordinatesOrLocators() {
    QFETCH(QString, text);
    QFETCH(std::optional<LatLng>, expected);
    comparePoint(CoordinateUtils::parseGridOrCoordinates(text), expected);
}

// The expected kilometres fit a sphere of radius 6371 km: 2° of the equator is 2 × π/180 × 6371 ≈
// 222.39, 1° of latitude is ≈ 111.19, and the antipodes are π × 6371 ≈ 20015.09 apart. The
// date-line rows must take the short 2° way, not the 358° one.
void tst_CoordinateUtils::distanceAcrossTheDateLine_data() {
    QTest::addColumn<LatLng>("a");
    QTest::addColumn<LatLng>("b");
    QTest::addColumn<double>("km");
    QTest::newRow("across the date line") << LatLng{0, 179} << LatLng{0, -179} << 222.39;
    QTest::newRow("the other way") << LatLng{0, -179} << LatLng{0, 179} << 222.39;
    QTest::newRow("one degree of latitude") << LatLng{10, 20} << LatLng{11, 20} << 111.19;
    QTest::newRow("same point") << LatLng{48, 11} << LatLng{48, 11} << 0.0;
    QTest::newRow("antipodes: half the circumference")
        << LatLng{10, 20} << LatLng{-10, -160} << 20015.09;
}

void tst_CoordinateUtils::distanceAcrossTheDateLine() {
    QFETCH(LatLng, a);
    QFETCH(LatLng, b);
    QFETCH(double, km);
    const double d = CoordinateUtils::calculateDistanceWithDateLine(a, b);
    // The tolerance is 0.01 km, and the failure message shows four decimals.
    QVERIFY2(std::abs(d - km) < 0.01, qPrintable(QString::number(d, 'f', 4)));
}

// normalizeLongitude takes a track's previous longitude and the new one. A non-finite new value
// falls back to the previous one, or to 0 when there is none. Without a previous value, values
// past ±180 are clamped. A step across the date line is kept as given, not unwrapped.
void tst_CoordinateUtils::normalizesLongitudes_data() {
    QTest::addColumn<std::optional<double>>("previous");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("expected");
    const std::optional<double> none;
    QTest::newRow("NaN without a previous") << none << kNaN << 0.0;
    QTest::newRow("infinity keeps the previous") << std::optional<double>(12.5) << kInf << 12.5;
    QTest::newRow("clamped without a previous") << none << 200.0 << 180.0;
    QTest::newRow("clamped below") << none << -200.0 << -180.0;
    QTest::newRow("small step") << std::optional<double>(10.0) << 10.06 << 10.06;
    // A NaN previous value doesn't hold back a finite new one.
    QTest::newRow("previous not finite") << std::optional<double>(kNaN) << 45.0 << 45.0;
    // A satellite crossing the date line between two points goes on from the other side.
    QTest::newRow("jump east to west") << std::optional<double>(179.9) << -179.9 << -179.9;
    QTest::newRow("jump west to east") << std::optional<double>(-179.9) << 179.9 << 179.9;
}

void tst_CoordinateUtils::normalizesLongitudes() {
    QFETCH(std::optional<double>, previous);
    QFETCH(double, longitude);
    QFETCH(double, expected);
    QCOMPARE(CoordinateUtils::normalizeLongitude(previous, longitude), expected);
}

// The expected values are shifted by whole turns of 360° into [-180, 180], and both ends stay as
// they are. So 540 − 360 = 180 stays 180, and 3610 − 10 × 360 = 10.
void tst_CoordinateUtils::wrapsLongitudesByWholeTurns_data() {
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("expected");
    QTest::newRow("inside") << 100.0 << 100.0;
    QTest::newRow("180 stays") << 180.0 << 180.0;
    QTest::newRow("-180 stays") << -180.0 << -180.0;
    QTest::newRow("one turn east") << 190.0 << -170.0;
    QTest::newRow("one turn west") << -190.0 << 170.0;
    QTest::newRow("a turn and a half") << 540.0 << 180.0;
    QTest::newRow("many turns") << 3610.0 << 10.0;
}

void tst_CoordinateUtils::wrapsLongitudesByWholeTurns() {
    QFETCH(double, longitude);
    QFETCH(double, expected);
    QCOMPARE(CoordinateUtils::wrapLongitude(longitude), expected);
}

// The centres are chosen to cross the date line, to enclose either pole and to give a wide circle.
// The zero-radius row must still give a full-length ring. 2222940 m is the same ground radius the
// footprint tests below expect.
void tst_CoordinateUtils::boundaryMatchesTheDirectFormula_data() {
    QTest::addColumn<LatLng>("centre");
    QTest::addColumn<double>("metres");
    QTest::newRow("origin") << LatLng{0, 0} << 2222940.0;
    QTest::newRow("across the date line") << LatLng{-35, 178} << 2500000.0;
    QTest::newRow("round the north pole") << LatLng{80, 0} << 2222940.0;
    QTest::newRow("round the south pole") << LatLng{-85, -120} << 3000000.0;
    QTest::newRow("coverage circle") << LatLng{48.1, 11.6} << 7000000.0;
    QTest::newRow("zero radius") << LatLng{10, 10} << 0.0;
}

void tst_CoordinateUtils::boundaryMatchesTheDirectFormula() {
    QFETCH(LatLng, centre);
    QFETCH(double, metres);
    const QList<LatLng> ring = CoordinateUtils::generateGeodesicBoundary(centre, metres);
    const QList<LatLng> direct = geodesicRing(centre, metres);
    // 4321 points means 4320 bearings spaced 1/12° apart plus a closing point equal to the first.
    // The footprint test bears this out: index 1080 is bearing 90 and index 2160 is bearing 180.
    QCOMPARE(ring.size(), 4321);
    QCOMPARE(direct.size(), 4321);
    // Fails at the first point that is off by more than 1e-9° on either axis, printing both
    // values.
    for (int i = 0; i < ring.size(); ++i) {
        if (std::abs(ring[i].latitude - direct[i].latitude) > 1e-9 ||
            std::abs(ring[i].longitude - direct[i].longitude) > 1e-9)
            QFAIL(qPrintable(QString("point %1: (%2, %3), direct (%4, %5)")
                                 .arg(i)
                                 .arg(ring[i].latitude, 0, 'g', 17)
                                 .arg(ring[i].longitude, 0, 'g', 17)
                                 .arg(direct[i].latitude, 0, 'g', 17)
                                 .arg(direct[i].longitude, 0, 'g', 17)));
    }
}

// The first point is due north of the centre at 19.969018° of arc, which on a sphere of radius
// 6378.137 km is 2222.94 km.
void tst_CoordinateUtils::footprintOfTheStationRoundTheOrigin() {
    const QList<LatLng> ring = CoordinateUtils::generateSatelliteFootprint({0, 0}, 408);
    QCOMPARE(ring.size(), 4321);
    QVERIFY2(std::abs(ring.first().latitude - 19.969018) < 1e-6,
             qPrintable(QString::number(ring.first().latitude, 'f', 8)));
    QVERIFY(std::abs(ring.first().longitude) < 1e-12);
    QVERIFY(std::abs(ring.last().latitude - ring.first().latitude) < 1e-9);
    QVERIFY(std::abs(ring.last().longitude - ring.first().longitude) < 1e-9);
    // East at bearing 90, south at 180, and a ground radius of 2222.94 km all round.
    QVERIFY(ring[1080].longitude > 19.9 && std::abs(ring[1080].latitude) < 1e-9);
    QVERIFY(std::abs(ring[2160].latitude + ring.first().latitude) < 1e-9);
    // calculateDistanceWithDateLine works on a 6371 km sphere, so its result is scaled by
    // 6378.137/6371 before it is compared with the ground radius. Indices 517 and 3333 check
    // bearings that are not multiples of 90.
    for (int i : {0, 517, 1080, 2160, 3333})
        QVERIFY(std::abs(CoordinateUtils::calculateDistanceWithDateLine({0, 0}, ring[i]) *
                             6378.137 / 6371.0 -
                         2222.94) < 0.01);
}

// With the centre at 80° north, a 19.97° radius passes over the pole. So the northward first point
// lands on the far meridian λ + 180 = 210, left unwrapped, and after one full turn of falling
// longitudes the ring ends at λ − 180 = −150.
void tst_CoordinateUtils::footprintRoundAPoleWindsOnce() {
    const double lambda = 30.0;
    const QList<LatLng> ring = CoordinateUtils::generateSatelliteFootprint({80, lambda}, 408);
    QCOMPARE(ring.size(), 4321);
    QVERIFY2(std::abs(ring.first().longitude - (lambda + 180)) < 1e-9,
             qPrintable(QString::number(ring.first().longitude, 'g', 17)));
    QVERIFY2(std::abs(ring.last().longitude - (lambda - 180)) < 1e-9,
             qPrintable(QString::number(ring.last().longitude, 'g', 17)));
    QVERIFY(std::abs(ring.last().latitude - ring.first().latitude) < 1e-9);
    // The longitudes run down steadily, without a jump, so the map sees one cap over the pole.
    for (int i = 1; i < ring.size(); ++i)
        QVERIFY(ring[i].longitude <= ring[i - 1].longitude + 1e-12);
}

SKELVOR_TEST_MAIN(tst_CoordinateUtils)
#include "tst_coordinate_utils.moc"
