/*
 * Checks how QsoRecord reads and writes JSON objects, how copyWith replaces its texts, and which
 * date, time and text forms it derives. Each test builds a record through fromJson or the record
 * fixture and compares its accessors with literal expectations. The data functions feed rows to
 * their tests through QFETCH and QTEST. initTestCase fixes the clock and the Berlin zone before
 * any test runs, because a record without a readable timestamp takes fixedNow() and every
 * local-time conversion depends on the zone. cleanupTestCase resets the clock afterwards.
 */
#include "qso/qso_record.h"

#include "qso_fixtures.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace QsoFixtures;

class tst_QsoRecord : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useBerlinAndFixedClock(); }
    void cleanupTestCase() { Clock::reset(); }
    void fromJsonOfAnEmptyObject();
    void fromJsonTakesTextsAsTheyAre();
    void fromJsonTimestamp_data();
    void fromJsonTimestamp();
    void fromJsonRaisesOnANonText_data();
    void fromJsonRaisesOnANonText();
    void toJsonIsTheFileLayout();
    void copyWithKeepsTheTimestamp();
    void qsoDateTime_data();
    void qsoDateTime();
    void formattedDateAndTime_data();
    void formattedDateAndTime();
    void textForms_data();
    void textForms();
};

namespace {
// Parses a JSON text into an object. A text that is not a JSON object gives an empty QJsonObject,
// which fromJson then reads like the empty-object case.
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}
} // namespace

// An empty object gives empty texts for all twelve fields and takes the clock's fixed now as its
// timestamp. Its stored timestamp text stays empty, so the record keeps the fact that it had no
// timestamp key.
void tst_QsoRecord::fromJsonOfAnEmptyObject() {
    const QsoRecord r = QsoRecord::fromJson(QJsonObject());
    for (const QString& text :
         {r.callsign(), r.satellite(), r.qsoDate(), r.timeOn(), r.mode(), r.grid(), r.txBand(),
          r.txFreq(), r.rxBand(), r.rxFreq(), r.myCallsign(), r.myGrid()})
        QCOMPARE(text, QString());
    QCOMPARE(r.timestamp(), fixedNow());
    QCOMPARE(r.storedTimestampText(), QString());
}

void tst_QsoRecord::fromJsonTakesTextsAsTheyAre() {
    const QsoRecord r = QsoRecord::fromJson(object(
        R"({"callsign":" ab1cd ","satellite":null,"grid":"jn46","other":5,"myGrid":"\u00e9",)"
        R"("timestamp":"2024-01-15T12:00:05Z"})"));
    QCOMPARE(r.callsign(), " ab1cd ");
    QCOMPARE(r.satellite(), QString());
    QCOMPARE(r.grid(), "jn46");
    QCOMPARE(r.myGrid(), QString::fromUtf8("é"));
    QCOMPARE(r.timestamp(), QsoTimestamp(2024, 1, 15, 12, 0, 5, 0, true));
    QCOMPARE(r.storedTimestampText(), "2024-01-15T12:00:05Z");
}

// Each row pairs a timestamp value with the timestamp written back by toText and with the stored
// text. A value that does not read as a date-time falls back to fixedNow, but the stored text
// keeps its source: a number becomes its decimal text and null becomes empty. The number 20240115
// is read as midnight of that day, and microseconds survive in both forms.
void tst_QsoRecord::fromJsonTimestamp_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("stored");
    const QString now = fixedNow().toText();
    QTest::newRow("empty") << R"({"callsign":"A","timestamp":""})" << now << "";
    QTest::newRow("not a date-time")
        << R"({"callsign":"A","timestamp":"yesterday"})" << now << "yesterday";
    QTest::newRow("a number") << R"({"callsign":"A","timestamp":5})" << now << "5";
    QTest::newRow("a date as a number") << R"({"callsign":"A","timestamp":20240115})"
                                        << "2024-01-15T00:00:00.000"
                                        << "20240115";
    QTest::newRow("null") << R"({"callsign":"A","timestamp":null})" << now << "";
    QTest::newRow("microseconds") << R"({"callsign":"A","timestamp":"2024-05-01T12:34:56.789123"})"
                                  << "2024-05-01T12:34:56.789123"
                                  << "2024-05-01T12:34:56.789123";
}

void tst_QsoRecord::fromJsonTimestamp() {
    QFETCH(QString, json);
    QFETCH(QString, written);
    QFETCH(QString, stored);
    const QsoRecord r = QsoRecord::fromJson(object(json.toUtf8().constData()));
    QCOMPARE(r.callsign(), "A"); // the other keys are still read
    QCOMPARE(r.timestamp().toText(), written);
    QCOMPARE(r.storedTimestampText(), stored);
}

