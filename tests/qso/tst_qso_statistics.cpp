/*
 * Checks QsoStatistics, which turns a list of records into the figures for one year. The figures
 * are distinct stations, distinct grid squares, the furthest square with its distance, contacts
 * per month, the year's total and the years present. Tests call load with a log and an optional
 * year, then read the object's underscore fields directly. The static _gridToLatLon and
 * _calculateGridDistance are checked on their own. logOf builds logs from slash-separated lines,
 * and the fixed clock set in initTestCase gives the year 2025 that an unloaded object starts on.
 */
#include "qso/qso_statistics.h"

#include "qso_fixtures.h"
#include "support/test_main.h"

#include <QTemporaryDir>

#include <cmath>

using namespace QsoFixtures;

namespace {

// A log written the way the issue tables read: "callsign/satellite/date/grid", optionally
// "/own grid" (else `ownGrid`). Every contact is at 12:00:00; the creation timestamp lies in
// 2023, so a date that cannot be read puts the contact into 2023.
QList<QsoRecord> logOf(const QStringList& lines, const QString& ownGrid) {
    QList<QsoRecord> records;
    for (const QString& line : lines) {
        const QStringList f = line.split(u'/');
        // QStringList::value gives an empty text for a field the line lacks, so a short line
        // yields empty fields instead of failing.
        records.append(QsoRecord(f.value(0), f.value(1), f.value(2), "12:00:00", "FM", f.value(3),
                                 "2M", "145.990", "70CM", "437.800", "QX7ZRV",
                                 f.size() > 4 ? f.value(4) : ownGrid,
                                 QsoTimestamp(2023, 7, 1, 12, 0, 0)));
    }
    return records;
}

// "1:1 2:2" for {1: 1, 2: 2}.
QString monthsText(const QMap<int, int>& months) {
    QStringList parts;
    // QMap iterates in ascending key order, so months always appear sorted.
    for (auto it = months.begin(); it != months.end(); ++it)
        parts.append(QStringLiteral("%1:%2").arg(it.key()).arg(it.value()));
    return parts.join(u' ');
}

// Keeps the order in which _availableYears holds the years, so a test also checks that order.
QString yearsText(const QList<int>& years) {
    QStringList parts;
    for (const int y : years)
        parts.append(QString::number(y));
    return parts.join(u' ');
}

// Three contacts fall in 2024 and one in 2023. AB1CD and ab1cd differ only by case, and the second
// has a six-character square.
const QStringList kIssueLog = {"AB1CD/ISS/20240115/JN46", "ab1cd/AO-91/20240220/JN45xy",
                               "XY9Z/ISS/20240220/IO91", "QX7ZRV/SO-50/20230510/FN20"};

} // namespace

class tst_QsoStatistics : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useBerlinAndFixedClock(); }
    void cleanupTestCase() { Clock::reset(); }
    void startsOnTheCurrentYearHidden();
    void figures_data();
    void figures();
    void furthestDistanceRoundsHalfAwayFromZero_data();
    void furthestDistanceRoundsHalfAwayFromZero();
    void aYearStepKeepsTheShownYearWhenNoneIsGiven();
    void emptyOrUnreadableLogHidesTheCard();
    void neighbouringYears_data();
    void neighbouringYears();
    void squareCentres_data();
    void squareCentres();
    void distances_data();
    void distances();
};

// Before any load the object shows the fixed clock's current year, is not marked as loaded, and
// shows N/A as the furthest square.
void tst_QsoStatistics::startsOnTheCurrentYearHidden() {
    const QsoStatistics s;
    QCOMPARE(s._selectedYear, 2025);
    QVERIFY(!s._statisticsLoaded);
    QCOMPARE(s.furthestGridText(), "N/A");
    QCOMPARE(s._totalQsosThisYear, 0);
}

