/*
 * Checks Clock, a process-wide time source that tests can pin to a fixed instant, replace with
 * their own function or move by an offset in milliseconds. The cleanup slot resets it after each
 * test function, so a fixed or shifted time never leaks into the next test.
 */
#include "support/test_main.h"

#include "platform/clock.h"

#include <QTimeZone>

class tst_Clock : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Clock::reset(); }
    void fixedClockStandsStill();
    void advanceMovesOn_data();
    void advanceMovesOn();
    void advanceAfterAnOwnSource();
    void resetReturnsToTheSystemClock();
};

void tst_Clock::fixedClockStandsStill() {
    const QDateTime instant(QDate(2025, 3, 30), QTime(0, 59, 30), QTimeZone::utc());
    Clock::setFixed(instant);
    QCOMPARE(Clock::now(), instant);
    // now gives the same instant in local time; QDateTime equality compares instants, so the
    // comparison above holds whatever the time zone.
    QCOMPARE(Clock::now().timeSpec(), Qt::LocalTime);
    QCOMPARE(Clock::nowUtc(), instant);
    QCOMPARE(Clock::nowUtc().timeSpec(), Qt::UTC);
    QCOMPARE(Clock::currentMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
    QTest::qWait(20);
    QCOMPARE(Clock::currentMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
}

void tst_Clock::advanceMovesOn_data() {
    QTest::addColumn<qint64>("step");
    QTest::addColumn<int>("times");
    QTest::newRow("one second") << qint64(1000) << 1;
    QTest::newRow("a day in hours") << qint64(3600 * 1000) << 24;
    // A negative step moves the clock backwards.
    QTest::newRow("back a minute") << qint64(-60 * 1000) << 1;
}

void tst_Clock::advanceMovesOn() {
    QFETCH(qint64, step);
    QFETCH(int, times);
    // Starting half an hour before midnight, the hourly steps cross into the next day and the next
    // year.
    const QDateTime start(QDate(2024, 12, 31), QTime(23, 30), QTimeZone::utc());
    Clock::setFixed(start);
    for (int i = 0; i < times; ++i)
        Clock::advance(step);
    QCOMPARE(Clock::currentMSecsSinceEpoch(), start.toMSecsSinceEpoch() + step * times);
}

void tst_Clock::advanceAfterAnOwnSource() {
    const QDateTime instant(QDate(2025, 6, 1), QTime(12, 0), QTimeZone::utc());
    Clock::setSource([instant] { return instant; });
    QCOMPARE(Clock::nowUtc(), instant);
    // The offset is added on top of the custom source, which keeps returning the same instant, and
    // successive advances add up: 90 s and then 30 s give 120 s.
    Clock::advance(90 * 1000);
    QCOMPARE(Clock::nowUtc(), instant.addSecs(90));
    Clock::advance(30 * 1000);
    QCOMPARE(Clock::nowUtc(), instant.addSecs(120));
}

void tst_Clock::resetReturnsToTheSystemClock() {
    Clock::setFixed(QDateTime(QDate(2000, 1, 1), QTime(0, 0), QTimeZone::utc()));
    Clock::reset();
    // Back on the system clock: within a generous margin of the real time, not in the year 2000.
    const qint64 drift =
        qAbs(Clock::currentMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch());
    QVERIFY2(drift < 60 * 1000, qPrintable(QString::number(drift)));
    // And advance from there starts at the real present, not at the old fixed instant.
    Clock::advance(1000);
    // After reset, advance adds its offset to the real current time, so the year stays the present
    // one.
    QVERIFY(Clock::nowUtc().date().year() > 2000);
}

SKELVOR_TEST_MAIN(tst_Clock)
#include "tst_clock.moc"
