/*
 * Tests for the grid-hunting manager, a shared instance that reads preferences and a QSO log. They
 * check which squares it takes from the log, how it reads its switches and home location, and the
 * dot markers and coverage circles it builds for the map. Each test builds a Fixture, which points
 * QSO storage at a temporary folder and clears the manager at both ends. Preferences a test writes
 * are read when loadSettings() or refresh() is called, and the log when loadWorkedGrids() or
 * refresh() is called.
 */
#include "grid_locator/controllers/services/grid_hunters_manager.h"

#include "app/settings/preference_keys.h"
#include "grid_locator/controllers/utils/coordinate_utils.h"
#include "qso/qso_storage_manager.h"

#include "support/temp_store.h"
#include "support/test_main.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// A grid-hunting store and a QSO log folder of the test's own, the manager reading from them.
struct Fixture {
    TempStore store;
    QTemporaryDir dir;
    // Declaration order matters here: dir is built before qsos takes its path.
    QsoStorageManager qsos{dir.path()};
    // The shared manager, not owned by the fixture; clear() in the constructor and the destructor
    // keeps one test's grids and home out of the next.
    GridHuntersManager* m = GridHuntersManager::_instance();

    // Installs this fixture's storage as the QSO instance before anything reads the log. Every
    // switch starts on, and hunting itself is on unless told otherwise.
    explicit Fixture(bool enabled = true) {
        QsoStorageManager::setInstance(&qsos);
        m->clear();
        setSwitches(enabled, true, true, true);
    }
    // Runs before the members are destroyed, so the storage instance is unset while qsos still
    // exists.
    ~Fixture() {
        m->clear();
        QsoStorageManager::setInstance(nullptr);
    }
    // Writes all four switches, then reloads so the manager sees them.
    void setSwitches(bool enabled, bool dots, bool circles, bool lines) {
        store.prefs()->setBool(PrefKeys::gridHuntingEnabled, enabled);
        store.prefs()->setBool(PrefKeys::placeWorkedGrids, dots);
        store.prefs()->setBool(PrefKeys::placeCoverageCircles, circles);
        store.prefs()->setBool(PrefKeys::placeGridLines, lines);
        m->loadSettings();
    }
    // Replaces the whole log file. If the open fails, QVERIFY returns from here with the test
    // marked failed.
    void writeLog(const QByteArray& bytes) {
        QFile f(qsos._getQsoFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Sorted so the comparison doesn't depend on the order workedGrids() yields.
    QStringList grids() const {
        QStringList out(m->workedGrids().begin(), m->workedGrids().end());
        out.sort();
        return out;
    }
};

} // namespace

class tst_GridHuntersManager : public QObject {
    Q_OBJECT
private slots:
    void workedSquaresFromTheLog_data();
    void workedSquaresFromTheLog();
    void huntingOffReadsNothing();
    void settingsAndHome();
    void gridCentreAndDotSizes_data();
    void gridCentreAndDotSizes();
    void dotsNeedTheirSwitchesAndKeepTheirLists();
    void circlesFollowHomeAndZoom();
};

// The first four characters of a grid are taken and upper-cased; shorter grids are dropped and
// repeats are kept once. So jn58td and JN58 both give JN58, and IO9 gives nothing.
void tst_GridHuntersManager::workedSquaresFromTheLog_data() {
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QStringList>("grids");
    QTest::newRow("short, long and case")
        << QByteArray(R"([{"grid":"jn58td"},{"grid":"JN58"},{"grid":"IO9"}])")
        << QStringList{"JN58"};
    QTest::newRow("absent, null and empty")
        << QByteArray(R"([{"callsign":"X"},{"grid":null},{"grid":""},{"grid":"io91wm"}])")
        << QStringList{"IO91"};
    // A top-level object, broken JSON or an empty file give no squares.
    QTest::newRow("no array") << QByteArray(R"({"grid":"JN58"})") << QStringList{};
    QTest::newRow("not JSON") << QByteArray("[{\"grid\":\"JN58\"") << QStringList{};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    // Reading stops at an element that is no record; what came before stays.
    QTest::newRow("non-object element")
        << QByteArray(R"([{"grid":"JN58"},"FN31",{"grid":"FN42"}])") << QStringList{"JN58"};
    // The same non-object element followed by broken JSON gives nothing: a document that fails to
    // parse yields no squares at all.
    QTest::newRow("non-object element, then no JSON")
        << QByteArray(R"([{"grid":"JN58"},"FN31",{"grid":)") << QStringList{};
    // Escapes are decoded before matching, as the expected KP"0 shows. When the second object has
    // two grid keys, the last one, fn31, counts. Nested arrays and objects are skipped.
    QTest::newRow("escapes, nesting and spaces")
        << QByteArray("[ {\"a\": [1, {\"b\": []}, -2.5e3, true, null], \"gr\\u0069d\": "
                      "\"k\\u0070\\\"0\"} ,\n {\"grid\": \"io91\", \"grid\": \"fn31\"} ]")
        << QStringList{"FN31", "KP\"0"};
    QTest::newRow("not a log") << QByteArray("42") << QStringList{};
    // One byte that isn't valid UTF-8 empties the result, even the valid record before it.
    QTest::newRow("not UTF-8") << QByteArray("[{\"grid\":\"JN58\"},{\"grid\":\"\xff\"}]")
                               << QStringList{};
    // A number is taken as its text and cut to four characters.
    QTest::newRow("number as text") << QByteArray(R"([{"grid":123456}])") << QStringList{"1234"};
    // Characters are counted, not bytes, and upper-casing reaches beyond ASCII: jné58 gives JNÉ5.
    QTest::newRow("letters beyond ASCII") << QByteArray("[{\"grid\":\"jn\xc3\xa9"
                                                        "58\"}]")
                                          << QStringList{QString::fromUtf8("JNÉ5")};
}

void tst_GridHuntersManager::workedSquaresFromTheLog() {
    QFETCH(QByteArray, log);
    QFETCH(QStringList, grids);
    Fixture f;
    f.m->loadWorkedGrids();
    // Before the log is written there is no file to read.
    QVERIFY(f.m->workedGrids().isEmpty()); // no log yet
    f.writeLog(log);
    f.m->loadWorkedGrids();
    QCOMPARE(f.grids(), grids);
}

void tst_GridHuntersManager::huntingOffReadsNothing() {
    Fixture f;
    f.writeLog(R"([{"grid":"JN58"}])");
    f.m->loadWorkedGrids();
    QCOMPARE(f.grids(), QStringList{"JN58"});
    // With hunting off, loading the log empties the worked squares.
    f.setSwitches(false, true, true, true);
    f.m->loadWorkedGrids();
    QVERIFY(f.m->workedGrids().isEmpty());
    // refresh() reads both again.
    f.store.prefs()->setBool(PrefKeys::gridHuntingEnabled, true);
    f.m->refresh();
    QCOMPARE(f.grids(), QStringList{"JN58"});
    // clear() empties both the worked squares and the home location.
    f.m->clear();
    QVERIFY(f.m->workedGrids().isEmpty());
    QVERIFY(!f.m->homeLocation());
}

void tst_GridHuntersManager::settingsAndHome() {
    Fixture f;
    f.setSwitches(true, false, true, false);
    QVERIFY(f.m->isEnabled && !f.m->placeWorkedGrids && f.m->placeCoverageCircles &&
            !f.m->placeGridLines);
    // Absent switches are off.
    f.store.prefs()->remove(PrefKeys::placeCoverageCircles);
    f.m->loadSettings();
    QVERIFY(!f.m->placeCoverageCircles);
    // A switch stored as another type is a failure: what was read before it stays.
    f.store.prefs()->setString(PrefKeys::placeGridLines, "yes");
    f.store.prefs()->setString(PrefKeys::defaultGridLocation, "JN58");
    // Set by hand so the test can see that the failed load leaves it alone.
    f.m->placeGridLines = true;
    f.m->loadSettings();
    QVERIFY(f.m->placeGridLines);

    f.store.prefs()->setBool(PrefKeys::placeGridLines, false);
    f.store.prefs()->setString(PrefKeys::defaultGridLocation, "48.5, 11.0");
    f.m->loadSettings();
    // Home text of "lat, lng" with blanks round the comma is read as that point.
    QCOMPARE(*f.m->homeLocation(), (LatLng{48.5, 11.0}));
    // An empty home keeps the previous one; a home that can't be read, such as latitude 91, clears
    // it.
    f.store.prefs()->setString(PrefKeys::defaultGridLocation, "");
    f.m->loadSettings();
    QCOMPARE(*f.m->homeLocation(), (LatLng{48.5, 11.0}));
    f.store.prefs()->setString(PrefKeys::defaultGridLocation, "91,10");
    f.m->loadSettings();
    QVERIFY(!f.m->homeLocation());
}

// The rows sample the steps. Diameter is 16 from zoom 10, 14 from 8 to 9.9, 12 at 6, 10 from 4 to
// 5, 8 from 2 to 3 and 6 at 1.9. Border is 0.5 from zoom 5, 0.3 from 3 to 4.9 and 0.1 below 3.
void tst_GridHuntersManager::gridCentreAndDotSizes_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("diameter");
    QTest::addColumn<double>("border");
    QTest::newRow("15") << 15.0 << 16 << 0.5;
    QTest::newRow("10") << 10.0 << 16 << 0.5;
    QTest::newRow("9.9") << 9.9 << 14 << 0.5;
    QTest::newRow("8") << 8.0 << 14 << 0.5;
    QTest::newRow("6") << 6.0 << 12 << 0.5;
    QTest::newRow("5") << 5.0 << 10 << 0.5;
    QTest::newRow("4.9") << 4.9 << 10 << 0.3;
    QTest::newRow("4") << 4.0 << 10 << 0.3;
    QTest::newRow("3") << 3.0 << 8 << 0.3;
    QTest::newRow("2.9") << 2.9 << 8 << 0.1;
    QTest::newRow("2") << 2.0 << 8 << 0.1;
    QTest::newRow("1.9") << 1.9 << 6 << 0.1;
}

