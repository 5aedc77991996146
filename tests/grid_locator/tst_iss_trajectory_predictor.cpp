/*
 * Tests the static trajectory predictor through its public calls: positions go in through
 * addPosition, the velocity comes back from calculateVelocityVector, and predictPosition is
 * checked against fixed expected points. The predictor keeps one shared history across calls, so
 * every test starts and ends with it cleared, and the descending-pass test shows that this history
 * decides which way a prediction heads. Every position is built by at(), which places a named
 * satellite at a latitude and longitude some milliseconds after a fixed epoch.
 */
#include "grid_locator/controllers/utils/iss_trajectory_predictor.h"

#include "support/test_main.h"

#include <cmath>

using Vector = ISSTrajectoryPredictor::VelocityVector;

namespace {
// Seconds since the Unix epoch; at() multiplies it by 1000 before adding a sample's millisecond
// offset.
const qint64 kT0 = 1740830400; // 2025-03-01 12:00:00 UTC

// Every position shares the same altitude and trailing values, so the name, coordinates and time
// are the only inputs a test varies.
SatellitePosition at(const QString& name, double latitude, double longitude, qint64 msFromT0 = 0) {
    return SatellitePosition(name, {latitude, longitude}, 408,
                             QDateTime::fromMSecsSinceEpoch(kT0 * 1000 + msFromT0), 7.668, 20.83);
}

struct Sample {
    double latitude;
    double longitude;
    qint64 ms;
};
} // namespace

// Needed so QTest can store and QFETCH a list of samples as a data column.
Q_DECLARE_METATYPE(QList<Sample>)

class tst_ISSTrajectoryPredictor : public QObject {
    Q_OBJECT
private slots:
    // The history is static and outlives each test object, so it is cleared both before and after
    // each slot.
    void init() { ISSTrajectoryPredictor::clear(); }
    void cleanup() { ISSTrajectoryPredictor::clear(); }

    void velocityVector_data();
    void velocityVector();
    void keepsTheLastTenPositions();
    void predictsAlongTheOrbit_data();
    void predictsAlongTheOrbit();
    void retrogradeOrbitStaysOffThePole();
    void descendingPassRunsSouth();
};

void tst_ISSTrajectoryPredictor::velocityVector_data() {
    QTest::addColumn<QList<Sample>>("samples");
    QTest::addColumn<double>("latChange");
    QTest::addColumn<double>("lngChange");
    // With no samples, the expected default is no latitude change and 0.1 degrees of longitude per
    // second; the rows with two samples, a step under a second and a backward step all expect the
    // same default.
    QTest::newRow("none: due east") << QList<Sample>{} << 0.0 << 0.1;
    QTest::newRow("two: due east") << QList<Sample>{{0, 0, 0}, {1, 1, 1000}} << 0.0 << 0.1;
    // The per-second steps are 0.05 then 0.06 in latitude, averaging 0.055, and 0.06 twice in
    // longitude.
    QTest::newRow("three a second apart")
        << QList<Sample>{{10, 20, 0}, {10.05, 20.06, 1000}, {10.11, 20.12, 2000}} << 0.055 << 0.06;
    // Each step is divided by its own interval: latitude 0.2/2 and 0.1/1 give 0.1; longitude 0.4/2
    // and 0.1/1 average to 0.15.
    QTest::newRow("uneven steps") << QList<Sample>{{0, 0, 0}, {0.2, 0.4, 2000}, {0.3, 0.5, 3000}}
                                  << 0.1 << 0.15;
    // 179.9 to -179.9 counts as +0.2 across the date line, not -359.8, so both steps are +0.2.
    QTest::newRow("across the date line")
        << QList<Sample>{{0, 179.9, 0}, {0, -179.9, 1000}, {0, -179.7, 2000}} << 0.0 << 0.2;
    QTest::newRow("last two in the same second")
        << QList<Sample>{{0, 0, 0}, {0.1, 0.1, 1000}, {0.2, 0.2, 1900}} << 0.0 << 0.1;
    QTest::newRow("going back in time")
        << QList<Sample>{{0, 0, 2000}, {0.1, 0.1, 1000}, {0.2, 0.2, 3000}} << 0.0 << 0.1;
    // Only the last three count, whatever came before.
    QTest::newRow("older positions ignored")
        << QList<Sample>{{50, 50, 0}, {0, 0, 1000}, {0.1, 0, 2000}, {0.2, 0, 3000}} << 0.1 << 0.0;
}

void tst_ISSTrajectoryPredictor::velocityVector() {
    QFETCH(QList<Sample>, samples);
    QFETCH(double, latChange);
    QFETCH(double, lngChange);
    for (const Sample& s : samples)
        ISSTrajectoryPredictor::addPosition(at("ISS", s.latitude, s.longitude, s.ms));
    const Vector v = ISSTrajectoryPredictor::calculateVelocityVector();
    // Exact arithmetic is expected, so the tolerance is tiny; the message prints the value
    // actually computed.
    QVERIFY2(std::abs(v.latChange - latChange) < 1e-9, qPrintable(QString::number(v.latChange)));
    QVERIFY2(std::abs(v.lngChange - lngChange) < 1e-9, qPrintable(QString::number(v.lngChange)));
}

