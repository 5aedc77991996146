/*
 * Checks QsoStorageManager, which keeps the log as a single JSON array file in a folder and loads,
 * saves, updates, deletes and imports records in it. Each test gives a manager its own temporary
 * folder and inspects the file bytes directly through readBytes and writeBytes. TestQsoStorage is
 * used where writes or renames must fail or be counted. updateQso and deleteQso take a position in
 * the last loaded, sorted list together with the record seen there, and a pair that no longer
 * matches changes nothing.
 */
#include "qso/qso_storage_manager.h"

#include "qso_fixtures.h"
#include "support/test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace QsoFixtures;

class tst_QsoStorageManager : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test, so a clock advanced by one test is set back before the next.
    void init() { useBerlinAndFixedClock(); }
    void cleanupTestCase() { Clock::reset(); }
    void theLogLivesInTheDocumentsFolder();
    void firstSaveWritesTheExactFileAndRunsTheHookOnce();
    void aFolderThatCannotBeMadeFailsEveryWrite();
    void tiesKeepOneOrderOverLoads();
    void aSavedRecordStandsFirstUntilTheNextLoad();
    void indexOutOfRangeWritesNothing();
    void untouchedRecordsStayByteIdentical();
    void anotherWritersTextsKeepTheirValues();
    void aStalePositionChangesNothing();
    void aRecordWithoutTimestampCanBeUpdatedAndDeleted();
    void theHookRunsOnlyAfterASuccessfulSave();
    void importMergesWithoutDuplicates();
    void importThatAddsNothingLeavesTheFile();
    void unreadableLog_data();
    void unreadableLog();
    void aFailingRenameRefusesTheSave();
    void aFailingWritePutsTheUnreadableLogBack();
    void importIntoAnUnreadableLogSetsItAside();
};

namespace {

// The exact bytes that one fixture record is saved as: a compact array holding one object with
// keys in the fixed order.
const QByteArray kOneRecordFile =
    R"([{"callsign":"AB1CD","satellite":"ISS","qsoDate":"20240115","timeOn":"12:00:00",)"
    R"("mode":"FM","grid":"JN46","txBand":"2M","txFreq":"145.990","rxBand":"70CM",)"
    R"("rxFreq":"437.800","myCallsign":"QX7ZRV","myGrid":"JN45",)"
    R"("timestamp":"2024-01-15T12:00:05.000"}])";

QStringList callsigns(const QList<QsoRecord>& records) {
    QStringList out;
    for (const QsoRecord& r : records)
        out << r.callsign();
    return out;
}

// The object text of one record as the log holds it.
QByteArray objectText(const QsoRecord& r) {
    const QByteArray list = QsoStorageManager::encode({r});
    return list.mid(1, list.size() - 2);
}

} // namespace

// The shared instance uses the writable Documents folder when no other manager is set. setInstance
// swaps in another manager, and nullptr restores the default.
void tst_QsoStorageManager::theLogLivesInTheDocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(documents.startsWith(QDir::homePath())); // the test's own temporary home
    QCOMPARE(QsoStorageManager::_instance()->_getQsoFile(), documents + "/qso_log.json");
    QVERIFY(QFileInfo(documents).isDir());
    QVERIFY(!QFile::exists(documents + "/qso_log.json")); // finding the path creates no file
    QsoStorageManager other(QStringLiteral("/elsewhere"));
    QsoStorageManager::setInstance(&other);
    QCOMPARE(QsoStorageManager::_instance()->_getQsoFile(), "/elsewhere/qso_log.json");
    QsoStorageManager::setInstance(nullptr);
    QCOMPARE(QsoStorageManager::_instance()->_getQsoFile(), documents + "/qso_log.json");
}

// A missing file loads as state Missing with an empty list. The first save writes exactly
// kOneRecordFile and leaves no other file in the folder. onQsoSaved runs later from the event
// loop, exactly once, with the saved record.
void tst_QsoStorageManager::firstSaveWritesTheExactFileAndRunsTheHookOnce() {
    QTemporaryDir dir;
    QsoStorageManager storage(dir.path());
    QCOMPARE(storage.loadLog().state, QsoLog::State::Missing);
    QVERIFY(storage.loadQsos().isEmpty());
    QList<QsoRecord> told;
    storage.onQsoSaved = [&told](const QsoRecord& r) { told << r; };
    const QsoSaveResult saved = storage.saveQso(record("AB1CD", "20240115", "12:00:00"));
    QVERIFY(saved.ok);
    QCOMPARE(saved.setAsidePath, QString());
    QCOMPARE(readBytes(storage._getQsoFile()), kOneRecordFile);
    QVERIFY(told.isEmpty()); // on the next turn of the event loop, not inside the save
    QTRY_COMPARE(told.size(), 1);
    // A further turn of the event loop shows the hook was not queued twice.
    QCoreApplication::processEvents();
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0].callsign(), "AB1CD");
    QCOMPARE(storage.loadLog().state, QsoLog::State::Read);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"qso_log.json"});
}

