// The root window on screens of two sizes: the offscreen platform is given a small and a large
// screen side by side, the small one first (the primary screen).
#include "support/temp_store.h"
#include "support/test_main.h"

#include "app/settings/preference_keys.h"
#include "app/shell/first_time_dialog.h"
#include "app/shell/master_page.h"
#include "app/shell/my_app.h"
#include "app/theme/global_flags.h"

#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Writes a configuration for Qt's offscreen platform into a temporary folder and returns the
// platform argument that points at it. The folder is static so that it outlives this call and the
// file is still there when the platform reads it. If the file cannot be opened, nothing is
// written, but the argument is returned anyway.
QByteArray twoScreens() {
    static QTemporaryDir dir;
    const QString path = dir.filePath("screens.json");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true,
            "screens": [
              {"name": "small", "x": 0, "y": 0, "width": 1024, "height": 640,
               "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
              {"name": "large", "x": 1024, "y": 0, "width": 1920, "height": 1080,
               "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    return "offscreen:configfile=" + QFile::encodeName(path);
}

// Looks a screen up by the size of its available area rather than by its name. With the two
// screens configured here, 1024x640 gives the small one and 1920x1080 the large one. Any other
// size gives null, which every caller checks before using the result.
QScreen* screenOfSize(const QSize& size) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().size() == size)
            return screen;
    }
    return nullptr;
}

