/*
 * Checks the helpers in AlertListRules behind the alert list: LOS derived from a duration text, a
 * pass coloured by how it overlaps the pass just before it, countdown texts, compass directions,
 * clock and date texts, quality grades and count captions. Each helper is called directly with
 * alerts built by alertAt on 5 March, Berlin local time, so each case reads as wall-clock minutes.
 */
#include "passes/alert_list_rules.h"

#include "support/local_zone.h"
#include "support/test_main.h"

#include <memory>

namespace {

// Every alert shares this date and only the time of day varies, so two passes are compared on one
// day.
const QDateTime kAos(QDate(2025, 3, 5), QTime(10, 0), Qt::LocalTime);

// Builds an alert at a local time on kAos's date. Its duration sets the LOS of a previous pass,
// and minutesBefore sets how early the alert fires before its AOS.
ScheduledNotification alertAt(const QTime& aos, const QString& duration = "10m 0s",
                              int minutesBefore = 0) {
    ScheduledNotification a;
    a.id = "1";
    a.satelliteName = "ISS";
    a.aosTime = QDateTime(kAos.date(), aos, Qt::LocalTime);
    a.duration = duration;
    a.minutesBefore = minutesBefore;
    return a;
}

} // namespace

class tst_AlertListRules : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_zone = std::make_unique<LocalZone>("Europe/Berlin"); }
    void cleanupTestCase() { m_zone.reset(); }

    void losFromDuration_data();
    void losFromDuration();
    void conflictWithThePassBefore_data();
    void conflictWithThePassBefore();
    void onlyTheImmediatePredecessorCounts();
    void countdown_data();
    void countdown();
    void directions_data();
    void directions();
    void clockTextsUseTheFieldsGiven();
    void qualityAndCounts();

private:
    std::unique_ptr<LocalZone> m_zone;
};

// The rows pin the duration parser. A space-separated piece ending in m or s sets the minutes or
// the seconds, and a later piece replaces an earlier one, so "1m 2m 3s" is 2 × 60 + 3 = 123. An
// unreadable number counts as 0, and pieces with neither suffix are ignored. Every m letter is
// removed before the number is read, so "1m0m" is 10 minutes and the row gives 605. A minute count
// too large for any date falls back to 600 seconds.
void tst_AlertListRules::losFromDuration_data() {
    QTest::addColumn<QString>("duration");
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("minutes and seconds") << "9m 5s" << qint64(545);
    QTest::newRow("minutes only") << "12m" << qint64(720);
    QTest::newRow("not available") << "N/A" << qint64(0);
    QTest::newRow("seconds only") << "45s" << qint64(45);
    QTest::newRow("a later piece replaces") << "1m 2m 3s" << qint64(123);
    QTest::newRow("unreadable piece counts 0") << "xm 30s" << qint64(30);
    QTest::newRow("letters taken out everywhere") << "1m0m 5s" << qint64(605);
    QTest::newRow("other pieces ignored") << "about 2m" << qint64(120);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("beyond any date falls back") << "999999999999999999m" << qint64(600);
}

void tst_AlertListRules::losFromDuration() {
    QFETCH(QString, duration);
    QFETCH(qint64, seconds);
    QCOMPARE(AlertListRules::_calculateLosTime(kAos, duration), kAos.addSecs(seconds));
}