void tst_QsoStorageManager::aFolderThatCannotBeMadeFailsEveryWrite() {
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath("plain"), "x"));
    // Below a plain file no folder can be made, whoever runs the test.
    QsoStorageManager storage(dir.filePath("plain/documents"));
    // Save and import report the same folder error, and import adds nothing.
    const QsoSaveResult saved = storage.saveQso(record("A", "20240115", "12:00"));
    QVERIFY(!saved.ok);
    QVERIFY2(saved.error.contains("Cannot create the folder"), qPrintable(saved.error));
    const QsoImportResult imported = storage.importQsos({record("A", "20240115", "12:00")});
    QCOMPARE(imported.added, 0);
    QCOMPARE(imported.error, saved.error);
}

// T1, T2 and T3 fall on the same instant, since 12:00, 12:00:00 and the four-part time all read as
// 12:00:00. A load sorts newest first, keeps ties in file order, and gives the same order on a
// second load.
void tst_QsoStorageManager::tiesKeepOneOrderOverLoads() {
    QTemporaryDir dir;
    QsoStorageManager storage(dir.path());
    const QList<QsoRecord> file = {
        record("T1", "20240115", "12:00:00"), record("NEW", "20240116", "00:00"),
        record("T2", "20240115", "12:00"), record("T3", "20240115", "12:00:00:5"),
        record("OLD", "20230101", "00:00")};
    QVERIFY(writeBytes(storage._getQsoFile(), QsoStorageManager::encode(file)));
    const QStringList expected = {"NEW", "T1", "T2", "T3", "OLD"};
    QCOMPARE(callsigns(storage.loadQsos()), expected);
    QCOMPARE(callsigns(storage.loadQsos()), expected);
}

// saveQso puts the new record at the front of the file regardless of its date. The next load sorts
// it by date, so it ends up behind C and B.
void tst_QsoStorageManager::aSavedRecordStandsFirstUntilTheNextLoad() {
    QTemporaryDir dir;
    QsoStorageManager storage(dir.path());
    QVERIFY(storage.saveQso(record("B", "20250301", "10:00")).ok);
    QVERIFY(storage.saveQso(record("C", "20250401", "10:00")).ok);
    QVERIFY(storage.saveQso(record("LASTYEAR", "20240601", "10:00")).ok);
    QVERIFY(readBytes(storage._getQsoFile()).startsWith("[{\"callsign\":\"LASTYEAR\""));
    QCOMPARE(callsigns(storage.loadQsos()), QStringList({"C", "B", "LASTYEAR"}));
}

// updateQso and deleteQso refuse positions below zero or past the last record, and the file keeps
// its bytes.
void tst_QsoStorageManager::indexOutOfRangeWritesNothing() {
    QTemporaryDir dir;
    QsoStorageManager storage(dir.path());
    QVERIFY(storage.saveQso(record("A", "20240115", "12:00")).ok);
    QVERIFY(storage.saveQso(record("B", "20240116", "12:00")).ok);
    const QByteArray before = readBytes(storage._getQsoFile());
    const QList<QsoRecord> log = storage.loadQsos();
    const QsoRecord changed = log[0].copyWith("X", "", "", "", "", "", "", "", "", "", "", "");
    QVERIFY(!storage.updateQso(-1, changed, log[0]));
    QVERIFY(!storage.updateQso(2, changed, log[0]));
    QVERIFY(!storage.deleteQso(-1, log[0]));
    QVERIFY(!storage.deleteQso(2, log[1]));
    QCOMPARE(readBytes(storage._getQsoFile()), before);
}

