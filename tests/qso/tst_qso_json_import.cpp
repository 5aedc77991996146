/*
 * Exercises QsoJsonImport in two ways. checkElement turns one JSON array element into a QsoRecord
 * or rejects it. importFile reads a chosen file, checks each element, drops duplicates against the
 * log and within the file, saves through the storage and returns a Result holding a message, an
 * added flag and a set-aside path. Each test builds its own Fixture: a temporary folder plus a
 * TestQsoStorage whose write count and forced write error let a test prove that nothing was
 * written. init pins the zone and clock before every test, so time-stamped names come out the same
 * on each run, and cleanupTestCase puts the clock back.
 */
#include "qso/qso_json_import.h"

#include "qso_fixtures.h"
#include "support/test_main.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace QsoFixtures;

class tst_QsoJsonImport : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, not once, so every test starts with the fixed clock and
    // Berlin zone; the set-aside file name in intoAnUnreadableLog depends on it.
    void init() { useBerlinAndFixedClock(); }
    void cleanupTestCase() { Clock::reset(); }
    void checkElement_data();
    void checkElement();
    void runs_data();
    void runs();
    void importingTheSameFileTwice();
    void aCancelledDialogDoesNothing();
    void filesThatAreNotRead_data();
    void filesThatAreNotRead();
    void aFailingWriteIsAFailure();
    void intoAnUnreadableLog();
};

namespace {

// A valid element in the log's own layout; each row of checkElement_data changes one key of it, so
// a rejection points to that key alone.
const char* kElement = R"({"callsign":"AB1CD","satellite":"ISS","qsoDate":"20240115",)"
                       R"("timeOn":"12:00:00","mode":"FM","grid":"JN46"})";

// QJsonDocument::fromJson only takes an array or object at the top level, so the text is wrapped
// in brackets to let bare scalars such as "AB1CD" or 5 reach checkElement as elements; text that
// does not parse gives an empty array, and at(0) then yields an undefined value.
QJsonValue element(const QString& json) {
    return QJsonDocument::fromJson(("[" + json + "]").toUtf8()).array().at(0);
}

// The test element with one key replaced by a raw JSON value (or removed, for an empty one).
QString with(const QString& key, const QString& rawValue) {
    // The key is removed first, so an empty rawValue leaves the element without it, as the "no
    // time" and "no satellite" rows need.
    QJsonObject object = element(kElement).toObject();
    object.remove(key);
    QString json = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // The raw value is spliced in as text just before the closing brace, so it keeps its exact
    // JSON type; for example, with("timeOn", "1430") ends in ,"timeOn":1430}. The leading comma is
    // sound because the object always keeps other keys.
    if (!rawValue.isEmpty())
        json.insert(json.size() - 1, ",\"" + key + "\":" + rawValue);
    return json;
}

// dir is declared before storage, so it is built first and dir.filePath is usable in storage's
// initializer; the log then lives under dir/documents and is removed along with the folder.
struct Fixture {
    QTemporaryDir dir;
    TestQsoStorage storage{dir.filePath("documents")};
    // Writes the bytes into the temporary folder and returns the path. Every call with the default
    // name overwrites import.json, so a test that needs a second file passes its own name.
    QString file(const QByteArray& bytes, const QString& name = QStringLiteral("import.json")) {
        const QString path = dir.filePath(name);
        writeBytes(path, bytes);
        return path;
    }
    // The path of the log that storage writes; tests read its bytes before and after an import to
    // prove it was left untouched.
    QString log() const { return storage._getQsoFile(); }
};

} // namespace

