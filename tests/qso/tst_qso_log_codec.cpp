/*
 * Checks QsoLogCodec against a reference reader built from QJsonDocument and QsoRecord::fromJson.
 * For each byte string in the table, both must agree on whether it is readable and, when it is, on
 * every field of every record. writesWhatItReads encodes records, decodes the bytes and requires
 * the re-encoding to be byte-identical. init calls useBerlinAndFixedClock before each test, and
 * cleanupTestCase resets the clock once at the end.
 */
#include "qso/qso_log_codec.h"

#include "qso_fixtures.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace QsoFixtures;

class tst_QsoLogCodec : public QObject {
    Q_OBJECT
private slots:
    void init() { useBerlinAndFixedClock(); }
    void cleanupTestCase() { Clock::reset(); }
    void readsAsADecodedDocumentWould_data();
    void readsAsADecodedDocumentWould();
    void writesWhatItReads();
};

namespace {

// The reference: QJsonDocument and QsoRecord::fromJson, as the log's rules are written.
std::optional<QList<QsoRecord>> throughDocument(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Any parse error, or a top level that is not an array, makes the whole input unreadable; the
    // "an object" row fails here.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<QsoRecord> records;
    for (const QJsonValue element : document.array()) {
        // One non-object element rejects the whole log, as the row "[{},1]" shows, instead of
        // skipping that element.
        if (!element.isObject())
            return std::nullopt;
        try {
            records.append(QsoRecord::fromJson(element.toObject()));
        } catch (const QsoRecordError&) {
            return std::nullopt;
        }
    }
    return records;
}

// Gives every field as text in a fixed order, so a failing QCOMPARE shows which field differs; the
// fourteenth entry, storedTimestampText, is the one writesWhatItReads leaves out.
QStringList fields(const QsoRecord& r) {
    return {r.callsign(),
            r.satellite(),
            r.qsoDate(),
            r.timeOn(),
            r.mode(),
            r.grid(),
            r.txBand(),
            r.txFreq(),
            r.rxBand(),
            r.rxFreq(),
            r.myCallsign(),
            r.myGrid(),
            r.timestamp().toText(),
            r.storedTimestampText()};
}

} // namespace

