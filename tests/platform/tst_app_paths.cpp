#include "support/test_main.h"

#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

} // namespace

class tst_AppPaths : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void tempFolderIsPrivateInsideTheSystemOne();
    void tempFolderMendsLoosePermissions();
    void tempFolderRefusesAPlantedLink();
    void tempFolderRefusesAFile();
    void userFoldersExist();

private:
    QTemporaryDir m_systemTemp;
};

void tst_AppPaths::initTestCase() {
    // These tests remove and plant things under the application's temporary name: give them a
    // system temporary folder of their own, so a run outside the test command harms nothing.
    QVERIFY(m_systemTemp.isValid());
    qputenv("TMPDIR", QFile::encodeName(m_systemTemp.path()));
    QCOMPARE(QDir::tempPath(), m_systemTemp.path());
}

void tst_AppPaths::tempFolderIsPrivateInsideTheSystemOne() {
    const QString path = AppPaths::tempFolder();
    QVERIFY(!path.isEmpty());
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(modeOf(path), mode_t(0700));
    QCOMPARE(QFileInfo(path).ownerId(), uint(getuid()));
    // Asked again, the same folder; a file written there is the user's alone to read.
    QCOMPARE(AppPaths::tempFolder(), path);
    QVERIFY(QDir(path).mkpath("."));
}

void tst_AppPaths::tempFolderMendsLoosePermissions() {
    const QString path = AppPaths::tempFolder();
    QVERIFY(!path.isEmpty());
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0777), 0);
    QCOMPARE(AppPaths::tempFolder(), path);
    QCOMPARE(modeOf(path), mode_t(0700));
}

void tst_AppPaths::tempFolderRefusesAPlantedLink() {
    // Someone who can write the system's temporary folder puts a link under our name, pointing
    // at a folder of theirs: exports must not land there.
    const QString path = AppPaths::tempFolder();
    QVERIFY(!path.isEmpty());
    QVERIFY(QDir(path).removeRecursively());
    QTemporaryDir elsewhere;
    QCOMPARE(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0755), 0);
    QVERIFY(QFile::link(elsewhere.path(), path));

    QCOMPARE(AppPaths::tempFolder(), QString());
    QCOMPARE(modeOf(elsewhere.path()), mode_t(0755)); // not made "ours" through the link

    QVERIFY(QFile::remove(path));
    QCOMPARE(AppPaths::tempFolder(), path); // made afresh once the name is free
    QCOMPARE(modeOf(path), mode_t(0700));
}

void tst_AppPaths::tempFolderRefusesAFile() {
    const QString path = AppPaths::tempFolder();
    QVERIFY(QDir(path).removeRecursively());
    QFile blocker(path);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCOMPARE(AppPaths::tempFolder(), QString());
    QVERIFY(QFile::remove(path));
    QCOMPARE(AppPaths::tempFolder(), path);
}

void tst_AppPaths::userFoldersExist() {
    for (const QString& folder : {AppPaths::appDataFolder(), AppPaths::cacheFolder(),
                                  AppPaths::documentsFolder(), AppPaths::downloadsFolder(),
                                  AppPaths::picturesFolder()}) {
        QVERIFY2(!folder.isEmpty() && QFileInfo(folder).isDir(), qPrintable(folder));
    }
    QVERIFY(AppPaths::appDataFolder().endsWith(QLatin1String("/") + AppPaths::kAppId));
    QVERIFY(AppPaths::cacheFolder().endsWith(QLatin1String("/") + AppPaths::kAppId));
    QVERIFY(QFileInfo(AppPaths::runtimeFolder()).isDir());
}

SKELVOR_TEST_MAIN(tst_AppPaths)
#include "tst_app_paths.moc"
