/*
 * Checks QsoTimestamp against the fixtures' fixed time zone and clock, which initTestCase installs
 * and cleanupTestCase resets. A data-driven pair parses each text and compares its written form,
 * expecting no value where the written column is empty. It also requires that the written text
 * parses back to the same value. The other cases build values from fields and check the text form,
 * how fields carry past each unit's range, conversion of UTC values to local time, sort keys, and
 * how now() and fromDateTime() fill the fields.
 */
#include "qso/qso_timestamp.h"

#include "qso_fixtures.h"
#include "support/test_main.h"

class tst_QsoTimestamp : public QObject {
    Q_OBJECT
private slots:
    // The fixture's zone and clock are set once for the whole class, so every case below, now()
    // included, sees the same rules and instant.
    void initTestCase() { QsoFixtures::useBerlinAndFixedClock(); }
    void cleanupTestCase() { Clock::reset(); }
    void parseAndWriteBack_data();
    void parseAndWriteBack();
    void textForms();
    void carriesIntoTheNextUnit();
    void utcValuesTurnLocalWithTheZoneRules();
    void nowComesFromTheClock();
};

void tst_QsoTimestamp::parseAndWriteBack_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written"); // empty: does not parse
    QTest::newRow("microseconds kept") << "2024-05-01T12:34:56.789123"
                                       << "2024-05-01T12:34:56.789123";
    // A trailing Z marks UTC, and the expected written form always carries at least three fraction
    // digits, so .000 appears even when the text had no fraction.
    QTest::newRow("Z") << "2024-01-15T12:00:05Z"
                       << "2024-01-15T12:00:05.000Z";
    // Offsets are folded into UTC: 12:00:05 at +02:00 is 10:00:05Z, and a negative offset is
    // added, so 00:30 at -01:30 becomes 02:00.
    QTest::newRow("offset to UTC") << "2024-01-15T12:00:05+02:00"
                                   << "2024-01-15T10:00:05.000Z";
    QTest::newRow("negative offset") << "2024-01-15T00:30:00-01:30"
                                     << "2024-01-15T02:00:00.000Z";
    // The offset can carry the value back into the previous day and year, and the compact +0100
    // and hours-only +02 forms are accepted too.
    QTest::newRow("offset across a year") << "2024-01-01T00:30:00+0100"
                                          << "2023-12-31T23:30:00.000Z";
    QTest::newRow("offset hours only") << "2024-01-15T12:00:05+02"
                                       << "2024-01-15T10:00:05.000Z";
    // Without a zone the value stays local, and the written form uses the extended form with
    // dashes and colons.
    QTest::newRow("basic form") << "20240115T120005"
                                << "2024-01-15T12:00:05.000";
    // This wall-clock time does not exist in the fixture's zone, yet it is kept as written rather
    // than shifted.
    QTest::newRow("DST gap unchanged") << "2024-03-31T02:30:00.000"
                                       << "2024-03-31T02:30:00.000";
    QTest::newRow("date only") << "2024-01-15"
                               << "2024-01-15T00:00:00.000";
    QTest::newRow("blank and minutes") << "2024-01-15 12:34"
                                       << "2024-01-15T12:34:00.000";
    QTest::newRow("hours only") << "2024-01-15T12"
                                << "2024-01-15T12:00:00.000";
    QTest::newRow("comma fraction") << "2024-01-15T12:00:05,5"
                                    << "2024-01-15T12:00:05.500";
    // Digits past the sixth are dropped, not rounded; rounding would give 123457.
    QTest::newRow("first six digits") << "2024-01-15T12:00:05.1234567"
                                      << "2024-01-15T12:00:05.123456";
    QTest::newRow("one microsecond") << "2024-01-15T12:00:05.000001"
                                     << "2024-01-15T12:00:05.000001";
    QTest::newRow("lower-case z") << "2024-01-15T12:00:05z"
                                  << "2024-01-15T12:00:05.000Z";
    QTest::newRow("leap day") << "2024-02-29T00:00:00"
                              << "2024-02-29T00:00:00.000";
    // Every row from here on must fail to parse: words, empty text, out-of-range fields,
    // incomplete parts, trailing text and non-ASCII digits.
    QTest::newRow("yesterday") << "yesterday"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no leap day") << "2023-02-29"
                                 << "";
    QTest::newRow("day 30 of February") << "2024-02-30T00:00:00"
                                        << "";
    QTest::newRow("month 13") << "2024-13-01"
                              << "";
    QTest::newRow("month 0") << "2024-00-01"
                             << "";
    // 24:00 is refused rather than read as the next midnight, and so are minute 60 and second 61.
    QTest::newRow("hour 24") << "2024-01-15T24:00:00"
                             << "";
    QTest::newRow("minute 60") << "2024-01-15T12:60"
                               << "";
    QTest::newRow("second 61") << "2024-01-15T12:00:61"
                               << "";
    QTest::newRow("offset 24 hours") << "2024-01-15T12:00:05+24:00"
                                     << "";
    QTest::newRow("fraction without digits") << "2024-01-15T12:00:05."
                                             << "";
    QTest::newRow("fraction without seconds") << "2024-01-15T12:34.5"
                                              << "";
    QTest::newRow("one-digit month") << "2024-1-15"
                                     << "";
    QTest::newRow("mixed date forms") << "2024-0115"
                                      << "";
    QTest::newRow("T without time") << "2024-01-15T"
                                    << "";
    QTest::newRow("trailing text") << "2024-01-15T12:00:05Zjunk"
                                   << "";
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("٢٠٢٤-01-15") << "";
}