// The readable column is checked against the reference at the start of the test. Rows such as a
// raw control character or an unknown escape are marked readable because the reference accepts
// them, so the codec must match that leniency rather than strict JSON.
void tst_QsoLogCodec::readsAsADecodedDocumentWould_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");
    QTest::newRow("empty array") << QByteArray("[]") << true;
    QTest::newRow("blanks") << QByteArray(" \n[ {\t} ,{ }\r\n] ") << true;
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf[{\"callsign\":\"A\"}]") << true;
    QTest::newRow("escapes")
        << QByteArray(
               R"([{"callsign":"caf\u00e9 \ud83d\ude00 \" \\ \/ \b\f\n\r\t","grid":"\u0000"}])")
        << true;
    QTest::newRow("raw non-ASCII")
        << QByteArray("[{\"callsign\":\"Zo\xc3\xab \xe6\x97\xa5\"}]") << true;
    QTest::newRow("unknown keys of every kind")
        << QByteArray(R"([{"x":{"a":[1,-2.5e3,{"b":null}],"c":"d"},"callsign":"A","y":true,)"
                      R"("z":false,"w":null,"v":"\"","u":[]}])")
        << true;
    QTest::newRow("escaped key") << QByteArray(R"([{"c\u0061llsign":"A","timeOn":"1"}])") << true;
    QTest::newRow("null texts") << QByteArray(R"([{"callsign":null,"myGrid":null}])") << true;
    QTest::newRow("repeated key") << QByteArray(R"([{"callsign":"A","callsign":"B"}])") << true;
    // This row is readable while a lone number under callsign is not, so the type check must apply
    // only to the value kept after the repeat.
    QTest::newRow("repeated key, number first")
        << QByteArray(R"([{"callsign":5,"callsign":"B"}])") << true;
    // A timestamp of any JSON kind is readable, unlike the text keys, which reject numbers and
    // arrays.
    QTest::newRow("timestamp a date number") << QByteArray(R"([{"timestamp":20240115}])") << true;
    QTest::newRow("timestamp a real") << QByteArray(R"([{"timestamp":1.5e3}])") << true;
    QTest::newRow("timestamp true") << QByteArray(R"([{"timestamp":true}])") << true;
    QTest::newRow("timestamp null") << QByteArray(R"([{"timestamp":null}])") << true;
    QTest::newRow("timestamp with offset")
        << QByteArray(R"([{"timestamp":"2024-01-15T12:00:05+02:00"}])") << true;
    QTest::newRow("a number in a text key") << QByteArray(R"([{"callsign":5}])") << false;
    QTest::newRow("an array in a text key") << QByteArray(R"([{"mode":[]}])") << false;
    QTest::newRow("an element not an object") << QByteArray(R"([{},1])") << false;
    QTest::newRow("an object") << QByteArray(R"({"callsign":"A"})") << false;
    QTest::newRow("truncated") << QByteArray(R"([{"callsign":"A"})") << false;
    QTest::newRow("garbage after") << QByteArray(R"([{}]x)") << false;
    QTest::newRow("two arrays") << QByteArray("[][]") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("raw control character") << QByteArray("[{\"callsign\":\"a\x01\t\"}]") << true;
    QTest::newRow("unknown escape") << QByteArray(R"([{"callsign":"\x\'","\qgrid":"A"}])") << true;
    QTest::newRow("short unicode escape") << QByteArray(R"([{"callsign":"\u00e"}])") << false;
    QTest::newRow("leading zero") << QByteArray(R"([{"a":01}])") << false;
    QTest::newRow("bare word") << QByteArray(R"([{"a":tru}])") << false;
    QTest::newRow("single quotes") << QByteArray(R"([{'a':1}])") << false;
    QTest::newRow("trailing comma") << QByteArray(R"([{"a":1,}])") << false;
    QTest::newRow("missing colon") << QByteArray(R"([{"a" 1}])") << false;
    QTest::newRow("invalid UTF-8") << QByteArray("[{\"callsign\":\"\xc3\"}]") << false;
    QTest::newRow("overlong UTF-8") << QByteArray("[{\"callsign\":\"\xc0\xaf\"}]") << false;
}

void tst_QsoLogCodec::readsAsADecodedDocumentWould() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    const auto reference = throughDocument(bytes);
    QCOMPARE(reference.has_value(), readable); // the table itself is right
    QString error;
    const auto decoded = QsoLogCodec::decode(bytes, &error);
    QCOMPARE(decoded.has_value(), readable);
    // The error text must be set exactly when decoding fails and stay empty when it succeeds.
    QCOMPARE(error.isEmpty(), readable);
    if (!readable)
        return;
    // Sizes are compared first, so at(i) below stays in range for both lists.
    QCOMPARE(decoded->size(), reference->size());
    for (qsizetype i = 0; i < decoded->size(); ++i)
        QCOMPARE(fields(decoded->at(i)), fields(reference->at(i)));
}

void tst_QsoLogCodec::writesWhatItReads() {
    // The callsign holds a quote, a backslash, a raw control character, a tab and a character
    // outside the Basic Multilingual Plane, so encode must escape each and decode must restore it.
    const QList<QsoRecord> records = {
        record(QString::fromUtf8("caf\u00e9 \" \\ \x01 \t \U0001F600"), "20240115", "12:00"),
        record("B", "", "", *QsoTimestamp::parse(u"2024-05-01T12:34:56.789123Z")),
    };
    const QByteArray bytes = QsoLogCodec::encode(records);
    const auto decoded = QsoLogCodec::decode(bytes, nullptr);
    QVERIFY(decoded);
    // Re-encoding the decoded records must reproduce the same bytes exactly.
    QCOMPARE(QsoLogCodec::encode(*decoded), bytes);
    // mid(0, 13) compares the first thirteen entries and drops only storedTimestampText.
    QCOMPARE(fields(decoded->at(0)).mid(0, 13), fields(records[0]).mid(0, 13));
    // An empty list encodes to "[]", which the table's first row shows is readable.
    QCOMPARE(QsoLogCodec::encode({}), QByteArray("[]"));
}

SKELVOR_TEST_MAIN(tst_QsoLogCodec)
#include "tst_qso_log_codec.moc"