void tst_QsoStorageManager::untouchedRecordsStayByteIdentical() {
    QTemporaryDir dir;
    QsoStorageManager storage(dir.path());
    // The records cover a microsecond stamp, a UTC stamp, a local time in the spring DST gap, JSON
    // escapes including a control character and a slash, and non-ASCII text including an emoji and
    // U+2028.
    const QList<QsoRecord> records = {
        record("MICRO", "20240105", "10:00", *QsoTimestamp::parse(u"2024-05-01T12:34:56.789123")),
        record("UTC", "20240104", "10:00", *QsoTimestamp::parse(u"2024-01-15T12:00:05Z")),
        record("GAP", "20240103", "10:00", *QsoTimestamp::parse(u"2024-03-31T02:30:00.000")),
        record("ESC\"\\\t\n\x01/", "20240102", "10:00"),
        record(QString::fromUtf8("Zoë 日本 😀 \u2028"), "20240101", "10:00"),
        record("EDITED", "20231231", "10:00"),
    };
    QVERIFY(writeBytes(storage._getQsoFile(), QsoStorageManager::encode(records)));
    const QByteArray before = readBytes(storage._getQsoFile());
    // The log's writer and the records' JSON objects agree to the byte, escapes included.
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const QsoRecord& r : records)
        array.push_back(r.toJson());
    QCOMPARE(before, QByteArray::fromStdString(array.dump()));
    QVERIFY(before.contains(R"("ESC\"\\\t\n\u0001/")"));
    QVERIFY(before.contains("2024-05-01T12:34:56.789123\""));
    // The UTC stamp gains milliseconds and keeps its Z.
    QVERIFY(before.contains("2024-01-15T12:00:05.000Z\""));

    const QList<QsoRecord> log = storage.loadQsos();
    QCOMPARE(callsigns(log).last(), "EDITED");
    const QsoRecord edited =
        log[5].copyWith("EDITED2", "SO-50", "20231231", "10:00", "FM", "", "", "", "", "", "", "");
    // Updating position 5 rewrites only that object: the expected bytes are the old file with the
    // old object's text swapped for the new one.
    QVERIFY(storage.updateQso(5, edited, log[5]));
    QByteArray expected = before;
    expected.replace(objectText(log[5]), objectText(edited));
    QCOMPARE(readBytes(storage._getQsoFile()), expected);
    // And read back, the texts are the ones written.
    const QList<QsoRecord> again = storage.loadQsos();
    QCOMPARE(again[3].callsign(), "ESC\"\\\t\n\x01/");
    QCOMPARE(again[4].callsign(), QString::fromUtf8("Zoë 日本 😀 \u2028"));
    // MICRO has the newest contact date, so it stays first, and its microseconds survived the
    // round trip.
    QCOMPARE(again[0].timestamp().microsecond(), 789123);
}

void tst_QsoStorageManager::anotherWritersTextsKeepTheirValues() {
    QTemporaryDir dir;
    QsoStorageManager storage(dir.path());
    // The file mimics another writer, with its own spacing and key order, an unknown key, a
    // timestamp with an offset and an escaped é.
    QVERIFY(
        writeBytes(storage._getQsoFile(),
                   "[ {\"timestamp\": \"2024-01-15T12:00:05+02:00\", \"callsign\": \"caf\\u00e9\","
                   " \"extra\": 1, \"qsoDate\": \"20240115\", \"timeOn\": \"12:00\"},\n"
                   "  {\"callsign\": \"B\", \"qsoDate\": \"20240101\", \"timeOn\": \"10:00\"} ]"));
    const QList<QsoRecord> log = storage.loadQsos();
    // Deleting the second record rewrites the first in the manager's own layout. Missing keys
    // become empty texts, the extra key is dropped and é is written as UTF-8. The +02:00 time is
    // turned into UTC, 10:00:05.000Z.
    QVERIFY(storage.deleteQso(1, log[1]));
    QCOMPARE(readBytes(storage._getQsoFile()),
             QByteArray(R"([{"callsign":"café","satellite":"","qsoDate":"20240115",)"
                        R"("timeOn":"12:00","mode":"","grid":"","txBand":"","txFreq":"",)"
                        R"("rxBand":"","rxFreq":"","myCallsign":"","myGrid":"",)"
                        R"("timestamp":"2024-01-15T10:00:05.000Z"}])"));
}

