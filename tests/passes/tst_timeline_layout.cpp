/*
 * Checks the static layout rules of TimelineLayout for a pass timeline chart: how a search window
 * becomes whole hour columns and a canvas size, where hour lines and pass bars fall, which quality
 * colour and label a pass gets, how fields are read from a pass record, and how records are
 * grouped into rows with one colour per satellite. Every time is built from start(), 14:37 local
 * on 1 March 2025, under the Europe/Berlin zone set up in initTestCase, so the expected local
 * times and day labels depend on that zone. Each data-driven slot pairs a _data table with a body
 * that fetches the columns by name.
 */
#include "passes/timeline_layout.h"

#include "support/local_zone.h"
#include "support/test_main.h"

#include <memory>

namespace {

// 14:37 local time in Berlin: the hour columns start off the whole hour.
QDateTime start() {
    return QDateTime(QDate(2025, 3, 1), QTime(14, 37), Qt::LocalTime);
}

// Builds a minimal record of the shape organizePassesBySatellite reads: the name under
// satellite_name, and start and end as UTC ISO strings, so the layout has to turn them back into
// local time. max_elevation is written only when given, which lets callers build records that have
// no elevation at all.
PassRecord pass(const char* name, const QDateTime& aos, const QDateTime& los,
                std::optional<double> maxElevation = std::nullopt) {
    PassRecord r = PassRecord::object();
    r["satellite_name"] = name;
    r["start"] = aos.toUTC().toString(Qt::ISODate).toStdString();
    r["end"] = los.toUTC().toString(Qt::ISODate).toStdString();
    if (maxElevation)
        r["max_elevation"] = *maxElevation;
    return r;
}

// Collects the names in row order, so one comparison checks both which satellites got a row and
// how the rows are ordered.
QStringList rowNames(const TimelineGroups& groups) {
    QStringList names;
    for (const auto& row : groups.passesBySatellite)
        names << row.name;
    return names;
}

} // namespace

class tst_TimelineLayout : public QObject {
    Q_OBJECT
private slots:
    // The expected local times, for example 14:00Z read as 15:00, hold only under this zone; it
    // lives until cleanupTestCase resets it.
    void initTestCase() { m_zone = std::make_unique<LocalZone>("Europe/Berlin"); }
    void cleanupTestCase() { m_zone.reset(); }

    void wholeHoursAndCanvas_data();
    void wholeHoursAndCanvas();
    void hourLinesFromTheStartTime();
    void bars_data();
    void bars();
    void barBeforeTheStart();
    void qualityColours_data();
    void qualityColours();
    void readsTheRecord();
    void rowOrderAndColours();
    void sixteenthSatelliteIsBlueAgain();
    void noNamedRecord();

private:
    std::unique_ptr<LocalZone> m_zone;
};

// The expected sizes follow width = 300 per whole hour + 500 and height = 40 per row + 100: 6
// hours give 1800 + 500 = 2300, 2 rows give 80 + 100 = 180. 359 minutes round down to 5 hours,
// hence 2000.
void tst_TimelineLayout::wholeHoursAndCanvas_data() {
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("hours");
    QTest::addColumn<QSizeF>("canvas");
    QTest::newRow("6 h 30 min, 1 row") << 390 << 1 << 6 << QSizeF(2300, 140);
    QTest::newRow("6 h, 2 rows") << 360 << 2 << 6 << QSizeF(2300, 180);
    QTest::newRow("5 h 59 min") << 359 << 2 << 5 << QSizeF(2000, 180);
    QTest::newRow("72 h, 50 rows") << 72 * 60 << 50 << 72 << QSizeF(22100, 2100);
}