// The rows pin the levels. Red when the AOS falls strictly inside the previous pass, after its AOS
// and before its LOS. Yellow when the alert time (AOS minus minutesBefore) comes before the
// previous LOS. Otherwise green. Example: previous pass 10:00 to 10:10, AOS 10:12 with a 5-minute
// lead alerts at 10:07, so yellow; AOS 10:16 alerts at 10:11, so green. A shared AOS is yellow,
// not red.
void tst_AlertListRules::conflictWithThePassBefore_data() {
    QTest::addColumn<QTime>("previousAos");
    QTest::addColumn<QString>("previousDuration");
    QTest::addColumn<QTime>("aos");
    QTest::addColumn<int>("minutesBefore");
    QTest::addColumn<QString>("level");
    QTest::newRow("inside the previous pass")
        << QTime(10, 0) << "10m 0s" << QTime(10, 5) << 0 << "red";
    QTest::newRow("alert fires during it")
        << QTime(10, 0) << "10m 0s" << QTime(10, 12) << 5 << "yellow";
    QTest::newRow("clear of it") << QTime(10, 0) << "10m 0s" << QTime(10, 16) << 5 << "green";
    QTest::newRow("same AOS") << QTime(10, 0) << "10m 0s" << QTime(10, 0) << 0 << "yellow";
    QTest::newRow("same AOS, zero length, a lead")
        << QTime(10, 0) << "N/A" << QTime(10, 0) << 1 << "yellow";
    QTest::newRow("same AOS, zero length, no lead")
        << QTime(10, 0) << "N/A" << QTime(10, 0) << 0 << "green";
    QTest::newRow("after N/A never red") << QTime(10, 0) << "N/A" << QTime(10, 1) << 0 << "green";
    QTest::newRow("after N/A, alert before its AOS")
        << QTime(10, 0) << "N/A" << QTime(10, 3) << 5 << "yellow";
    QTest::newRow("AOS exactly at the previous LOS")
        << QTime(10, 0) << "10m 0s" << QTime(10, 10) << 0 << "green";
}

void tst_AlertListRules::conflictWithThePassBefore() {
    QFETCH(QTime, previousAos);
    QFETCH(QString, previousDuration);
    QFETCH(QTime, aos);
    QFETCH(int, minutesBefore);
    QFETCH(QString, level);
    const ScheduledNotification previous = alertAt(previousAos, previousDuration);
    const ScheduledNotification alert = alertAt(aos, "5m 0s", minutesBefore);
    QCOMPARE(AlertListRules::_detectConflict(&previous, alert), level);
    // With no previous alert the level is green whatever the alert is.
    QCOMPARE(AlertListRules::_detectConflict(nullptr, alert), AlertListRules::green);
}

void tst_AlertListRules::onlyTheImmediatePredecessorCounts() {
    // A long pass two entries back colours nothing.
    const ScheduledNotification longPass = alertAt(QTime(10, 0), "60m 0s");
    const ScheduledNotification shortPass = alertAt(QTime(10, 5), "1m 0s");
    const ScheduledNotification third = alertAt(QTime(10, 20), "5m 0s");
    // The 10:05 pass lies inside the hour-long 10:00 pass, so it is red. The 10:20 pass is
    // compared only with the 10:05 pass, which ends at 10:06, so it is green although the first
    // pass runs until 11:00.
    QCOMPARE(AlertListRules::_detectConflict(&longPass, shortPass), "red");
    QCOMPARE(AlertListRules::_detectConflict(&shortPass, third), "green");
    QCOMPARE(AlertListRules::conflictColor("red"), QColor(0xFFF44336));
    QCOMPARE(AlertListRules::conflictColor("yellow"), QColor(0xFFFBC02D));
    QCOMPARE(AlertListRules::conflictColor("green"), QColor(0xFF4CAF50));
}

// Countdown buckets: under a minute, including exactly at AOS, is "<1m". Under an hour shows whole
// minutes, truncated, so 59 min 59 s is "59m". Under a day shows hours and minutes. A day or more
// shows days and hours only, dropping the 20 minutes. Any time past AOS, even one second, is
// "Started".
void tst_AlertListRules::countdown_data() {
    QTest::addColumn<qint64>("ahead");
    QTest::addColumn<QString>("text");
    QTest::newRow("30 s") << qint64(30) << "<1m";
    QTest::newRow("at AOS") << qint64(0) << "<1m";
    QTest::newRow("1 min") << qint64(60) << "1m";
    QTest::newRow("59 min 59 s") << qint64(59 * 60 + 59) << "59m";
    QTest::newRow("1 h") << qint64(3600) << "1h 0m";
    QTest::newRow("23 h 59 min") << qint64(23 * 3600 + 59 * 60 + 30) << "23h 59m";
    QTest::newRow("1 d 3 h 20 min") << qint64(86400 + 3 * 3600 + 20 * 60) << "1d 3h";
    QTest::newRow("1 s past") << qint64(-1) << "Started";
}