// Unlike timestamp, the twelve text keys accept only strings or null. Each row puts a number,
// boolean, array or object into one key and expects QsoRecordError; even an eight-digit date
// number in qsoDate is refused.
void tst_QsoRecord::fromJsonRaisesOnANonText_data() {
    QTest::addColumn<QString>("json");
    QTest::newRow("number") << R"({"callsign":5})";
    QTest::newRow("boolean") << R"({"myGrid":true})";
    QTest::newRow("array") << R"({"mode":["FM"]})";
    QTest::newRow("object") << R"({"rxFreq":{}})";
    QTest::newRow("date as a number") << R"({"qsoDate":20240115})";
}

void tst_QsoRecord::fromJsonRaisesOnANonText() {
    QFETCH(QString, json);
    QVERIFY_THROWS_EXCEPTION(QsoRecordError,
                             QsoRecord::fromJson(object(json.toUtf8().constData())));
}

// The fixture record must dump to exactly the file layout: keys in this fixed order, no blanks,
// frequencies as texts, and the timestamp with milliseconds and no zone. The storage tests compare
// file bytes against this same form.
void tst_QsoRecord::toJsonIsTheFileLayout() {
    const QsoRecord r = record("AB1CD", "20240115", "12:00:00");
    QCOMPARE(QString::fromStdString(r.toJson().dump()),
             R"({"callsign":"AB1CD","satellite":"ISS","qsoDate":"20240115","timeOn":"12:00:00",)"
             R"("mode":"FM","grid":"JN46","txBand":"2M","txFreq":"145.990","rxBand":"70CM",)"
             R"("rxFreq":"437.800","myCallsign":"QX7ZRV","myGrid":"JN45",)"
             R"("timestamp":"2024-01-15T12:00:05.000"})");
}

// copyWith replaces all twelve texts but carries over the parsed timestamp and its stored text, so
// an edit keeps the creation time. The original record is left unchanged.
void tst_QsoRecord::copyWithKeepsTheTimestamp() {
    const QsoRecord original =
        QsoRecord::fromJson(object(R"({"callsign":"A","timestamp":"2024-05-01T12:34:56.789123"})"));
    const QsoRecord copy = original.copyWith("B", "SO-50", "20240102", "01:02", "FM", "IO91", "2M",
                                             "145.850", "70CM", "436.795", "ME1", "JO01");
    QCOMPARE(copy.callsign(), "B");
    QCOMPARE(copy.satellite(), "SO-50");
    QCOMPARE(copy.myGrid(), "JO01");
    QCOMPARE(copy.timestamp(), original.timestamp());
    QCOMPARE(copy.storedTimestampText(), original.storedTimestampText());
    QCOMPARE(original.callsign(), "A");
}

// Each row gives qsoDate, timeOn and the record's timestamp, plus the local date-time
// getQsoDateTime should derive. The date comes from the first eight characters as yyyymmdd and the
// time from up to three colon-separated parts. Signs are honoured, so +1:-2 gives 00:58. Any
// missing, empty, blank-padded, non-digit or oversized part makes the result fall back to the
// stamp.
void tst_QsoRecord::qsoDateTime_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("stamp"); // the record's timestamp
    QTest::addColumn<QString>("expected");
    const QString stamp = "2023-07-01T08:00:00.000";
    QTest::newRow("hours and minutes") << "20240115"
                                       << "12:34" << stamp << "2024-01-15T12:34:00.000";
    QTest::newRow("seconds") << "20240115"
                             << "12:34:56" << stamp << "2024-01-15T12:34:56.000";
    QTest::newRow("no colon") << "20240115"
                              << "1234" << stamp << stamp;
    QTest::newRow("short date") << "2024011"
                                << "12:34" << stamp << stamp;
    QTest::newRow("month 13") << "20241301"
                              << "00:00" << stamp << "2025-01-01T00:00:00.000";
    QTest::newRow("parts after the third") << "20240115"
                                           << "12:34:56:99" << stamp << "2024-01-15T12:34:56.000";
    QTest::newRow("characters after the eighth") << "20240115xyz"
                                                 << "12:34" << stamp << "2024-01-15T12:34:00.000";
    // Values out of range carry over. January 32 is February 1, and 25:61:61 past that midnight is
    // one day, two hours, two minutes and one second, giving 2024-02-02T02:02:01.
    QTest::newRow("carry of every unit") << "20240132"
                                         << "25:61:61" << stamp << "2024-02-02T02:02:01.000";
    QTest::newRow("signs") << "20240115"
                           << "+1:-2" << stamp << "2024-01-15T00:58:00.000";
    QTest::newRow("a blank is no digit") << "20240115"
                                         << " 12:34" << stamp << stamp;
    QTest::newRow("empty part") << "20240115"
                                << "12:" << stamp << stamp;
    QTest::newRow("letters in the date") << "2024Jan5"
                                         << "12:34" << stamp << stamp;
    // In Berlin, 02:30 on 2024-03-31 falls inside the hour that clocks skip in spring, yet the
    // derived value still reads 02:30.
    QTest::newRow("DST gap kept") << "20240331"
                                  << "02:30" << stamp << "2024-03-31T02:30:00.000";
    // With an empty date and time the stamp itself is used, turned from UTC into local time.
    // 12:00:05Z becomes 13:00:05 in Berlin in January, and the microseconds are kept.
    QTest::newRow("UTC stamp in local time") << ""
                                             << ""
                                             << "2024-01-15T12:00:05.123456Z"
                                             << "2024-01-15T13:00:05.123456";
    QTest::newRow("huge hour") << "20240115"
                               << "99999999999999999999:00" << stamp << stamp;
}