// Each row gives a log, the own grid for lines without one, the year asked for, and the figures
// expected after the load.
void tst_QsoStatistics::figures_data() {
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("ownGrid");
    QTest::addColumn<int>("requested"); // 0: the year shown before (2025)
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("stations");
    QTest::addColumn<int>("grids");
    QTest::addColumn<QString>("furthest");
    QTest::addColumn<QString>("months");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("available");

    // In 2024, AB1CD and ab1cd count as one station, giving two stations. JN45xy is cut to JN45,
    // giving three squares, and IO91, about 992 km from JN45, is the furthest.
    QTest::newRow("2024 of the sample log")
        << kIssueLog << "JN45" << 2024 << 2024 << 2 << 3 << "IO91 - 992 km"
        << "1:1 2:2" << 3 << "2024 2023";
    QTest::newRow("2023 of the sample log")
        << kIssueLog << "JN45" << 2023 << 2023 << 1 << 1 << "FN20 - 6532 km"
        << "5:1" << 1 << "2024 2023";
    // The year shown before, 2025, has no contacts, so the logged year nearest to it, 2024, is
    // taken.
    QTest::newRow("no year given: the closest to now")
        << kIssueLog << "JN45" << 0 << 2024 << 2 << 3 << "IO91 - 992 km"
        << "1:1 2:2" << 3 << "2024 2023";
    // 2022 lies one year from both 2023 and 2021, and the earlier one wins. The available years
    // keep the order in which the log first names them, as the next row shows with the log
    // reversed.
    QTest::newRow("2022 between 2023 and 2021: the earlier")
        << QStringList{"A1/ISS/20230301/JN46", "B1/ISS/20210301/JN47"} << "JN45" << 2022 << 2021
        << 1 << 1 << "JN47 - 222 km"
        << "3:1" << 1 << "2023 2021";
    QTest::newRow("a tie is the earlier year in any log order")
        << QStringList{"B1/ISS/20210301/JN47", "A1/ISS/20230301/JN46"} << "JN45" << 2022 << 2021
        << 1 << 1 << "JN47 - 222 km"
        << "3:1" << 1 << "2021 2023";
    // 1990 lies before every logged year, so the nearest one, 2021, is chosen.
    QTest::newRow("far year: the nearest end")
        << QStringList{"A1/ISS/20230301/JN46", "B1/ISS/20210301/JN47"} << "JN45" << 1990 << 2021
        << 1 << 1 << "JN47 - 222 km"
        << "3:1" << 1 << "2023 2021";
    // Case is folded but blanks are not. AB1CD and ab1cd are one station, AB1CD with a trailing
    // blank is another, and the empty callsign is not counted. All four contacts still count in
    // the month and the total.
    QTest::newRow("callsigns upper-cased, not trimmed, empty left out")
        << QStringList{"ab1cd/ISS/20240101/JN46", "AB1CD/ISS/20240102/JN46",
                       "AB1CD /ISS/20240103/JN46", "/ISS/20240104/JN46"}
        << "JN45" << 2024 << 2024 << 2 << 1 << "JN46 - 111 km"
        << "1:4" << 4 << "2024";
    // A square counts by its first four characters after trimming and upper-casing, so jn45xy adds
    // nothing new. Texts shorter than four are not squares, but all four contacts still count as
    // stations.
    QTest::newRow("squares: first four, trimmed, upper-cased; short ones left out")
        << QStringList{"A1/ISS/20240101/JN45", "A2/ISS/20240101/ jn45xy ", "A3/ISS/20240101/JN4",
                       "A4/ISS/20240101/"}
        << "JN45" << 2024 << 2024 << 4 << 1 << "JN45 - 0 km"
        << "1:4" << 4 << "2024";
    // Upper-casing covers letters beyond ASCII, so éb12 and ÉB12xx are one square. ß45 upper-cases
    // to SS45, which has four characters and so counts as a second square. With no own grid there
    // is no furthest square.
    QTest::newRow("squares beyond ASCII upper-cased as text")
        << QStringList{QString::fromUtf8("A1/ISS/20240101/\u00e9b12"),
                       QString::fromUtf8("A2/ISS/20240101/\u00c9B12xx"),
                       QString::fromUtf8("A3/ISS/20240101/\u00df45")}
        << "" << 2024 << 2024 << 3 << 2 << "N/A"
        << "1:3" << 3 << "2024";
    // One square north of JN45 measures 111.19 km, shown rounded to 111.
    QTest::newRow("JN46 from JN45 is 111 km")
        << QStringList{"A1/ISS/20240101/JN45", "A2/ISS/20240101/JN46"} << "JN45" << 2024 << 2024
        << 2 << 2 << "JN46 - 111 km"
        << "1:2" << 2 << "2024";
    QTest::newRow("no own grid: no furthest square")
        << QStringList{"A1/ISS/20240101/JN46", "A2/ISS/20240101/IO91"} << "" << 2024 << 2024 << 2
        << 2 << "N/A"
        << "1:2" << 2 << "2024";
    // Both contacts name JN46, but each is measured from its own grid. JN46 is 111 km from JN45
    // and about 6480 km from FN20, so the second distance wins.
    QTest::newRow("each contact from its own grid")
        << QStringList{"A1/ISS/20240101/JN46/JN45", "A2/ISS/20240101/JN46/FN20"} << "" << 2024
        << 2024 << 2 << 1 << "JN46 - 6480 km"
        << "1:2" << 2 << "2024";
    // Neither distance can be measured, because JNxx and JNab are not readable squares. The first
    // square seen therefore stays the furthest, with 0 km.
    QTest::newRow("a square that cannot be measured keeps the first one")
        << QStringList{"A1/ISS/20240101/IO91/JNxx", "A2/ISS/20240101/JNab"} << "JN45" << 2024
        << 2024 << 2 << 2 << "IO91 - 0 km"
        << "1:2" << 2 << "2024";
    QTest::newRow("an unmeasurable square never beats a measured one")
        << QStringList{"A1/ISS/20240101/JN46", "A2/ISS/20240101/JNab"} << "JN45" << 2024 << 2024
        << 2 << 2 << "JN46 - 111 km"
        << "1:2" << 2 << "2024";
    // The centres of JJ00 (0.5, 1) and AI09 (-0.5, -179) are exact antipodes. Their distance is
    // half the earth's circumference, about 20015 km, and it stays finite.
    QTest::newRow("antipodal squares are measured, not NaN")
        << QStringList{"A1/ISS/20240101/AI09"} << "JJ00" << 2024 << 2024 << 1 << 1
        << "AI09 - 20015 km"
        << "1:1" << 1 << "2024";
    // 2024011 cannot be read as a date, so that contact counts in July 2023, the month of the
    // timestamp logOf gives every record. The other contact adds 2024 to the available years.
    QTest::newRow("a date that cannot be read counts in its timestamp's year")
        << QStringList{"A1/ISS/2024011/JN46", "A2/ISS/20240101/JN46"} << "JN45" << 2023 << 2023 << 1
        << 1 << "JN46 - 111 km"
        << "7:1" << 1 << "2023 2024";
}