void tst_QsoStorageManager::aStalePositionChangesNothing() {
    QTemporaryDir dir;
    QsoStorageManager storage(dir.path());
    QVERIFY(storage.saveQso(record("A", "20240115", "12:00")).ok);
    QVERIFY(storage.saveQso(record("B", "20240116", "12:00")).ok);
    const QList<QsoRecord> old = storage.loadQsos(); // B, A
    // Another page saves a newer contact: B moves to position 1.
    QVERIFY(storage.saveQso(record("C", "20240117", "12:00")).ok);
    const QByteArray before = readBytes(storage._getQsoFile());
    const QsoRecord changed =
        old[0].copyWith("B2", "ISS", "20240116", "12:00", "", "", "", "", "", "", "", "");
    // Position 0 now holds C, so the pair of position 0 and B does not match, and both calls are
    // refused without writing.
    QVERIFY(!storage.updateQso(0, changed, old[0]));
    QVERIFY(!storage.deleteQso(0, old[0]));
    QCOMPARE(readBytes(storage._getQsoFile()), before);
    // A record that is gone cannot be changed through its old position either.
    const QList<QsoRecord> now = storage.loadQsos(); // C, B, A
    QVERIFY(storage.deleteQso(2, now[2]));
    const QByteArray afterDelete = readBytes(storage._getQsoFile());
    // Position 1 now holds B, not A, so this pair is refused.
    QVERIFY(!storage.deleteQso(1, now[2]));
    QVERIFY(!storage.updateQso(1, changed, now[2]));
    QCOMPARE(readBytes(storage._getQsoFile()), afterDelete);
    // The current position of the same record works.
    QVERIFY(storage.updateQso(1, changed, now[1]));
    QCOMPARE(callsigns(storage.loadQsos()), QStringList({"C", "B2"}));
}

// Neither record has a timestamp, so each takes now on each load. Update and delete must still
// find them after the clock has moved between load and write.
void tst_QsoStorageManager::aRecordWithoutTimestampCanBeUpdatedAndDeleted() {
    QTemporaryDir dir;
    QsoStorageManager storage(dir.path());
    const QByteArray file =
        R"([{"callsign":"A","qsoDate":"20240115","timeOn":"12:00"},)"
        R"({"callsign":"B","qsoDate":"20240114","timeOn":"12:00","timestamp":null}])";
    QVERIFY(writeBytes(storage._getQsoFile(), file));
    QList<QsoRecord> loaded = storage.loadQsos();
    Clock::advance(1000); // every load gives such a record a new "now"
    const QsoRecord changed =
        loaded[0].copyWith("A2", "ISS", "20240115", "12:00", "", "", "", "", "", "", "", "");
    QVERIFY(storage.updateQso(0, changed, loaded[0]));
    QCOMPARE(callsigns(storage.loadQsos()), QStringList({"A2", "B"}));

    QVERIFY(writeBytes(storage._getQsoFile(), file));
    loaded = storage.loadQsos();
    Clock::advance(1000);
    QVERIFY(storage.deleteQso(1, loaded[1]));
    QCOMPARE(callsigns(storage.loadQsos()), QStringList{"A"});
}

// Only the save calls the hook: update, import and delete leave the count at one. A save whose
// write fails returns the given error and queues no call, which five turns of the event loop
// confirm.
void tst_QsoStorageManager::theHookRunsOnlyAfterASuccessfulSave() {
    QTemporaryDir dir;
    TestQsoStorage storage(dir.path());
    int calls = 0;
    storage.onQsoSaved = [&calls](const QsoRecord&) { ++calls; };
    QVERIFY(storage.saveQso(record("A", "20240115", "12:00")).ok);
    QTRY_COMPARE(calls, 1);
    const QList<QsoRecord> log = storage.loadQsos();
    const QsoRecord changed = log[0].copyWith("A2", "", "", "", "", "", "", "", "", "", "", "");
    QVERIFY(storage.updateQso(0, changed, log[0]));
    QCOMPARE(storage.importQsos({record("B", "20240116", "12:00")}).added, 1);
    QVERIFY(storage.deleteQso(1, storage.loadQsos()[1]));
    storage.failWritesWith = QStringLiteral("No space left on device");
    const QsoSaveResult failed = storage.saveQso(record("C", "20240117", "12:00"));
    QVERIFY(!failed.ok);
    QCOMPARE(failed.error, "No space left on device");
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(calls, 1);
}

