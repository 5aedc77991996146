/*
 * Tests the start-up storage notice against three preference stores: one read from a damaged file,
 * one kept only in memory, and a healthy one. Each test installs its own Preferences as the shared
 * instance, then either asks Startup for the notice text or has it shown as a snack bar on a
 * window. Each test ends with setInstance(nullptr), so that no later test reaches a store that has
 * already been destroyed.
 */
#include "support/test_main.h"

#include "app/shell/startup.h"
#include "platform/app_paths.h"
#include "platform/preferences.h"
#include "platform/snack_bar.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

class tst_Startup : public QObject {
    Q_OBJECT
private slots:
    void undecodableSettingsFileIsNamedOnce();
    void storeInMemoryOnlyIsReported();
    void healthyStoreSaysNothing();
};

void tst_Startup::undecodableSettingsFileIsNamedOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath("preferences.json");
    {
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("{ half a file");
    }
    // The warning about setting the file aside is printed while the constructor runs, so it has to
    // be expected before the constructor is called.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("set aside"));
    Preferences prefs(path);
    Preferences::setInstance(&prefs);
    QWidget window;
    window.resize(800, 600);
    window.show();
    Startup::showStorageNotice(&window);
    SnackBar* bar = SnackBar::current(&window);
    QVERIFY(bar);
    QVERIFY2(bar->text().contains(path + ".corrupt"), qPrintable(bar->text()));
    QVERIFY(QFile::exists(path + ".corrupt"));

    // The next start reads the file written since and has nothing to say.
    prefs.setBool("dark_mode_enabled", true);
    Preferences next(path);
    Preferences::setInstance(&next);
    QVERIFY(Startup::storageNotice().isEmpty());
    Preferences::setInstance(nullptr);
}

void tst_Startup::storeInMemoryOnlyIsReported() {
    // An empty path gives a store that is not persistent, which is the case the notice must
    // report.
    Preferences memory{QString()};
    QVERIFY(!memory.isPersistent());
    Preferences::setInstance(&memory);
    const QString notice = Startup::storageNotice();
    QVERIFY2(notice.contains(AppPaths::appDataFolderPath()), qPrintable(notice));
    QVERIFY(notice.contains("kept only until Skelvor closes"));
    Preferences::setInstance(nullptr);
}

void tst_Startup::healthyStoreSaysNothing() {
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("preferences.json"));
    Preferences::setInstance(&prefs);
    QWidget window;
    window.show();
    Startup::showStorageNotice(&window);
    QVERIFY(!SnackBar::current(&window));
    Preferences::setInstance(nullptr);
}

SKELVOR_TEST_MAIN(tst_Startup)
#include "tst_startup.moc"