void tst_GridHuntersManager::gridCentreAndDotSizes() {
    QFETCH(double, zoom);
    QFETCH(int, diameter);
    QFETCH(double, border);
    Fixture f;
    f.writeLog(R"([{"grid":"JN58"}])");
    f.store.prefs()->setString(PrefKeys::defaultGridLocation, "JN58");
    f.m->refresh();
    const QList<MapMarker> dots = f.m->buildWorkedGridMarkers(true, zoom);
    QCOMPARE(dots.size(), 1);
    QCOMPARE(dots[0].size, QSizeF(diameter, diameter));
    // The dot for JN58 sits at 48.5 + 1/48 and 11 + 1/24. That is the centre of sub-square mm
    // inside JN58, not the square's own centre (48.5, 11.0).
    QVERIFY(std::abs(dots[0].point.latitude - 48.520833) < 1e-6);
    QVERIFY(std::abs(dots[0].point.longitude - 11.041667) < 1e-6);
    const QList<MapPolygon> circles = f.m->buildCoverageCircles(true, zoom);
    // Both coverage circles take the border width for this zoom.
    QCOMPARE(circles.size(), 2);
    QCOMPARE(circles[0].borderWidth, border);
    QCOMPARE(circles[1].borderWidth, border);

    // getGridCenter accepts neither a three-character nor a six-character locator.
    QVERIFY(!GridHuntersManager::getGridCenter("JN5"));
    QVERIFY(!GridHuntersManager::getGridCenter("JN58td"));
}