// Gives the widget's rectangle in global coordinates, so that it can be compared directly with a
// screen's available geometry.
QRect globalRect(const QWidget* w) {
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Formats a rectangle as "x,y wxh", for example "1024,0 1920x1080", for use in failure messages.
QString describe(const QRect& r) {
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class tst_MyApp : public QObject {
    Q_OBJECT
private slots:
    // Resets the global language and scheme flags before every test, so that a change made by one
    // test does not carry into the next.
    void init() {
        isEnglish = true;
        isDarkMode = false;
    }
    void windowFitsItsScreen_data();
    void windowFitsItsScreen();
    void firstTimeDialogStaysInsideTheWindowWithItsButtonReachable();
    void bringToFrontRestoresAMinimisedWindow();
    void firstTimeCheckEndsAtOnceWhenNoDialogIsDue();
};

void tst_MyApp::windowFitsItsScreen_data() {
    QTest::addColumn<QSize>("screenSize");
    QTest::newRow("1024x640") << QSize(1024, 640);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void tst_MyApp::windowFitsItsScreen() {
    QFETCH(QSize, screenSize);
    QScreen* screen = screenOfSize(screenSize);
    QVERIFY(screen);
    const QRect area = screen->availableGeometry();

    TempStore store;
    // Marks the first launch as already done, so that no first-time dialog opens over the window
    // while it is being measured.
    store.prefs()->setBool(PrefKeys::firstTimeLaunch, false);
    MyApp app;
    if (app.screen() != screen) // it fits the screen it opens on; here it opens on this one
        app.fitToScreen(screen);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    // Every page has been built by now, so its minimum size counts too.
    QTRY_VERIFY(app.masterPage()->isPageBuilt(MasterPage::kTabCount - 1));
    // Lets any layout changes from the last page to be built settle before the geometry is read.
    QCoreApplication::processEvents();

    QVERIFY2(area.contains(app.frameGeometry()),
             qPrintable(describe(app.frameGeometry()) + " outside " + describe(area)));
    // The window must reach its minimum width and height unless the screen is smaller than that
    // minimum, in which case matching the screen's own width or height is enough.
    QVERIFY(app.width() >= qMin(MyApp::kMinimumSize.width(), area.width()));
    QVERIFY(app.height() >= qMin(MyApp::kMinimumSize.height(), area.height()));
    // Of the two data rows, only the 1920x1080 screen passes this check.
    if (screenSize.width() >= 1600)
        QCOMPARE(app.size(), MyApp::kPreferredSize); // room enough: the preferred size
    // What was out of reach at 1024x640: the bottom bar and the language flag.
    for (QWidget* w : {static_cast<QWidget*>(app.masterPage()->navItem(MasterPage::kTabCount - 1)),
                       static_cast<QWidget*>(app.masterPage()->languageButton())}) {
        QVERIFY2(area.contains(globalRect(w)),
                 qPrintable(describe(globalRect(w)) + " outside " + describe(area)));
    }
}

void tst_MyApp::firstTimeDialogStaysInsideTheWindowWithItsButtonReachable() {
    QScreen* small = screenOfSize(QSize(1024, 640));
    QVERIFY(small);
    TempStore store; // a first start
    MyApp app;
    // The spy is created before show(), so that a signal emitted during start-up is not missed.
    QSignalSpy checkDone(app.homeWrapper(), &HomeWrapper::firstTimeCheckDone);
    app.fitToScreen(small);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    QTRY_VERIFY(app.homeWrapper()->firstTimeDialog());
    QCOMPARE(checkDone.count(), 0); // start-up messages wait while the dialog covers the window
    FirstTimeDialog* dialog = app.homeWrapper()->firstTimeDialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    QVERIFY2(app.frameGeometry().contains(dialog->frameGeometry()),
             qPrintable(describe(dialog->frameGeometry()) + " outside the window " +
                        describe(app.frameGeometry())));
    QVERIFY(small->availableGeometry().contains(dialog->frameGeometry()));

    // The content scrolls to its only way out, which then lies wholly in view.
    auto* scroll = dialog->findChild<QScrollArea*>();
    QVERIFY(scroll);
    QPushButton* button = dialog->gotItButton();
    scroll->ensureWidgetVisible(button);
    // Maps the button into viewport coordinates; once ensureWidgetVisible has run, the whole
    // rectangle must lie inside the viewport.
    const QRect inViewport(button->mapTo(scroll->viewport(), QPoint()), button->size());
    QVERIFY2(scroll->viewport()->rect().contains(inViewport),
             qPrintable(describe(inViewport) + " outside " + describe(scroll->viewport()->rect())));
    QVERIFY(dialog->rect().contains(QRect(button->mapTo(dialog, QPoint()), button->size())));
    button->click();
    QTRY_VERIFY(!app.homeWrapper()->firstTimeDialog());
    // Dismissing the dialog ends the first-time check, and it must do so with exactly one signal.
    QCOMPARE(checkDone.count(), 1);
}

void tst_MyApp::firstTimeCheckEndsAtOnceWhenNoDialogIsDue() {
    TempStore store;
    store.prefs()->setBool(PrefKeys::firstTimeLaunch, false);
    MyApp app;
    QSignalSpy checkDone(app.homeWrapper(), &HomeWrapper::firstTimeCheckDone);
    app.show();
    QTRY_COMPARE(checkDone.count(), 1);
    // Waits 100 ms past the dialog delay, so that a dialog or a second signal arriving late would
    // still be caught.
    QTest::qWait(HomeWrapper::kDialogDelayMs + 100);
    QVERIFY(!app.homeWrapper()->firstTimeDialog());
    QCOMPARE(checkDone.count(), 1);
}

void tst_MyApp::bringToFrontRestoresAMinimisedWindow() {
    TempStore store;
    store.prefs()->setBool(PrefKeys::firstTimeLaunch, false);
    MyApp app;
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    app.showMinimized();
    QTRY_VERIFY(app.isMinimized());
    app.bringToFront();
    QVERIFY(!app.isMinimized());
    QVERIFY(app.isVisible());
    // Activation can arrive after bringToFront returns, so this check polls for it instead of
    // checking once.
    QTRY_VERIFY(app.isActiveWindow());
}

// Runs every test on the offscreen platform with both screens configured, the small one as the
// primary screen.
SKELVOR_TEST_MAIN_ON_PLATFORM(tst_MyApp, twoScreens)
#include "tst_my_app.moc"