// An imported record is dropped when the log, or an earlier record of the same import, has one
// with the same callsign including case, satellite and contact minute. Here ab1cd differs by case
// and the SO-50 record by satellite, while 12:34 matches 12:34:56 and 08:00:30 matches 08:00.
void tst_QsoStorageManager::importMergesWithoutDuplicates() {
    QTemporaryDir dir;
    QsoStorageManager storage(dir.path());
    QVERIFY(storage.saveQso(record("AB1CD", "20240115", "12:34:56")).ok);
    const QsoImportResult result = storage.importQsos({
        record("ab1cd", "20240115", "12:34:56"), // another callsign by case
        record("AB1CD", "20240115", "12:34"),    // the same minute as the logged one
        record("NEW", "20240110", "08:00"),
        record("NEW", "20240110", "08:00:30"), // the same as the one added just before
        record("AB1CD", "20240115", "12:34:56", QsoTimestamp(), "SO-50"),
        record("LATEST", "20250101", "00:00"),
    });
    QCOMPARE(result.added, 4);
    QCOMPARE(result.error, QString());
    // The three records at 12:34:56 keep the logged one first, followed by the imported ones in
    // import order.
    QCOMPARE(callsigns(storage.loadQsos()),
             QStringList({"LATEST", "AB1CD", "ab1cd", "AB1CD", "NEW"}));
    // The file holds the sorted list, not the loaded list with the new ones behind it.
    QVERIFY(readBytes(storage._getQsoFile()).startsWith("[{\"callsign\":\"LATEST\""));
    // Two equal new records: one is added.
    QCOMPARE(
        storage
            .importQsos({record("TWIN", "20240201", "10:00"), record("TWIN", "20240201", "10:00")})
            .added,
        1);
}

// An import that adds nothing writes nothing. The write counter, the bytes and the modification
// time set three days back all stay, and an empty import behaves the same.
void tst_QsoStorageManager::importThatAddsNothingLeavesTheFile() {
    QTemporaryDir dir;
    TestQsoStorage storage(dir.path());
    QVERIFY(storage.saveQso(record("A", "20240115", "12:34:56")).ok);
    const QString path = storage._getQsoFile();
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QByteArray before = readBytes(path);
    const int writes = storage.writes;
    const QsoImportResult result = storage.importQsos({record("A", "20240115", "12:34")});
    QCOMPARE(result.added, 0);
    QCOMPARE(result.error, QString());
    QCOMPARE(storage.writes, writes);
    QCOMPARE(readBytes(path), before);
    QCOMPARE(QFileInfo(path).lastModified(), old);
    QCOMPARE(storage.importQsos({}).added, 0);
    QCOMPARE(QFileInfo(path).lastModified(), old);
}

// Each row is a file that cannot be read as a log, and any one of these faults makes the whole
// file unreadable, not just one record.
void tst_QsoStorageManager::unreadableLog_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("a number in a text key")
        << QByteArray(R"([{"callsign":"A","qsoDate":20240115,"timeOn":"12:00"}])");
    QTest::newRow("truncated") << kOneRecordFile.left(kOneRecordFile.size() / 2);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("an object") << QByteArray(R"({"callsign":"A"})");
    QTest::newRow("an element that is no object") << QByteArray(R"([{"callsign":"A"},"B"])");
    QTest::newRow("invalid UTF-8") << QByteArray("[{\"callsign\":\"\xff\xfe\"}]");
}

// Reading reports Unreadable with an error and an empty list, and moves nothing. A save then
// renames the file aside under a name built from the fixed clock's date and time and writes a
// fresh log. A second set-aside within the same second gets a _2 suffix.
void tst_QsoStorageManager::unreadableLog() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QsoStorageManager storage(dir.path());
    const QString path = storage._getQsoFile();
    QVERIFY(writeBytes(path, bytes));

    QVERIFY(storage.loadQsos().isEmpty());
    const QsoLog log = storage.loadLog();
    QCOMPARE(log.state, QsoLog::State::Unreadable);
    QVERIFY(!log.error.isEmpty());
    QCOMPARE(readBytes(path), bytes); // reading moves nothing

    // Update and delete have no position to act on and leave the file alone.
    const QsoRecord any = record("A", "20240115", "12:00");
    QVERIFY(!storage.updateQso(0, any, any));
    QVERIFY(!storage.deleteQso(0, any));
    QCOMPARE(readBytes(path), bytes);
    // Refused updates and deletes leave no set-aside file either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"qso_log.json"});

    const QsoSaveResult saved = storage.saveQso(record("AB1CD", "20240115", "12:00:00"));
    QVERIFY(saved.ok);
    QCOMPARE(saved.setAsidePath, dir.filePath("qso_log_unreadable_20250601_100000.json"));
    QCOMPARE(readBytes(saved.setAsidePath), bytes);
    QCOMPARE(readBytes(path), kOneRecordFile);

    // A second unreadable log within the same second gets a name of its own.
    QVERIFY(writeBytes(path, bytes));
    const QsoSaveResult second = storage.saveQso(record("AB1CD", "20240115", "12:00:00"));
    QVERIFY(second.ok);
    QCOMPARE(second.setAsidePath, dir.filePath("qso_log_unreadable_20250601_100000_2.json"));
    QCOMPARE(readBytes(saved.setAsidePath), bytes);
    QCOMPARE(readBytes(second.setAsidePath), bytes);
    QCOMPARE(storage.loadQsos().size(), 1);
}