void tst_QsoRecord::qsoDateTime() {
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, stamp);
    QFETCH(QString, expected);
    const QsoRecord r = record("A", date, time, *QsoTimestamp::parse(stamp));
    const QsoTimestamp result = r.getQsoDateTime();
    QCOMPARE(result.toText(), expected);
    // The result is a local time in every row, including the row whose stamp was in UTC.
    QVERIFY(!result.isUtc());
}

// getFormattedDate turns any eight-character date into dd/mm/yyyy, whatever its characters, as
// ABCDEFGH gives GH/EF/ABCD. getFormattedTime puts colons into a six-character time that has none.
// Every other date or time, including 12:345, is shown unchanged.
void tst_QsoRecord::formattedDateAndTime_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("shownDate");
    QTest::addColumn<QString>("shownTime");
    QTest::newRow("stored forms") << "20240115"
                                  << "123456"
                                  << "15/01/2024"
                                  << "12:34:56";
    QTest::newRow("other lengths") << "2024-01-15"
                                   << "12:34"
                                   << "2024-01-15"
                                   << "12:34";
    QTest::newRow("five digits") << "2024011"
                                 << "12345"
                                 << "2024011"
                                 << "12345";
    QTest::newRow("six with a colon") << "ABCDEFGH"
                                      << "12:345"
                                      << "GH/EF/ABCD"
                                      << "12:345";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
}

void tst_QsoRecord::formattedDateAndTime() {
    QFETCH(QString, date);
    QFETCH(QString, time);
    const QsoRecord r = record("A", date, time);
    QTEST(r.getFormattedDate(), "shownDate");
    QTEST(r.getFormattedTime(), "shownTime");
}

// textForm turns any JSON value into the text stored for it. Strings stay as they are and whole
// reals lose their fraction, as 1430.0 gives 1430. Other reals take their shortest form and large
// integers are written without an exponent. true becomes true, null becomes empty, and arrays
// become compact JSON.
void tst_QsoRecord::textForms_data() {
    QTest::addColumn<QString>("json"); // one array element
    QTest::addColumn<QString>("text");
    QTest::newRow("string") << R"([" a "])"
                            << " a ";
    QTest::newRow("integer") << "[1430]"
                             << "1430";
    QTest::newRow("whole real") << "[1430.0]"
                                << "1430";
    QTest::newRow("real") << "[14.30]"
                          << "14.3";
    QTest::newRow("negative") << "[-5]"
                              << "-5";
    QTest::newRow("large integer") << "[20240115123456]"
                                   << "20240115123456";
    QTest::newRow("true") << "[true]"
                          << "true";
    QTest::newRow("null") << "[null]"
                          << "";
    QTest::newRow("array") << "[[1,2]]"
                           << "[1,2]";
}

void tst_QsoRecord::textForms() {
    QFETCH(QString, json);
    // Each value is wrapped in an array, because QJsonDocument parses only an object or an array
    // at the top level.
    QTEST(QsoRecord::textForm(QJsonDocument::fromJson(json.toUtf8()).array().at(0)), "text");
}

SKELVOR_TEST_MAIN(tst_QsoRecord)
#include "tst_qso_record.moc"