void tst_QsoStatistics::figures() {
    QFETCH(QStringList, log);
    QFETCH(QString, ownGrid);
    QFETCH(int, requested);

    QsoStatistics s;
    // Without a year, load itself keeps or chooses the year to show.
    if (requested)
        s.load(logOf(log, ownGrid), requested);
    else
        s.load(logOf(log, ownGrid));

    QTEST(s._selectedYear, "year");
    QTEST(s._uniqueStations, "stations");
    QTEST(s._uniqueGrids, "grids");
    QTEST(s.furthestGridText(), "furthest");
    QTEST(monthsText(s._monthlyCounts), "months");
    QTEST(s._totalQsosThisYear, "total");
    QTEST(yearsText(s._availableYears), "available");
    QVERIFY(s._statisticsLoaded);
    // Every row must leave a finite distance, even when none could be measured.
    QVERIFY(std::isfinite(s._furthestDistanceKm));
}

void tst_QsoStatistics::furthestDistanceRoundsHalfAwayFromZero_data() {
    QTest::addColumn<double>("km");
    QTest::addColumn<QString>("text");
    QTest::newRow("0.5") << 0.5 << "JN46 - 1 km"; // printf would write 0
    QTest::newRow("2.5") << 2.5 << "JN46 - 3 km"; // and 2
    QTest::newRow("111.19") << 111.19 << "JN46 - 111 km";
    QTest::newRow("992.38") << 992.38 << "JN46 - 992 km";
}