// When the unreadable log cannot be renamed aside, the save fails before any write, so the file
// keeps its bytes. Import likewise adds nothing.
void tst_QsoStorageManager::aFailingRenameRefusesTheSave() {
    QTemporaryDir dir;
    TestQsoStorage storage(dir.path());
    storage.failRenames = true;
    const QString path = storage._getQsoFile();
    QVERIFY(writeBytes(path, "[{\"callsign\":5}]"));
    const QsoSaveResult saved = storage.saveQso(record("A", "20240115", "12:00"));
    QVERIFY(!saved.ok);
    QVERIFY(!saved.error.isEmpty());
    QCOMPARE(storage.writes, 0);
    QCOMPARE(readBytes(path), QByteArray("[{\"callsign\":5}]"));
    QCOMPARE(storage.importQsos({record("A", "20240115", "12:00")}).added, 0);
    QCOMPARE(readBytes(path), QByteArray("[{\"callsign\":5}]"));
}

// The write fails after the unreadable log was set aside, so the set-aside file goes back to the
// log's name. The folder then holds only qso_log.json with its original bytes, and no set-aside
// path is reported.
void tst_QsoStorageManager::aFailingWritePutsTheUnreadableLogBack() {
    QTemporaryDir dir;
    TestQsoStorage storage(dir.path());
    storage.failWritesWith = QStringLiteral("No space left on device");
    const QString path = storage._getQsoFile();
    QVERIFY(writeBytes(path, "not json"));
    const QsoSaveResult saved = storage.saveQso(record("A", "20240115", "12:00"));
    QVERIFY(!saved.ok);
    QCOMPARE(saved.error, "No space left on device");
    QCOMPARE(saved.setAsidePath, QString());
    QCOMPARE(storage.writes, 1);
    QCOMPARE(readBytes(path), QByteArray("not json"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"qso_log.json"});
    // A readable log is left as it was too.
    QVERIFY(writeBytes(path, kOneRecordFile));
    // With a readable log every writing call fails too, and the file keeps its bytes. Import
    // reports the write error.
    QVERIFY(!storage.saveQso(record("B", "20240116", "12:00")).ok);
    const QsoRecord first = storage.loadQsos()[0];
    QVERIFY(!storage.deleteQso(0, first));
    QVERIFY(!storage.updateQso(0, record("B", "1", "2"), first));
    const QsoImportResult imported = storage.importQsos({record("B", "20240116", "12:00")});
    QCOMPARE(imported.added, 0);
    QCOMPARE(imported.error, "No space left on device");
    QCOMPARE(readBytes(path), kOneRecordFile);
}

// An empty import leaves an unreadable log in place. An import that adds a record sets the log
// aside, as a save does.
void tst_QsoStorageManager::importIntoAnUnreadableLogSetsItAside() {
    QTemporaryDir dir;
    QsoStorageManager storage(dir.path());
    const QString path = storage._getQsoFile();
    QVERIFY(writeBytes(path, "[1,2"));
    // Nothing to add: nothing written, nothing moved.
    QCOMPARE(storage.importQsos({}).added, 0);
    QCOMPARE(readBytes(path), QByteArray("[1,2"));
    const QsoImportResult result = storage.importQsos({record("A", "20240115", "12:00")});
    QCOMPARE(result.added, 1);
    QCOMPARE(result.setAsidePath, dir.filePath("qso_log_unreadable_20250601_100000.json"));
    QCOMPARE(readBytes(result.setAsidePath), QByteArray("[1,2"));
    QCOMPARE(callsigns(storage.loadQsos()), QStringList{"A"});
}

SKELVOR_TEST_MAIN(tst_QsoStorageManager)
#include "tst_qso_storage_manager.moc"
