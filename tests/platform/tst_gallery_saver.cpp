/*
 * Checks GallerySaver::saveImage, which writes the given bytes as name plus ".png" into a folder,
 * the user's pictures folder unless another is given, and replies with a map holding isSuccess and
 * filePath. An existing file is never overwritten; a numbered name is used instead. A name from
 * stored data is reduced to a plain visible file name inside the folder, and empty data or a
 * folder that cannot be written gives false and leaves no file.
 */
#include "platform/app_paths.h"
#include "platform/gallery_saver.h"

#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_GallerySaver : public QObject {
    Q_OBJECT
private slots:
    void savesIntoThePicturesFolder();
    void neverReplacesAPicture();
    void nameIsMadeSafe();
    void failures();
};

void tst_GallerySaver::savesIntoThePicturesFolder() {
    // The length is passed explicitly, so the 8-byte PNG signature followed by "first" is kept
    // whole at 13 bytes and not measured by scanning for a terminating zero.
    const QByteArray png("\x89PNG\r\n\x1a\nfirst", 13);
    const QVariantMap reply = GallerySaver::saveImage(png, "Compass_ISS_20261214_133000", 100);
    QCOMPARE(reply.value("isSuccess"), QVariant(true));
    const QString folder = AppPaths::picturesFolder();
    QVERIFY(!folder.isEmpty());
    // The test's own HOME: the Pictures folder was made on the way.
    QVERIFY(folder.startsWith(QDir::homePath()));
    const QString path = folder + "/Compass_ISS_20261214_133000.png";
    QCOMPARE(reply.value("filePath").toString(), path);
    QCOMPARE(readAll(path), png);
}

void tst_GallerySaver::neverReplacesAPicture() {
    QTemporaryDir dir;
    const QString name = "Compass_ISS_20261214_133001";
    QVERIFY(GallerySaver::saveImage("one", name, 100, dir.path()).value("isSuccess").toBool());
    QVERIFY(GallerySaver::saveImage("two", name, 100, dir.path()).value("isSuccess").toBool());
    QVERIFY(GallerySaver::saveImage("three", name, 100, dir.path()).value("isSuccess").toBool());
    // The first save keeps the plain name; the later ones take " (2)" and " (3)" before the
    // extension, and every earlier file keeps its bytes.
    QCOMPARE(readAll(dir.filePath(name + ".png")), QByteArray("one"));
    QCOMPARE(readAll(dir.filePath(name + " (2).png")), QByteArray("two"));
    QCOMPARE(readAll(dir.filePath(name + " (3).png")), QByteArray("three"));
}

void tst_GallerySaver::nameIsMadeSafe() {
    QTemporaryDir dir;
    // A satellite name from stored data cannot leave the folder or hide the file.
    const QVariantMap reply = GallerySaver::saveImage("x", "../Compass_a/b", 100, dir.path());
    QVERIFY(reply.value("isSuccess").toBool());
    const QFileInfo written(reply.value("filePath").toString());
    QCOMPARE(written.absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    QVERIFY(!written.fileName().startsWith('.'));
    QVERIFY(written.fileName().endsWith(".png"));
    // Exactly one entry, counting hidden files, so nothing was written outside the expected name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void tst_GallerySaver::failures() {
    QTemporaryDir dir;
    // Nothing to save.
    QCOMPARE(GallerySaver::saveImage({}, "a", 100, dir.path()).value("isSuccess"), QVariant(false));
    // A folder that cannot be written: no file, a plain false.
    const QString locked = dir.filePath("locked");
    QVERIFY(QDir().mkdir(locked));
    // The owner can still list and enter the folder but not create files in it.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // When the process can write the folder anyway, for example as root, the failure cannot be
    // produced and the test is skipped.
    if (QFileInfo(locked).isWritable())
        QSKIP("running with rights that ignore folder permissions");
    QCOMPARE(GallerySaver::saveImage("x", "a", 100, locked).value("isSuccess"), QVariant(false));
    QVERIFY(QDir(locked).isEmpty());
    // Write permission is restored so that QTemporaryDir can remove the folder afterwards.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

SKELVOR_TEST_MAIN(tst_GallerySaver)
#include "tst_gallery_saver.moc"