// Sets the fields directly and checks only the text; no load takes place.
void tst_QsoStatistics::furthestDistanceRoundsHalfAwayFromZero() {
    QFETCH(double, km);
    QsoStatistics s;
    s._furthestGrid = "JN46";
    s._furthestDistanceKm = km;
    QTEST(s.furthestGridText(), "text");
}

// A load without a year keeps the year set by an earlier load while the log still has contacts in
// it. A load for 2030, which has none, falls to the nearest logged year, 2024, with its three
// contacts.
void tst_QsoStatistics::aYearStepKeepsTheShownYearWhenNoneIsGiven() {
    QsoStatistics s;
    const QList<QsoRecord> log = logOf(kIssueLog, "JN45");
    s.load(log, 2023);
    s.load(log); // a reload after an add: the year stepped to stays
    QCOMPARE(s._selectedYear, 2023);
    QCOMPARE(s._totalQsosThisYear, 1);
    // A later load for a year without contacts forgets nothing of the log's years.
    s.load(log, 2030);
    QCOMPARE(s._selectedYear, 2024);
    QCOMPARE(s._totalQsosThisYear, 3);
}

// An empty log clears every figure and marks nothing as loaded, yet the requested year stays
// shown.
void tst_QsoStatistics::emptyOrUnreadableLogHidesTheCard() {
    QsoStatistics s;
    s.load(logOf(kIssueLog, "JN45"), 2024);
    QVERIFY(s._statisticsLoaded);

    s.load({}, 2019);
    QVERIFY(!s._statisticsLoaded);
    QCOMPARE(s._selectedYear, 2019);
    QCOMPARE(s._uniqueStations, 0);
    QCOMPARE(s._uniqueGrids, 0);
    QCOMPARE(s._furthestGrid, "N/A");
    QCOMPARE(s._furthestDistanceKm, 0.0);
    QVERIFY(s._monthlyCounts.isEmpty());
    QCOMPARE(s._totalQsosThisYear, 0);
    QVERIFY(s._availableYears.isEmpty());

    // The log as the page reads it: a damaged file counts as no log at all.
    QTemporaryDir dir;
    // A file that fails to parse reaches QsoStatistics as an empty list from loadQsos. The card
    // therefore hides, while the year shown before stays.
    QsoStorageManager manager(dir.path());
    QVERIFY(manager.saveQso(logOf(kIssueLog, "JN45").first()).ok);
    s.load(manager.loadQsos(), 2024);
    QVERIFY(s._statisticsLoaded);
    // Writes a cut-off array in place of the saved log.
    QVERIFY(writeBytes(manager._getQsoFile(), "[{\"callsign\": "));
    s.load(manager.loadQsos());
    QVERIFY(!s._statisticsLoaded);
    QCOMPARE(s._selectedYear, 2024);
}

// Rows give the shown year and the logged years just before and after it.
void tst_QsoStatistics::neighbouringYears_data() {
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("previous"); // 0: none
    QTest::addColumn<int>("next");

    const QStringList twoYears = {"A1/ISS/20230301/JN46", "B1/ISS/20210301/JN47"};
    QTest::newRow("2021 of 2021 and 2023") << twoYears << 2021 << 0 << 2023;
    QTest::newRow("2023 of 2021 and 2023") << twoYears << 2023 << 2021 << 0;
    const QStringList fourYears = {"A1/ISS/20190301/JN46", "A1/ISS/20250301/JN46",
                                   "A1/ISS/20170301/JN46", "A1/ISS/20200301/JN46"};
    // Neighbours are found by value, not by log order: 2017 and 2020 surround 2019 although the
    // log lists 2019, 2025, 2017 and 2020.
    QTest::newRow("2019 of four years, unsorted") << fourYears << 2019 << 2017 << 2020;
    QTest::newRow("one year") << QStringList{"A1/ISS/20240301/JN46"} << 2024 << 0 << 0;
}