void tst_TimelineLayout::wholeHoursAndCanvas() {
    QFETCH(int, minutes);
    QFETCH(int, rows);
    QFETCH(int, hours);
    QFETCH(QSizeF, canvas);
    const int h = TimelineLayout::wholeHours(start(), start().addSecs(minutes * 60));
    QCOMPARE(h, hours);
    QCOMPARE(TimelineLayout::canvasSize(h, rows), canvas);
    // The timeline is the canvas less 200 px of margins, so 6 hours give 2100, room for seven 300
    // px hour columns (h + 1).
    QCOMPARE(TimelineLayout::timelineWidth(h), canvas.width() - 200);
    // The rows area is the canvas height less 100, that is 40 px per row.
    QCOMPARE(TimelineLayout::rowsHeight(rows), canvas.height() - 100);
}

void tst_TimelineLayout::hourLinesFromTheStartTime() {
    const int h = TimelineLayout::wholeHours(start(), start().addSecs(390 * 60));
    QStringList hours;
    QList<double> xs;
    // Hour lines 0..H+1: eight for a window of 6 h 30 min.
    for (int i = 0; i <= h + 1; ++i) {
        hours << TimelineLayout::hourLabel(TimelineLayout::hourLineTime(start(), i));
        // hourLineX(i) is 150 + 300 * i, so the eighth line (i = 7) sits at 2250.
        xs << TimelineLayout::hourLineX(i);
    }
    QCOMPARE(hours,
             QStringList({"14:37", "15:37", "16:37", "17:37", "18:37", "19:37", "20:37", "21:37"}));
    QCOMPARE(xs.first(), 150.0);
    QCOMPARE(xs.last(), 150.0 + 7 * 300);
    QCOMPARE(TimelineLayout::dayLabel(start()), QStringLiteral("01/03"));
    // Past midnight the day label moves on.
    QCOMPARE(TimelineLayout::dayLabel(TimelineLayout::hourLineTime(start(), 10)),
             QStringLiteral("02/03"));
}

void tst_TimelineLayout::bars_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("fromSecs");
    QTest::addColumn<int>("toSecs");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("label");
    QTest::newRow("20 min, row 0") << 0 << 20 * 60 << 40 * 60 << QRectF(250, 58, 100, 24) << true;
    QTest::newRow("row 2") << 2 << 20 * 60 << 40 * 60 << QRectF(250, 138, 100, 24) << true;
    QTest::newRow("5 min: no label") << 0 << 0 << 5 * 60 << QRectF(150, 58, 25, 24) << false;
    QTest::newRow("6 min: label") << 0 << 0 << 6 * 60 << QRectF(150, 58, 30, 24) << true;
    QTest::newRow("same whole minute: 2 wide")
        << 0 << 20 * 60 + 5 << 20 * 60 + 55 << QRectF(250, 58, 2, 24) << false;
    QTest::newRow("seconds truncated")
        << 0 << 20 * 60 + 59 << 40 * 60 + 59 << QRectF(250, 58, 100, 24) << true;
    QTest::newRow("end before start: 2 wide")
        << 0 << 40 * 60 << 20 * 60 << QRectF(350, 58, 2, 24) << false;
}

void tst_TimelineLayout::bars() {
    QFETCH(int, row);
    QFETCH(int, fromSecs);
    QFETCH(int, toSecs);
    QFETCH(QRectF, rect);
    QFETCH(bool, label);
    const QRectF bar =
        TimelineLayout::barRect(start(), row, start().addSecs(fromSecs), start().addSecs(toSecs));
    QCOMPARE(bar, rect);
    // A label also needs an elevation: the same bar with nullopt is never labelled, whatever its
    // width.
    QCOMPARE(TimelineLayout::showsBarLabel(bar, 45.0), label);
    QVERIFY(!TimelineLayout::showsBarLabel(bar, std::nullopt));
    // One decimal and a degree sign, with no space after the colon.
    QCOMPARE(TimelineLayout::barLabel(45.0), QStringLiteral("Max:45.0°"));
}