// An empty date column means checkElement must reject the element, and the time column is then not
// compared. Accepted dates in YYYYMMDD, YYYY-MM-DD or DD/MM/YYYY all come out as YYYYMMDD, and
// accepted times come out as HH:MM or HH:MM:SS.
void tst_QsoJsonImport::checkElement_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("date"); // empty: invalid
    QTest::addColumn<QString>("time");
    QTest::newRow("log layout") << QString(kElement) << "20240115"
                                << "12:00:00";
    QTest::newRow("ISO date") << with("qsoDate", "\"2024-01-15\"") << "20240115"
                              << "12:00:00";
    QTest::newRow("day/month/year") << with("qsoDate", "\"15/01/2024\"") << "20240115"
                                    << "12:00:00";
    // Only the layout of the date is checked: month 13 and day 99 pass and are kept as given.
    QTest::newRow("no range check") << with("qsoDate", "\"20241399\"") << "20241399"
                                    << "12:00:00";
    QTest::newRow("slashes year first") << with("qsoDate", "\"2024/01/15\"") << ""
                                        << "";
    // The date must be a string; the same digits given as a number are rejected, unlike the time
    // in the rows below.
    QTest::newRow("date as a number") << with("qsoDate", "20240115") << ""
                                      << "";
    QTest::newRow("short date") << with("qsoDate", "\"2024115\"") << ""
                                << "";
    QTest::newRow("HH:MM") << with("timeOn", "\"14:30\"") << "20240115"
                           << "14:30";
    QTest::newRow("HH.MM") << with("timeOn", "\"14.30\"") << "20240115"
                           << "14:30";
    QTest::newRow("HHMM") << with("timeOn", "\"1430\"") << "20240115"
                          << "14:30";
    // A whole number is read as its digits, so 1430 becomes 14:30; the real 14.3 in the row "a
    // real" is rejected.
    QTest::newRow("HHMM as a number") << with("timeOn", "1430") << "20240115"
                                      << "14:30";
    QTest::newRow("HHMMSS") << with("timeOn", "\"143000\"") << "20240115"
                            << "14:30:00";
    QTest::newRow("HHMMSS as a number") << with("timeOn", "143000") << "20240115"
                                        << "14:30:00";
    // The time is only reshaped, never range-checked, so 25:99 is stored as it stands.
    QTest::newRow("hour 25") << with("timeOn", "\"25:99\"") << "20240115"
                             << "25:99";
    // A time with blanks around it is kept verbatim, blanks included, rather than trimmed.
    QTest::newRow("blanks kept") << with("timeOn", "\" 14:30 \"") << "20240115"
                                 << " 14:30 ";
    QTest::newRow("one-digit hour") << with("timeOn", "\"2:30\"") << ""
                                    << "";
    QTest::newRow("a real") << with("timeOn", "14.3") << ""
                            << "";
    QTest::newRow("no time") << with("timeOn", "") << ""
                             << "";
    QTest::newRow("null time") << with("timeOn", "null") << ""
                               << "";
    // A callsign made only of blanks counts as missing.
    QTest::newRow("blank callsign") << with("callsign", "\"   \"") << ""
                                    << "";
    QTest::newRow("no satellite") << with("satellite", "") << ""
                                  << "";
    // Each text field must be a JSON string; a number, boolean or array in any of them rejects the
    // whole element.
    QTest::newRow("callsign a number") << with("callsign", "5") << ""
                                       << "";
    QTest::newRow("mode a boolean") << with("mode", "true") << ""
                                    << "";
    QTest::newRow("grid an array") << with("grid", "[]") << ""
                                   << "";
    QTest::newRow("not an object") << "\"AB1CD\""
                                   << ""
                                   << "";
}

// Every accepted row must also keep the callsign and grid of kElement unchanged, so reshaping
// touches only the date and time.
void tst_QsoJsonImport::checkElement() {
    QFETCH(QString, json);
    QFETCH(QString, date);
    QFETCH(QString, time);
    const auto record = QsoJsonImport::checkElement(element(json));
    QCOMPARE(record.has_value(), !date.isEmpty());
    if (record) {
        QCOMPARE(record->qsoDate(), date);
        QCOMPARE(record->timeOn(), time);
        QCOMPARE(record->callsign(), "AB1CD");
        QCOMPARE(record->grid(), "JN46");
    }
}

// Each row gives the file's bytes, the exact message expected and how many records the log must
// hold afterwards. b uses other date and time layouts, so its record is reshaped before it is
// counted.
void tst_QsoJsonImport::runs_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("logged");
    const QByteArray a =
        R"({"callsign":"A","satellite":"ISS","qsoDate":"20240115","timeOn":"12:00"})";
    const QByteArray b =
        R"({"callsign":"B","satellite":"ISS","qsoDate":"15/01/2024","timeOn":"14.30"})";
    const QByteArray noTime = R"({"callsign":"C","satellite":"ISS","qsoDate":"20240115"})";
    QTest::newRow("empty array") << QByteArray("[]") << "No QSOs found in the file" << 0;
    // A JSON object at the top level is refused like text that does not parse: the file must hold
    // an array.
    QTest::newRow("object") << QByteArray("{\"callsign\":\"A\"}") << "Invalid JSON file format"
                            << 0;
    QTest::newRow("not JSON") << QByteArray("[1,") << "Invalid JSON file format" << 0;
    // The element without a time is counted as skipped, and the two others are still imported.
    QTest::newRow("one lacks a time") << "[" + a + "," + noTime + "," + b + "]"
                                      << "2 QSOs imported successfully (1 skipped)" << 2;
    QTest::newRow("one") << "[" + a + "]"
                         << "1 QSO imported successfully" << 1;
    QTest::newRow("twins") << "[" + a + "," + a + "]"
                           << "1 QSO imported successfully (1 duplicate ignored)" << 1;
    // Traced: the 5 is invalid, giving "(1 skipped)"; the first a is logged; the next two copies
    // of a match it and give "(2 duplicates ignored)", so 1 record is logged.
    QTest::newRow("twins and an invalid") << "[" + a + ",5," + a + "," + a + "]"
                                          << "1 QSO imported successfully (1 skipped) "
                                             "(2 duplicates ignored)"
                                          << 1;
    // Three invalid elements of different kinds (no time, null, a string) give the "All 3"
    // message, and nothing is written.
    QTest::newRow("all invalid") << "[" + noTime + ",null,\"x\"]"
                                 << "All 3 QSOs failed validation" << 0;
}