void tst_ISSTrajectoryPredictor::keepsTheLastTenPositions() {
    // Twelve positions with latitudes 0 to 11 go in; the oldest two, 0 and 1, must be dropped.
    for (int i = 0; i < 12; ++i)
        ISSTrajectoryPredictor::addPosition(at("ISS", i, 0, i * 1000));
    QCOMPARE(ISSTrajectoryPredictor::recentPositions().size(), 10);
    QCOMPARE(ISSTrajectoryPredictor::recentPositions().first().position().latitude, 2.0);
    QCOMPARE(ISSTrajectoryPredictor::recentPositions().last().position().latitude, 11.0);
    ISSTrajectoryPredictor::clear();
    QVERIFY(ISSTrajectoryPredictor::recentPositions().isEmpty());
}

void tst_ISSTrajectoryPredictor::predictsAlongTheOrbit_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<LatLng>("from");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<LatLng>("expected");
    // 300 seconds from the origin lands at (17.158, 19.422).
    QTest::newRow("ISS from the origin") << "ISS" << LatLng{0, 0} << 300 << LatLng{17.158, 19.422};
    QTest::newRow("now is where it is") << "ISS" << LatLng{20, 30} << 0 << LatLng{20, 30};
    // The same 19.422-degree eastward shift from 170 gives 189.422, which wraps to -170.578.
    QTest::newRow("longitude wraps past the date line")
        << "ISS" << LatLng{0, 170} << 300 << LatLng{17.158, -170.578};
    // AO-91 (97 degrees) reaches 83 degrees of latitude, the retrograde orbit's turning point.
    QTest::newRow("AO-91 near its turning point")
        << "AO-91" << LatLng{80, 0} << 300 << LatLng{82.8384, 19.0275};
    // An unrecognised name must give exactly the ISS result for the same start.
    QTest::newRow("unknown names fly like the ISS")
        << "NOT-A-SATELLITE" << LatLng{0, 0} << 300 << LatLng{17.158, 19.422};
}

void tst_ISSTrajectoryPredictor::predictsAlongTheOrbit() {
    QFETCH(QString, name);
    QFETCH(LatLng, from);
    QFETCH(int, seconds);
    QFETCH(LatLng, expected);
    const LatLng p =
        ISSTrajectoryPredictor::predictPosition(at(name, from.latitude, from.longitude), seconds);
    // Predictions are compared to a thousandth of a degree, and the message prints both
    // coordinates to four places.
    QVERIFY2(
        std::abs(p.latitude - expected.latitude) < 0.001 &&
            std::abs(p.longitude - expected.longitude) < 0.001,
        qPrintable(QString("(%1, %2)").arg(p.latitude, 0, 'f', 4).arg(p.longitude, 0, 'f', 4)));
}

void tst_ISSTrajectoryPredictor::retrogradeOrbitStaysOffThePole() {
    const SatellitePosition ao91 = at("AO-91", 80, 0);
    double highest = -90;
    // 401 samples, one every 15 seconds over 6000 seconds, all of which must stay within 83
    // degrees of either pole-side limit.
    for (int t = 0; t <= 6000; t += 15) {
        const LatLng p = ISSTrajectoryPredictor::predictPosition(ao91, t);
        QVERIFY2(p.latitude <= 83.0 + 1e-9, qPrintable(QString::number(p.latitude)));
        QVERIFY(p.latitude >= -83.0 - 1e-9);
        highest = std::max(highest, p.latitude);
    }
    // The orbit must actually reach its limit, not just stay under it.
    QVERIFY(highest > 82.99);
}

void tst_ISSTrajectoryPredictor::descendingPassRunsSouth() {
    // The last three positions run south: the prediction starts on the descending branch.
    ISSTrajectoryPredictor::addPosition(at("ISS", 30.2, 10, 0));
    ISSTrajectoryPredictor::addPosition(at("ISS", 30.1, 10.1, 1000));
    ISSTrajectoryPredictor::addPosition(at("ISS", 30.0, 10.2, 2000));
    // The position being predicted from matches the last one in the history.
    const SatellitePosition now = at("ISS", 30.0, 10.2, 2000);
    const LatLng ahead = ISSTrajectoryPredictor::predictPosition(now, 60);
    QVERIFY2(ahead.latitude < 30.0, qPrintable(QString::number(ahead.latitude)));
    // With no history the prediction falls back to heading north from the same point.
    ISSTrajectoryPredictor::clear();
    QVERIFY(ISSTrajectoryPredictor::predictPosition(now, 60).latitude > 30.0);
}

SKELVOR_TEST_MAIN(tst_ISSTrajectoryPredictor)
#include "tst_iss_trajectory_predictor.moc"