void tst_QsoTimestamp::parseAndWriteBack() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    const auto parsed = QsoTimestamp::parse(text);
    // A value must be returned exactly when a written form is expected.
    QCOMPARE(parsed.has_value(), !written.isEmpty());
    if (parsed) {
        QCOMPARE(parsed->toText(), written);
        // What was written reads back as the same value.
        QCOMPARE(QsoTimestamp::parse(parsed->toText()), parsed);
    }
}

void tst_QsoTimestamp::textForms() {
    // Fraction digits shrink to three when the microseconds are whole milliseconds (789000) and
    // stay at six otherwise; years below 0 or above 9999 get a sign and six digits, while small
    // positive years are padded to four.
    QCOMPARE(QsoTimestamp(2024, 1, 15, 12, 0, 5, 0, true).toText(), "2024-01-15T12:00:05.000Z");
    QCOMPARE(QsoTimestamp(2024, 1, 15, 12, 0, 5, 789000).toText(), "2024-01-15T12:00:05.789");
    QCOMPARE(QsoTimestamp(2024, 1, 15, 12, 0, 5, 789123).toText(), "2024-01-15T12:00:05.789123");
    QCOMPARE(QsoTimestamp(5, 1, 2, 3, 4, 5).toText(), "0005-01-02T03:04:05.000");
    QCOMPARE(QsoTimestamp(12345, 1, 2, 3, 4, 5).toText(), "+012345-01-02T03:04:05.000");
    QCOMPARE(QsoTimestamp(-1, 1, 2, 3, 4, 5).toText(), "-000001-01-02T03:04:05.000");
}