// Each row gets a fresh Fixture and therefore an empty log. When nothing is logged, the log file
// must not even be created, and the storage must report no write at all.
void tst_QsoJsonImport::runs() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, logged);
    Fixture f;
    const QsoJsonImport::Result result = QsoJsonImport::importFile(f.file(bytes), f.storage);
    QTEST(result.message, "message");
    QCOMPARE(result.added, logged > 0);
    QCOMPARE(result.setAsidePath, QString());
    QCOMPARE(f.storage.loadQsos().size(), logged);
    if (logged == 0) {
        QVERIFY(!QFile::exists(f.log()));
        QCOMPARE(f.storage.writes, 0);
    }
}

// A and B reshape to the same date and time, and C is rejected for both its year-first slashed
// date and its one-digit hour. Importing the same file again must find every valid element already
// logged, leave the log bytes unchanged and use the shorter invalid/duplicates wording.
void tst_QsoJsonImport::importingTheSameFileTwice() {
    Fixture f;
    const QString path =
        f.file(R"([{"callsign":"A","satellite":"ISS","qsoDate":"15/01/2024","timeOn":"14.30"},)"
               R"({"callsign":"B","satellite":"ISS","qsoDate":"2024-01-15","timeOn":1430},)"
               R"({"callsign":"C","satellite":"ISS","qsoDate":"2024/01/15","timeOn":"2:30"}])");
    QCOMPARE(QsoJsonImport::importFile(path, f.storage).message,
             "2 QSOs imported successfully (1 skipped)");
    const QList<QsoRecord> log = f.storage.loadQsos();
    QCOMPARE(log.size(), 2);
    for (const QsoRecord& r : log) {
        QCOMPARE(r.qsoDate(), "20240115");
        QCOMPARE(r.timeOn(), "14:30");
    }
    const QByteArray before = readBytes(f.log());
    const QsoJsonImport::Result again = QsoJsonImport::importFile(path, f.storage);
    // The second run words its message differently from the first: "invalid" and "duplicates" in
    // place of "skipped" and "duplicates ignored".
    QCOMPARE(again.message, "No new QSOs imported (1 invalid) (2 duplicates)");
    QVERIFY(!again.added);
    QCOMPARE(readBytes(f.log()), before);
    // One valid element: one duplicate. A logged HH:MM:SS matches an imported HH:MM.
    QVERIFY(f.storage.saveQso(record("D", "20240201", "09:15:42")).ok);
    // D is logged with seconds (09:15:42), while the file gives 0915, which reshapes to 09:15;
    // they still match, so the import finds one duplicate and adds nothing.
    const QString single =
        f.file(R"([{"callsign":"D","satellite":"ISS","qsoDate":"20240201","timeOn":"0915"}])",
               "single.json");
    QCOMPARE(QsoJsonImport::importFile(single, f.storage).message,
             "No new QSOs imported (1 duplicate)");
}

// importFile takes an optional path. Both no value and an empty string mean the dialog was
// cancelled: the result has an empty message and added is false. A path that does not exist gives
// "File not found", and none of the three cases writes or creates the log.
void tst_QsoJsonImport::aCancelledDialogDoesNothing() {
    Fixture f;
    for (const std::optional<QString>& none :
         {std::optional<QString>(), std::optional<QString>(QString())}) {
        const QsoJsonImport::Result result = QsoJsonImport::importFile(none, f.storage);
        QCOMPARE(result.message, QString());
        QVERIFY(!result.added);
    }
    QCOMPARE(QsoJsonImport::importFile(f.dir.filePath("gone.json"), f.storage).message,
             "File not found");
    QCOMPARE(f.storage.writes, 0);
    QVERIFY(!QFile::exists(f.log()));
}