void tst_QsoStatistics::neighbouringYears() {
    QFETCH(QStringList, log);
    QFETCH(int, shown);
    QFETCH(int, previous);
    QFETCH(int, next);
    QsoStatistics s;
    s.load(logOf(log, "JN45"), shown);
    QCOMPARE(s._selectedYear, shown);
    QCOMPARE(s._getPreviousAvailableYear().value_or(0), previous);
    QCOMPARE(s._getNextAvailableYear().value_or(0), next);
}

// Latitude is -90 + 10 per second letter + the second digit + 0.5, and longitude is -180 + 20 per
// first letter + 2 per first digit + 1. JN45 gives -90+130+5+0.5 = 45.5 and -180+180+8+1 = 9. A
// text shorter than four characters gives (0, 0), and a non-digit, even a non-ASCII one, gives no
// value.
void tst_QsoStatistics::squareCentres_data() {
    QTest::addColumn<QString>("square");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::newRow("JN45") << "JN45" << true << 45.5 << 9.0;
    QTest::newRow("lower-case letters") << "jn45" << true << 45.5 << 9.0;
    QTest::newRow("AA00") << "AA00" << true << -89.5 << -179.0;
    QTest::newRow("RR99") << "RR99" << true << 89.5 << 179.0;
    // Z counts as 25, so ZZ00 gives 160.5 and 321, outside the earth's ranges.
    QTest::newRow("letters past R are not checked") << "ZZ00" << true << 160.5 << 321.0;
    QTest::newRow("short text") << "JN4" << true << 0.0 << 0.0;
    QTest::newRow("letter for a digit") << "JNx5" << false << 0.0 << 0.0;
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("JN4\u0665") << false << 0.0 << 0.0;
}

void tst_QsoStatistics::squareCentres() {
    QFETCH(QString, square);
    QFETCH(bool, readable);
    const auto centre = QsoStatistics::_gridToLatLon(square);
    QCOMPARE(centre.has_value(), readable);
    if (readable) {
        QTEST(centre->latitude, "latitude");
        QTEST(centre->longitude, "longitude");
    }
}

// Rows compare the distance between two square centres to within 0.1 km. An unreadable square on
// either side gives no value.
void tst_QsoStatistics::distances_data() {
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("other");
    QTest::addColumn<double>("km"); // -1: cannot be computed
    QTest::newRow("same square") << "JN45"
                                 << "JN45" << 0.0;
    QTest::newRow("neighbour to the north") << "JN45"
                                            << "JN46" << 111.19;
    QTest::newRow("JN45 to IO91") << "JN45"
                                  << "IO91" << 992.38;
    QTest::newRow("JN45 to FN20") << "JN45"
                                  << "FN20" << 6531.53;
    QTest::newRow("antipodes") << "JJ00"
                               << "AI09" << 20015.09;
    QTest::newRow("unreadable own square") << "JNab"
                                           << "JN45" << -1.0;
    QTest::newRow("unreadable other square") << "JN45"
                                             << "JN4b" << -1.0;
}

void tst_QsoStatistics::distances() {
    QFETCH(QString, own);
    QFETCH(QString, other);
    QFETCH(double, km);
    const auto d = QsoStatistics::_calculateGridDistance(own, other);
    if (km < 0) {
        QVERIFY(!d);
        return;
    }
    QVERIFY(d);
    QVERIFY(std::isfinite(*d));
    // On failure, the message shows the computed distance to three decimals.
    QVERIFY2(std::abs(*d - km) < 0.1, qPrintable(QString::number(*d, 'f', 3)));
    // The distance is the same both ways.
    QCOMPARE(*QsoStatistics::_calculateGridDistance(other, own), *d);
}

SKELVOR_TEST_MAIN(tst_QsoStatistics)
#include "tst_qso_statistics.moc"