// -40 minutes give 150 - 40 * 5 = -50, -10 minutes give 100, so the bar is 150 wide and ends left
// of the first hour line.
void tst_TimelineLayout::barBeforeTheStart() {
    // The form's time was moved on after the search: the bar runs over the label column.
    const QRectF bar =
        TimelineLayout::barRect(start(), 0, start().addSecs(-40 * 60), start().addSecs(-10 * 60));
    QCOMPARE(bar.left(), 150.0 - 200);
    QCOMPARE(bar.width(), 150.0);
    QVERIFY(bar.right() < TimelineLayout::hourLineX(0));
    // Part of a minute before the start still counts as no whole minute.
    QCOMPARE(TimelineLayout::xOf(start(), start().addSecs(-30)), 150.0);
}

// The thresholds under test: 50 and exactly 30 give two different colours, 15 up to just under 30
// a third, below 15 a fourth, and a missing elevation a fifth.
void tst_TimelineLayout::qualityColours_data() {
    QTest::addColumn<double>("elevation"); // below -1000: none
    QTest::addColumn<QRgb>("color");
    QTest::newRow("none: grey") << -9999.0 << QRgb(0xFFE0E0E0);
    QTest::newRow("50 green") << 50.0 << QRgb(0xFFA5D6A7);
    QTest::newRow("30 blue") << 30.0 << QRgb(0xFF90CAF9);
    QTest::newRow("29.9 orange") << 29.9 << QRgb(0xFFFFCC80);
    QTest::newRow("15 orange") << 15.0 << QRgb(0xFFFFCC80);
    QTest::newRow("14.9 red") << 14.9 << QRgb(0xFFEF9A9A);
}

void tst_TimelineLayout::qualityColours() {
    QFETCH(double, elevation);
    QFETCH(QRgb, color);
    // Table rows carry a plain double, so the -9999 row reaches passQualityColor as an empty
    // optional.
    const std::optional<double> e =
        elevation < -1000 ? std::nullopt : std::optional<double>(elevation);
    QCOMPARE(TimelineLayout::passQualityColor(e).rgba(), color);
}

void tst_TimelineLayout::readsTheRecord() {
    // Uses the other keys the reader accepts: a nested satellite.name, aos_time and los.
    // maxElevation takes the second entry of each az_el_time sample (12.5, 40.25), skips the
    // non-array "x" and returns 40.25, although max_elevation says 80.
    const PassRecord r = PassRecord::parse(R"({"satellite": {"name": "ISS"},
        "aos_time": "2025-03-01T14:00:00Z", "los": "2025-03-01T14:10:00Z",
        "pass": {"az_el_time": [[10, 12.5, 0], [20, 40.25, 1], "x"]}, "max_elevation": 80})");
    QCOMPARE(TimelineLayout::satelliteName(r), QStringLiteral("ISS"));
    const auto aos = TimelineLayout::passStartTime(r);
    const auto los = TimelineLayout::passEndTime(r);
    QVERIFY(aos && los);
    QCOMPARE(aos->timeSpec(), Qt::LocalTime);
    // 14:00Z is 15:00 here because Berlin is UTC+1 in early March.
    QCOMPARE(aos->time(), QTime(15, 0)); // Berlin in March
    QCOMPARE(los->time(), QTime(15, 10));
    // The samples decide; the alias is not consulted.
    QCOMPARE(TimelineLayout::maxElevation(r), std::optional<double>(40.25));

    // An unparseable start and a numeric los_time give no times; with no samples and no
    // max_elevation there is no elevation either.
    const PassRecord bad = PassRecord::parse(R"({"satellite_name": "AO-7",
        "start": "not a time", "los_time": 5})");
    QVERIFY(!TimelineLayout::passStartTime(bad));
    QVERIFY(!TimelineLayout::passEndTime(bad));
    QVERIFY(!TimelineLayout::maxElevation(bad));
}