// The first argument is the AOS and the second is now, so a positive ahead means a pass still to
// come.
void tst_AlertListRules::countdown() {
    QFETCH(qint64, ahead);
    QFETCH(QString, text);
    QCOMPARE(AlertListRules::_getTimeUntilPass(kAos.addSecs(ahead), kAos), text);
}

// Eight 45° sectors are centred on the compass points, each starting 22.5° before its point. So
// 22.4 is still N and 22.5 is NE, and 337.4 is NW while 337.5 is N again. Values below 0 or at 360
// and above come out N and are not reduced modulo 360; 400 would otherwise be NE.
void tst_AlertListRules::directions_data() {
    QTest::addColumn<double>("azimuth");
    QTest::addColumn<QString>("direction");
    QTest::newRow("359.9") << 359.9 << "N";
    QTest::newRow("0") << 0.0 << "N";
    QTest::newRow("22.4") << 22.4 << "N";
    QTest::newRow("22.5") << 22.5 << "NE";
    QTest::newRow("112.5") << 112.5 << "SE";
    QTest::newRow("180") << 180.0 << "S";
    QTest::newRow("247.5") << 247.5 << "W";
    QTest::newRow("337.4") << 337.4 << "NW";
    QTest::newRow("337.5") << 337.5 << "N";
    QTest::newRow("-30") << -30.0 << "N";
    QTest::newRow("360") << 360.0 << "N";
    QTest::newRow("400") << 400.0 << "N";
}

void tst_AlertListRules::directions() {
    QFETCH(double, azimuth);
    QFETCH(QString, direction);
    QCOMPARE(AlertListRules::_azimuthToDirection(azimuth), direction);
}

// The format helpers print the fields of whatever QDateTime they are given, so the text moves to
// UTC only after utc() converts the value. An invalid QDateTime prints "N/A", and as an AOS it
// gives the countdown "Started".
void tst_AlertListRules::clockTextsUseTheFieldsGiven() {
    const QDateTime local(QDate(2025, 3, 5), QTime(0, 30, 7), Qt::LocalTime);
    QCOMPARE(AlertListRules::_formatTime(local), "00:30:07");
    QCOMPARE(AlertListRules::_formatDate(local), "05-03-2025");
    // Berlin is an hour ahead in March: the UTC fields are still on the previous day.
    QCOMPARE(AlertListRules::_formatTime(AlertListRules::utc(local)), "23:30:07");
    QCOMPARE(AlertListRules::_formatDate(AlertListRules::utc(local)), "04-03-2025");
    QCOMPARE(AlertListRules::_formatTime(QDateTime()), "N/A");
    QCOMPARE(AlertListRules::_formatDate(QDateTime()), "N/A");
    QCOMPARE(AlertListRules::_getTimeUntilPass(QDateTime(), local), "Started");
}

// The thresholds: 50 and above is Excellent, 30 up to 50 is Good, 15 up to 30 is Fair and below 15
// is Poor. The grade uses the raw value, so 49.96 is Good although degrees() shows it as 50.0°.
// degrees() rounds to one decimal, so 12.25 gives 12.3°.
void tst_AlertListRules::qualityAndCounts() {
    QCOMPARE(AlertListRules::quality(50.0), "Excellent");
    QCOMPARE(AlertListRules::quality(49.96), "Good");
    QCOMPARE(AlertListRules::quality(30.0), "Good");
    QCOMPARE(AlertListRules::quality(15.0), "Fair");
    QCOMPARE(AlertListRules::quality(14.99), "Poor");
    QCOMPARE(AlertListRules::qualityBackground("Fair"), QColor(0xFFFFE0B2));
    QCOMPARE(AlertListRules::qualityText("Fair"), QColor(0xFFF57C00));
    QCOMPARE(AlertListRules::degrees(49.96), "50.0°");
    QCOMPARE(AlertListRules::degrees(12.25), "12.3°");
    QCOMPARE(AlertListRules::activeCountText(1), "1 active notification");
    QCOMPARE(AlertListRules::activeCountText(2), "2 active notifications");
    QCOMPARE(AlertListRules::titleText(1), "Scheduled Notifications (1)");
    QCOMPARE(AlertListRules::exportingText(3), "Exporting 3 notifications...");
}

SKELVOR_TEST_MAIN(tst_AlertListRules)
#include "tst_alert_list_rules.moc"
