// `cmake --install` must give a desktop application: the program, a desktop entry that the
// desktop's own validator accepts and that names them both, and the icon in its XDG place.

#include "support/test_main.h"

#include "build_config.h"

#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

class tst_DesktopInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void programIsInstalled();
    void desktopEntryValidates();
    void desktopEntryNamesProgramAndIcon();
    void iconIsInItsThemeFolder();

private:
    QTemporaryDir m_prefix;
    QString desktopFile() const {
        return m_prefix.filePath(QString("share/applications/%1.desktop").arg(SKELVOR_APP_ID));
    }
};

void tst_DesktopInstall::initTestCase() {
    QVERIFY(m_prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start("cmake", {"--install", SKELVOR_BUILD_DIR, "--prefix", m_prefix.path()});
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAll().constData());
}

void tst_DesktopInstall::programIsInstalled() {
    const QFileInfo program(m_prefix.filePath("bin/skelvor"));
    QVERIFY(program.isFile());
    QVERIFY(program.isExecutable());
}

void tst_DesktopInstall::desktopEntryValidates() {
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed (scripts/install-deps installs it)");
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(validator, {desktopFile()});
    QVERIFY(validate.waitForFinished(30000));
    const QByteArray output = validate.readAll();
    QVERIFY2(validate.exitCode() == 0, output.constData());
    // Hints are not errors, but each one is a menu or launcher that shows the entry oddly.
    QVERIFY2(output.trimmed().isEmpty(), output.constData());
}

void tst_DesktopInstall::desktopEntryNamesProgramAndIcon() {
    QSettings entry(desktopFile(), QSettings::IniFormat);
    entry.beginGroup("Desktop Entry");
    QCOMPARE(entry.value("Type").toString(), QString("Application"));
    QCOMPARE(entry.value("Name").toString(), QString("Skelvor"));
    QCOMPARE(entry.value("Exec").toString(), QString("skelvor"));
    QCOMPARE(entry.value("Icon").toString(), QString(SKELVOR_APP_ID));
}

void tst_DesktopInstall::iconIsInItsThemeFolder() {
    const QString icon =
        m_prefix.filePath(QString("share/icons/hicolor/256x256/apps/%1.png").arg(SKELVOR_APP_ID));
    QImageReader reader(icon);
    QCOMPARE(reader.format(), QByteArray("png"));
    // The folder name promises the size.
    QCOMPARE(reader.size(), QSize(256, 256));
}

SKELVOR_TEST_MAIN(tst_DesktopInstall)
#include "tst_desktop_install.moc"