void tst_TimelineLayout::rowOrderAndColours() {
    const QDateTime t = start();
    PassRecordList passes{
        pass("AO-7", t, t.addSecs(600)),
        pass("ISS", t, t.addSecs(600)),
        pass("SO-50", t, t.addSecs(600)),
        pass("ISS", t.addSecs(3600), t.addSecs(4200)),
        PassRecord::parse(R"({"start": "2025-03-01T14:00:00Z"})"), // no name: left out
        pass("FO-29", t, t.addSecs(600)),
        pass("SO-50", t.addSecs(7200), t.addSecs(7800)),
        pass("ISS", t.addSecs(9000), t.addSecs(9600)),
    };
    // ISS has three passes, SO-50 two, AO-7 and FO-29 one each. The unnamed record gets no row and
    // takes no colour slot, so FO-29 still gets the fourth colour and the map holds 4 entries.
    const TimelineGroups groups = TimelineLayout::organizePassesBySatellite(passes);
    // Most passes first; AO-7 and FO-29 (one each) keep the order they first appeared in.
    QCOMPARE(rowNames(groups), QStringList({"ISS", "SO-50", "AO-7", "FO-29"}));
    // Colours by first appearance, not by row.
    QCOMPARE(groups.satelliteColorMap.value("AO-7").rgba(), QRgb(0xFF1E88E5));
    QCOMPARE(groups.satelliteColorMap.value("ISS").rgba(), QRgb(0xFF43A047));
    QCOMPARE(groups.satelliteColorMap.value("SO-50").rgba(), QRgb(0xFFFB8C00));
    QCOMPARE(groups.satelliteColorMap.value("FO-29").rgba(), QRgb(0xFF8E24AA));
    QCOMPARE(groups.satelliteColorMap.size(), 4);
    // Within a row the records keep their order in the list.
    const auto& iss = groups.passesBySatellite.first().passes;
    QCOMPARE(iss.size(), 3);
    // Rows hold records equal to the input ones, in input order.
    QVERIFY(iss[0] == passes[1]);
    QVERIFY(iss[1] == passes[3]);
    QVERIFY(iss[2] == passes[7]);
}

// Seventeen satellites, one pass each: the colour for the n-th new name repeats at n = 15, so
// SAT-15 matches SAT-0 and SAT-16 matches SAT-1.
void tst_TimelineLayout::sixteenthSatelliteIsBlueAgain() {
    PassRecordList passes;
    for (int i = 0; i < 17; ++i)
        passes << pass(QByteArray("SAT-" + QByteArray::number(i)).constData(), start(),
                       start().addSecs(600));
    const TimelineGroups groups = TimelineLayout::organizePassesBySatellite(passes);
    QCOMPARE(groups.passesBySatellite.size(), 17);
    QCOMPARE(groups.satelliteColorMap.value("SAT-0").rgba(), QRgb(0xFF1E88E5));
    QCOMPARE(groups.satelliteColorMap.value("SAT-14").rgba(), QRgb(0xFF6D4C41));
    QCOMPARE(groups.satelliteColorMap.value("SAT-15").rgba(), QRgb(0xFF1E88E5));
    QCOMPARE(groups.satelliteColorMap.value("SAT-16").rgba(), QRgb(0xFF43A047));
    // All ties: rows in order of first appearance.
    QCOMPARE(groups.passesBySatellite[15].name, QStringLiteral("SAT-15"));
}

// A satellite object without a name, an empty name and a record that is not an object are each
// skipped, leaving no rows and no colours.
void tst_TimelineLayout::noNamedRecord() {
    PassRecordList passes{PassRecord::parse(R"({"satellite": {"id": 5}, "start": "x"})"),
                          PassRecord::parse(R"({"satellite_name": ""})"),
                          PassRecord::parse("[1, 2]")};
    const TimelineGroups groups = TimelineLayout::organizePassesBySatellite(passes);
    QVERIFY(groups.passesBySatellite.isEmpty());
    QVERIFY(groups.satelliteColorMap.isEmpty());
}

SKELVOR_TEST_MAIN(tst_TimelineLayout)
#include "tst_timeline_layout.moc"