void tst_GridHuntersManager::dotsNeedTheirSwitchesAndKeepTheirLists() {
    Fixture f;
    f.writeLog(R"([{"grid":"JN58"},{"grid":"IO91"}])");
    f.m->loadWorkedGrids();
    const QList<MapMarker> first = f.m->buildWorkedGridMarkers(true, 6);
    QCOMPARE(first.size(), 2);
    // A false first argument gives no dots.
    QVERIFY(!f.m->buildWorkedGridMarkers(false, 6).size());
    // The same inputs, a reload of the same log included, give the same list and painter.
    f.m->loadWorkedGrids();
    const QList<MapMarker> again = f.m->buildWorkedGridMarkers(true, 6.5);
    // Zoom 6.5 is expected to share zoom 6's diameter, so the cached list comes back with the same
    // data pointer, not just equal contents.
    QVERIFY(again.constData() == first.constData());
    QVERIFY(again[0].painter == first[0].painter);
    // Another diameter: a new list, the painter of that size.
    const QList<MapMarker> larger = f.m->buildWorkedGridMarkers(true, 10);
    // Zoom 10 steps the diameter up to 16.
    QCOMPARE(larger[0].size, QSizeF(16, 16));
    QVERIFY(!(larger[0].painter == first[0].painter));
    // A new square: a new list.
    f.writeLog(R"([{"grid":"FN31"},{"grid":"JN58"},{"grid":"IO91"}])");
    f.m->loadWorkedGrids();
    // A third square in the log gives a rebuilt list of three.
    QCOMPARE(f.m->buildWorkedGridMarkers(true, 6).size(), 3);

    // Turning the dots switch off, and then hunting off, each empty the result.
    f.setSwitches(true, false, true, true);
    QVERIFY(f.m->buildWorkedGridMarkers(true, 6).isEmpty());
    f.setSwitches(false, true, true, true);
    QVERIFY(f.m->buildWorkedGridMarkers(true, 6).isEmpty());
}