void tst_QsoTimestamp::carriesIntoTheNextUnit() {
    // Out-of-range fields carry upward: month 13 of 2024 becomes January 2025, and day 30 of
    // February 2024, a leap year with 29 days, becomes 1 March.
    QCOMPARE(QsoTimestamp::fromFieldsWithCarry(2024, 13, 1, 0, 0, 0),
             QsoTimestamp(2025, 1, 1, 0, 0, 0));
    QCOMPARE(QsoTimestamp::fromFieldsWithCarry(2024, 2, 30, 0, 0, 0),
             QsoTimestamp(2024, 3, 1, 0, 0, 0));
    // Carries chain upward from the seconds: 61 s is 1 min 1 s, so 62 min is 1 h 2 min, and 26 h
    // is one day and 2 h, giving 16 January 02:02:01.
    QCOMPARE(QsoTimestamp::fromFieldsWithCarry(2024, 1, 15, 25, 61, 61),
             QsoTimestamp(2024, 1, 16, 2, 2, 1));
    // Zero and negative fields borrow: day 0 is the previous month's last day.
    QCOMPARE(QsoTimestamp::fromFieldsWithCarry(2024, 1, 0, 0, 0, 0),
             QsoTimestamp(2023, 12, 31, 0, 0, 0));
    // Month 0 of 2024 is December 2023, and its first second minus one is 30 November 23:59:59.
    QCOMPARE(QsoTimestamp::fromFieldsWithCarry(2024, 0, 1, 0, 0, -1),
             QsoTimestamp(2023, 11, 30, 23, 59, 59));
    // The fields stay what they are also inside a DST gap, where QDateTime has no such value.
    const auto gap = QsoTimestamp::fromFieldsWithCarry(2024, 3, 31, 2, 30, 0);
    QVERIFY(gap);
    QCOMPARE(gap->hour(), 2);
    QCOMPARE(gap->minute(), 30);
    // Beyond any calendar date: no value, never an overflow.
    QVERIFY(!QsoTimestamp::fromFieldsWithCarry(2024, 1, 1, 999999999999, 0, 0));
    QVERIFY(!QsoTimestamp::fromFieldsWithCarry(9999999999999, 1, 1, 0, 0, 0));
    // Year 0 exists (astronomical years) and orders before year 1.
    const auto yearZero = QsoTimestamp::fromFieldsWithCarry(0, 1, 1, 0, 0, 0);
    QVERIFY(yearZero);
    QVERIFY(yearZero->sortKey() < QsoTimestamp(1, 1, 1, 0, 0, 0).sortKey());
    // Year 0 is expected to be 366 days long, a leap year.
    QCOMPARE(yearZero->date().addDays(366), QDate(1, 1, 1));
}

void tst_QsoTimestamp::utcValuesTurnLocalWithTheZoneRules() {
    // With the fixture's zone one hour ahead of UTC in January and two in July, 12:00:05 UTC turns
    // into 13:00:05 with its fraction kept, and 23:30 UTC in July crosses into 01:30 on the next
    // day.
    QCOMPARE(QsoTimestamp(2024, 1, 15, 12, 0, 5, 7, true).toLocal(),
             QsoTimestamp(2024, 1, 15, 13, 0, 5, 7));
    QCOMPARE(QsoTimestamp(2024, 7, 15, 23, 30, 0, 0, true).toLocal(),
             QsoTimestamp(2024, 7, 16, 1, 30, 0));
    const QsoTimestamp local(2024, 3, 31, 2, 30, 0);
    // A value that is already local comes back unchanged, even inside the gap.
    QCOMPARE(local.toLocal(), local);
    // The sort key tells apart values that are one microsecond apart.
    QVERIFY(QsoTimestamp(2024, 1, 1, 0, 0, 0).sortKey() <
            QsoTimestamp(2024, 1, 1, 0, 0, 0, 1).sortKey());
}

void tst_QsoTimestamp::nowComesFromTheClock() {
    // now() reads the installed fixed clock and yields a local value.
    QCOMPARE(QsoTimestamp::now(), QsoFixtures::fixedNow());
    QVERIFY(!QsoTimestamp::now().isUtc());
    const QDateTime utc(QDate(2024, 1, 15), QTime(12, 0, 5, 250), Qt::UTC);
    // fromDateTime turns QDateTime milliseconds into microseconds (250 ms is 250000) and keeps a
    // UTC value as UTC, while a local QDateTime of the same instant gives local fields one hour
    // later.
    QCOMPARE(QsoTimestamp::fromDateTime(utc), QsoTimestamp(2024, 1, 15, 12, 0, 5, 250000, true));
    QCOMPARE(QsoTimestamp::fromDateTime(utc.toLocalTime()),
             QsoTimestamp(2024, 1, 15, 13, 0, 5, 250000));
}

SKELVOR_TEST_MAIN(tst_QsoTimestamp)
#include "tst_qso_timestamp.moc"