// Inputs that importFile must refuse before parsing, each with its exact message.
void tst_QsoJsonImport::filesThatAreNotRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("folder") << "folder"
                            << "Failed to import QSOs: not a regular file";
    QTest::newRow("FIFO") << "fifo"
                          << "Failed to import QSOs: not a regular file";
    QTest::newRow("64 MiB + 1") << "large"
                                << "Failed to import QSOs: the file is larger than 64 MiB";
    QTest::newRow("invalid UTF-8") << "latin1"
                                   << "Failed to import QSOs: the file is not UTF-8 text";
    QTest::newRow("encoded surrogate") << "surrogate"
                                       << "Failed to import QSOs: the file is not UTF-8 text";
}

void tst_QsoJsonImport::filesThatAreNotRead() {
    QFETCH(QString, kind);
    Fixture f;
    // The log is seeded first, so comparing its bytes afterwards proves that a refused file never
    // touches an existing log.
    QVERIFY(f.storage.saveQso(record("A", "20240115", "12:00")).ok);
    const QByteArray before = readBytes(f.log());
    QString path = f.dir.filePath("import.json");
    if (kind == "folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == "fifo") {
        // Nobody writes into it: a blocking open would hang here.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "large") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // resize makes a file exactly one byte over kMaxFileSize without writing its contents, so
        // the size check alone refuses it.
        QVERIFY(file.resize(QsoJsonImport::kMaxFileSize + 1));
    } else if (kind == "latin1") {
        // A lone byte that is not valid UTF-8 inside an otherwise well-formed element; the whole
        // file is refused, not just that element.
        path = f.file("[{\"callsign\":\"Zo\xeb\",\"satellite\":\"ISS\",\"qsoDate\":\"20240116\","
                      "\"timeOn\":\"12:00\"}]");
    } else {
        // Three bytes that encode a surrogate, which UTF-8 does not allow, so the file is refused
        // as not being UTF-8 text.
        path =
            f.file("[{\"callsign\":\"\xed\xa0\x80\",\"satellite\":\"ISS\",\"qsoDate\":\"20240116\","
                   "\"timeOn\":\"12:00\"}]");
    }
    const QsoJsonImport::Result result = QsoJsonImport::importFile(path, f.storage);
    QTEST(result.message, "message");
    QVERIFY(!result.added);
    QCOMPARE(readBytes(f.log()), before);
}

// failWritesWith makes the storage's writes fail with that text. The import must pass the text on
// in its message, report nothing added and leave the seeded log's bytes as they were.
void tst_QsoJsonImport::aFailingWriteIsAFailure() {
    Fixture f;
    QVERIFY(f.storage.saveQso(record("A", "20240115", "12:00")).ok);
    const QByteArray before = readBytes(f.log());
    f.storage.failWritesWith = QStringLiteral("No space left on device");
    const QsoJsonImport::Result result = QsoJsonImport::importFile(
        f.file(R"([{"callsign":"B","satellite":"ISS","qsoDate":"20240116","timeOn":"12:00"}])"),
        f.storage);
    QCOMPARE(result.message, "Failed to import QSOs: No space left on device");
    QVERIFY(!result.added);
    QCOMPARE(readBytes(f.log()), before);
}

// The log holds truncated JSON. The import still succeeds: the old bytes are moved to a set-aside
// file whose name carries the fixed clock's time, and the new log holds only the imported record.
void tst_QsoJsonImport::intoAnUnreadableLog() {
    Fixture f;
    QVERIFY(QDir().mkpath(f.dir.filePath("documents")));
    QVERIFY(writeBytes(f.log(), "[{\"callsign\":"));
    const QsoJsonImport::Result result = QsoJsonImport::importFile(
        f.file(R"([{"callsign":"B","satellite":"ISS","qsoDate":"20240116","timeOn":"12:00"}])"),
        f.storage);
    QCOMPARE(result.message, "1 QSO imported successfully");
    QVERIFY(result.added);
    QCOMPARE(result.setAsidePath,
             f.dir.filePath("documents/qso_log_unreadable_20250601_100000.json"));
    QCOMPARE(readBytes(result.setAsidePath), QByteArray("[{\"callsign\":"));
    QCOMPARE(f.storage.loadQsos().size(), 1);
}

SKELVOR_TEST_MAIN(tst_QsoJsonImport)
#include "tst_qso_json_import.moc"
