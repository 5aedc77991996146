/*
 * Checks the JSON file helper on real files in a temporary folder. Write must create missing
 * folders, leave a file only its owner can read or write with no temporary file beside it, and
 * return an empty string on success. Read must tell a missing file, a loaded one and an unreadable
 * path apart, and must rename a file that fails the caller's check aside under a fresh name each
 * time.
 */
#include "platform/json_file.h"

#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using Status = JsonFile::ReadResult::Status;

class tst_JsonFile : public QObject {
    Q_OBJECT
private slots:
    void writeCreatesThePrivateFileAndItsFolder();
    void readTellsMissingLoadedAndUnreadable();
    void setAsideNeverReplacesAnEarlierCopy();
};

namespace {
// The check passed to read looks only at the first and last bytes, so "{}" passes and "one" fails.
bool isJsonObject(const QByteArray& b) { return b.startsWith('{') && b.endsWith('}'); }
QByteArray contents(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty bytes, so a missing file makes the comparison
    // fail rather than abort the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

void tst_JsonFile::writeCreatesThePrivateFileAndItsFolder() {
    QTemporaryDir dir;
    const QString path = dir.filePath("deep/er/log.json");
    QCOMPARE(JsonFile::write(path, "{}"), QString());
    QCOMPARE(contents(path), QByteArray("{}"));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther;
    // None of the group or other read and write bits may be set.
    QCOMPARE(QFile(path).permissions() & others, QFileDevice::Permissions());
    QVERIFY(QFile(path).permissions() & QFileDevice::WriteOwner);
    // The temporary file of the atomic write is gone.
    QCOMPARE(QDir(dir.filePath("deep/er")).entryList(QDir::Files), QStringList{"log.json"});
}

void tst_JsonFile::readTellsMissingLoadedAndUnreadable() {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.json");
    QCOMPARE(JsonFile::read(path, isJsonObject).status, Status::Missing);
    QCOMPARE(JsonFile::write(path, "{\"a\":1}"), QString());
    const auto loaded = JsonFile::read(path, isJsonObject);
    QCOMPARE(loaded.status, Status::Loaded);
    QCOMPARE(loaded.bytes, QByteArray("{\"a\":1}"));
    // A folder where the file should be cannot be read, and is never renamed away.
    const QString folder = dir.filePath("folder.json");
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(JsonFile::read(folder, isJsonObject).status, Status::Unreadable);
    QVERIFY(QFileInfo(folder).isDir());
}

void tst_JsonFile::setAsideNeverReplacesAnEarlierCopy() {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.json");
    QStringList kept;
    // Each pass writes a fresh bad file at the same path, since the previous read moved the last
    // one away.
    for (const QByteArray& bad : {QByteArray("one"), QByteArray("two"), QByteArray("three")}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bad);
        f.close();
        const auto r = JsonFile::read(path, isJsonObject);
        QCOMPARE(r.status, Status::SetAside);
        kept << r.setAsidePath;
    }
    // The first copy takes the plain suffix; later ones take the first free number, counting from
    // 1.
    QCOMPARE(kept, QStringList({path + ".corrupt", path + ".corrupt.1", path + ".corrupt.2"}));
    QCOMPARE(contents(kept[0]), QByteArray("one"));
    QCOMPARE(contents(kept[2]), QByteArray("three"));
    // Setting aside renames the file, so nothing remains at the original path.
    QVERIFY(!QFile::exists(path));
}

SKELVOR_TEST_MAIN(tst_JsonFile)
#include "tst_json_file.moc"
