/*
 * Checks StaleFileSweep, which deletes the files in a folder that match a page's name pattern and
 * are at least an hour older than a given time, and returns how many it deleted. A data-driven
 * test crosses file age, file name and page. Another test places a symbolic link and a folder with
 * matching names beside a real file. The last drives the page-level cleanup on the app's temporary
 * folder with the clock held fixed.
 */
#include "app/export/stale_file_sweep.h"

#include "passes/pass_exports.h"
#include "platform/app_paths.h"
#include "platform/clock.h"

#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A fixed reference time makes every file age an exact number of seconds, independent of when the
// test runs.
const QDateTime kNow = QDateTime::fromString("2025-03-01T12:00:00Z", Qt::ISODate);

// Creates a one-byte file and sets its modification time to the given instant.
void makeFile(const QString& path, const QDateTime& modified) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    // Written out first: a later flush would stamp the file with the present time again.
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
}

} // namespace

class tst_StaleFileSweep : public QObject {
    Q_OBJECT
private slots:
    void keepsOrDeletes_data();
    void keepsOrDeletes();
    void skipsLinksAndFolders();
    void pageSweepRunsLaterOnTheTemporaryFolder();
};

// The rows pin the age boundary at one hour: 3600 seconds old is deleted while 3599 is kept, and a
// file two hours in the future is kept as well. Names need a page prefix and a lowercase .csv or
// .png ending. The one-sat pattern also takes the many-sats prefixes, while the many-sats pattern
// leaves ISS_ files alone.
void tst_StaleFileSweep::keepsOrDeletes_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("ageSeconds");
    QTest::addColumn<bool>("deleted");
    // The page goes into the table as an int and is cast back to the enum in the test.
    const int one = int(PassExports::Page::OneSat);
    const int many = int(PassExports::Page::ManySats);
    const QString csv = "ISS_Pass_Predictions_20250301_105900.csv";
    QTest::newRow("60 min") << one << csv << qint64(3600) << true;
    QTest::newRow("days") << one << csv << qint64(3 * 86400) << true;
    QTest::newRow("59 min 59 s") << one << csv << qint64(3599) << false;
    QTest::newRow("59 min") << one << csv << qint64(59 * 60) << false;
    QTest::newRow("future") << one << csv << qint64(-7200) << false;
    QTest::newRow("capital extension")
        << one << "ISS_Pass_Predictions_1.CSV" << qint64(7200) << false;
    QTest::newRow("other extension")
        << one << "ISS_Pass_Predictions_1.json" << qint64(7200) << false;
    QTest::newRow("qso json") << one << "qso_log.json" << qint64(7200) << false;
    QTest::newRow("no prefix") << one << "Pass_Timeline_1.png" << qint64(7200) << false;
    QTest::newRow("one sat takes many-sats image")
        << one << "Multi_Satellite_Pass_Predictions_20250301_100000.png" << qint64(7200) << true;
    QTest::newRow("one sat takes many-sats csv")
        << one << "Satellite_Pass_Predictions_20250301_100000.csv" << qint64(7200) << true;
    QTest::newRow("many sats image")
        << many << "Multi_Satellite_Pass_Predictions_1.png" << qint64(7200) << true;
    QTest::newRow("many sats leaves one-sat files")
        << many << "ISS_Pass_Predictions_1.png" << qint64(7200) << false;
}

void tst_StaleFileSweep::keepsOrDeletes() {
    QFETCH(int, page);
    QFETCH(QString, name);
    QFETCH(qint64, ageSeconds);
    QFETCH(bool, deleted);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // The modification time is ageSeconds before kNow, so a negative age places the file in the
    // future.
    makeFile(path, kNow.addSecs(-ageSeconds));
    const auto pattern = PassExports::sweepPattern(PassExports::Page(page));
    // The return value counts deleted files, so it must be 1 exactly when the file is gone.
    QCOMPARE(StaleFileSweep::sweep(dir.path(), pattern, kNow), deleted ? 1 : 0);
    QCOMPARE(QFile::exists(path), !deleted);
}

void tst_StaleFileSweep::skipsLinksAndFolders() {
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("ISS_Pass_Predictions_target.csv");
    makeFile(target, kNow.addSecs(-7200));
    const QString link = dir.filePath("ISS_Pass_Predictions_link.csv");
    QVERIFY(QFile::link(target, link));
    // The link itself is old too; neither it nor what it points at may go.
    QVERIFY(QDir(dir.path()).mkdir("ISS_Pass_Predictions_folder.csv"));
    const QString real = dir.filePath("ISS_Pass_Predictions_real.csv");
    makeFile(real, kNow.addSecs(-7200));

    const auto pattern = PassExports::sweepPattern(PassExports::Page::OneSat);
    // Of the three matching names, only the regular file is deleted and counted.
    QCOMPARE(StaleFileSweep::sweep(dir.path(), pattern, kNow), 1);
    QVERIFY(!QFile::exists(real));
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(QFile::exists(target));
    QVERIFY(QFileInfo(dir.filePath("ISS_Pass_Predictions_folder.csv")).isDir());
    // A missing folder ends the sweep quietly.
    QCOMPARE(StaleFileSweep::sweep(dir.filePath("missing"), pattern, kNow), 0);
}

void tst_StaleFileSweep::pageSweepRunsLaterOnTheTemporaryFolder() {
    // _cleanupOldTempFiles is given no time, so fixing the clock makes kNow the reference: the
    // two-hour-old file is stale and the half-hour-old one is not.
    Clock::setFixed(kNow);
    const QString folder = AppPaths::tempFolder();
    QVERIFY(!folder.isEmpty());
    const QString old = folder + "/ISS_Pass_Predictions_20250301_100000.png";
    const QString fresh = folder + "/ISS_Pass_Predictions_20250301_113000.png";
    makeFile(old, kNow.addSecs(-7200));
    makeFile(fresh, kNow.addSecs(-1800));
    StaleFileSweep::_cleanupOldTempFiles(PassExports::sweepPattern(PassExports::Page::OneSat));
    // Creating the page never waits for the sweep.
    QVERIFY(QFile::exists(old));
    // QTRY_VERIFY keeps processing events until the deferred sweep has removed the file.
    QTRY_VERIFY(!QFile::exists(old));
    QVERIFY(QFile::exists(fresh));
    // The surviving file and the fixed clock are undone so later tests see neither.
    QFile::remove(fresh);
    Clock::reset();
}

SKELVOR_TEST_MAIN(tst_StaleFileSweep)
#include "tst_stale_file_sweep.moc"