void tst_GridHuntersManager::circlesFollowHomeAndZoom() {
    Fixture f;
    QVERIFY(f.m->buildCoverageCircles(true, 3).isEmpty()); // no home yet
    f.store.prefs()->setString(PrefKeys::defaultGridLocation, "51.5,0");
    f.m->loadSettings();
    const QList<MapPolygon> a = f.m->buildCoverageCircles(true, 3);
    QCOMPARE(a.size(), 2);
    QCOMPARE(a[0].fillColor.rgb(), QColor(0xFF409743).rgb());
    QVERIFY(std::abs(a[0].fillColor.alphaF() - 0.10) < 0.005);
    QVERIFY(std::abs(a[0].borderColor.alphaF() - 0.50) < 0.005);
    QCOMPARE(a[1].fillColor.rgb(), QColor(0xFFFFBA3B).rgb());
    QVERIFY(std::abs(a[1].fillColor.alphaF() - 0.05) < 0.005);
    QVERIFY(std::abs(a[1].borderColor.alphaF() - 0.40) < 0.005);
    // 6000 and 7000 km round home: the first point lies due north at that distance, past the
    // pole, so both rings are caps over it.
    QVERIFY(std::abs(a[0].points.first().latitude - (180 - 51.5 - 6000.0 / 6378.137 * 180 / M_PI)) <
            1e-6);
    // For the second ring, 7000 km is 7000/6378.137 × 180/π ≈ 62.88°. Going north from 51.5
    // reaches 114.38°, which is 24.38° past the pole, so the point lands at latitude 180 − 114.38
    // = 65.62.
    QVERIFY(std::abs(a[1].points.first().latitude - (180 - 51.5 - 7000.0 / 6378.137 * 180 / M_PI)) <
            1e-6);
    // Each coverage ring has as many points as the boundary generator makes.
    QCOMPARE(a[0].points.size(), CoordinateUtils::kBoundaryPointCount);
    // Unchanged inputs: the same list. Another border: new polygons on the same rings.
    QVERIFY(f.m->buildCoverageCircles(true, 4).constData() == a.constData());
    const QList<MapPolygon> b = f.m->buildCoverageCircles(true, 5);
    QCOMPARE(b[0].borderWidth, 0.5);
    // Only the border changed, so the new polygons share the ring points rather than regenerating
    // them.
    QVERIFY(b[0].points.constData() == a[0].points.constData());
    // Grid off or circles off: none.
    QVERIFY(f.m->buildCoverageCircles(false, 5).isEmpty());
    // Turning the circles switch off empties the result; the switch is turned back on before the
    // home checks.
    f.setSwitches(true, true, false, true);
    QVERIFY(f.m->buildCoverageCircles(true, 5).isEmpty());
    f.setSwitches(true, true, true, true);
    // An unreadable home removes them; an empty one keeps them.
    f.store.prefs()->setString(PrefKeys::defaultGridLocation, "");
    f.m->loadSettings();
    QCOMPARE(f.m->buildCoverageCircles(true, 5).size(), 2);
    f.store.prefs()->setString(PrefKeys::defaultGridLocation, "91,10");
    f.m->loadSettings();
    QVERIFY(f.m->buildCoverageCircles(true, 5).isEmpty());
}

SKELVOR_TEST_MAIN(tst_GridHuntersManager)
#include "tst_grid_hunters_manager.moc"
