/*
 * Tests the application shell: MasterPage with its top bar, six-label bottom bar and pages built
 * on demand, the MyApp root and its window title, the first-time dialog, the single-instance lock
 * and the start-up reading of the colour scheme. Each test creates a TempStore, and most also
 * create a MapTestEnvironment over it, before any widget, so everything reads and writes temporary
 * preferences. The global flags isEnglish and isDarkMode are shared by every widget and reset
 * before each test. Several tests render widgets into images and check pixel alpha or colour. The
 * focus tests walk Tab stops through QApplication::focusWidget.
 */
#include "support/fake_uri_launcher.h"
#include "support/map_test_environment.h"
#include "support/temp_store.h"
#include "support/test_main.h"

#include "app/settings/settings_page.h"
#include "app/shell/first_time_dialog.h"
#include "app/shell/master_page.h"
#include "app/shell/my_app.h"
#include "app/shell/placeholder_page.h"
#include "app/shell/startup.h"
#include "app/theme/global_flags.h"
#include "platform/credential_store.h"
#include "platform/rebuild_notifier.h"
#include "platform/single_instance.h"
#include "platform/snack_bar.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>

class tst_MasterPage : public QObject {
    Q_OBJECT
private slots:
    // init runs before every test function, so a language or scheme change made by one test does
    // not carry into the next.
    void init() {
        isEnglish = true;
        isDarkMode = false;
    }
    void opensOnMapWithTheSixLabels();
    void languageButtonReTextsAtOnceTitleFollowsAtRootRebuild();
    void buildPageOutsideTheRangeGivesOneSat_data();
    void buildPageOutsideTheRangeGivesOneSat();
    void switchingTabsKeepsTypedText();
    void hiddenPagesAreBuiltRightAfterTheFirstFrame();
    void settingsGlyphShowsTheCircleThroughItsHole();
    void flagHoverIsRoundLikeTheFlag();
    void messagesStayAboveTheBottomBar();
    void firstTimeDialogAfterDelayAndNeverAgain();
    void noDialogWhenWrapperGoneBeforeDelay();
    void failingWriteStillClosesTheDialog();
    void n2yoLinkOpensOnlyWhenItCan();
    void firstTimeDialogColoursFollowTheScheme();
    void firstTimeDialogShowsItsButtonWithoutScrolling();
    void secondInstanceIsRefused();
    void startUpReadsTheSchemeQuietly_data();
    void startUpReadsTheSchemeQuietly();
    void windowTitleIsTheRootsTitleAlone();
    void tabRunsTopBarPageBottomBarWithNoHiddenStops_data();
    void tabRunsTopBarPageBottomBarWithNoHiddenStops();
};

void tst_MasterPage::opensOnMapWithTheSixLabels() {
    TempStore store;
    MapTestEnvironment mapEnv(store);
    MasterPage page;
    QCOMPARE(page.currentIndex(), 0);
    QCOMPARE(page.titleLabel()->text(), QString("Skelvor"));
    // The trailing space in the third label is part of the exact expected text. The language test
    // checks it again after switching back to English.
    const QStringList expected = {"Map",     "One Sat",     "Many Sats ",
                                  "New QSO", "My Settings", "About"};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(page.navItem(i)->text(), expected[i]);
        QCOMPARE(page.navItem(i)->isSelected(), i == 0);
    }
    // The accessible name names the language the button switches to, not the one in use.
    QCOMPARE(page.languageButton()->accessibleName(), QString("Switch to Arabic"));
}

void tst_MasterPage::languageButtonReTextsAtOnceTitleFollowsAtRootRebuild() {
    TempStore store;
    MapTestEnvironment mapEnv(store);
    MyApp app;
    MasterPage* page = app.masterPage();
    // The root title is the Arabic name while the interface is still English.
    QCOMPARE(app.windowTitle(), QString("سكلفور"));
    page->languageButton()->click();
    QVERIFY(!isEnglish);
    QCOMPARE(page->titleLabel()->text(), QString("سكلفور"));
    const QStringList arabic = {"خريطة",    "محطة واحدة", "عدة محطات",
                                "جديد QSO", "اعداداتي",   "عن التطبيق"};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(page->navItem(i)->text(), arabic[i]);
    QCOMPARE(page->languageButton()->accessibleName(), QString("Switch to English"));
    // The task-switcher title keeps its language until the root is rebuilt...
    QCOMPARE(app.windowTitle(), QString("سكلفور"));
    // The click re-texts the labels at once but leaves the window title. Only a forced root
    // rebuild gives the title its new value.
    RebuildNotifier::instance()->forceRebuildWindow();
    // ...and then shows the English name while the interface is Arabic.
    QCOMPARE(app.windowTitle(), QString("Skelvor"));
    page->languageButton()->click();
    QVERIFY(isEnglish);
    QCOMPARE(page->titleLabel()->text(), QString("Skelvor"));
    QCOMPARE(page->navItem(2)->text(), QString("Many Sats "));
}

// Indices 0 to 5 each build their own page class, identified by objectName. Any index outside that
// range, negative or too large, builds HomePage.
void tst_MasterPage::buildPageOutsideTheRangeGivesOneSat_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("className");
    QTest::newRow("0") << 0 << "GridLocatorPage";
    QTest::newRow("1") << 1 << "HomePage";
    QTest::newRow("2") << 2 << "PrepareFieldTripPage";
    QTest::newRow("3") << 3 << "HomePage2";
    QTest::newRow("4") << 4 << "SettingsPage";
    QTest::newRow("5") << 5 << "AboutPage";
    QTest::newRow("-1") << -1 << "HomePage";
    QTest::newRow("6") << 6 << "HomePage";
    QTest::newRow("99") << 99 << "HomePage";
}

void tst_MasterPage::buildPageOutsideTheRangeGivesOneSat() {
    QFETCH(int, index);
    QFETCH(QString, className);
    TempStore store;
    MapTestEnvironment mapEnv(store);
    MasterPage page;
    // The test takes ownership of the built widget, so it is deleted at the end of each data row.
    std::unique_ptr<QWidget> built(page._buildPage(index));
    QCOMPARE(built->objectName(), className);
}

void tst_MasterPage::switchingTabsKeepsTypedText() {
    TempStore store;
    MapTestEnvironment mapEnv(store);
    MasterPage page;
    // The added line edit acts as a marker. If switching away and back rebuilt page 1, neither the
    // same pointer nor its typed text would survive.
    QWidget* before = page.page(1);
    auto* edit = new QLineEdit(before);
    edit->setText("typed");
    page.navItem(4)->click();
    page.navItem(1)->click();
    QCOMPARE(page.page(1), before);
    QCOMPARE(edit->text(), QString("typed"));
}

void tst_MasterPage::flagHoverIsRoundLikeTheFlag() {
    TempStore store;
    MasterPage page;
    page.resize(1000, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QToolButton* flag = page.languageButton();
    flag->clearFocus(); // its focus ring is round too, but here only the hover counts
    auto render = [flag](bool hovered) {
        // WA_UnderMouse makes the button paint its hover state without a real pointer over it.
        flag->setAttribute(Qt::WA_UnderMouse, hovered);
        QImage image(flag->size(), QImage::Format_ARGB32_Premultiplied);
        // Starting from full transparency means any nonzero alpha below was painted by the button.
        image.fill(Qt::transparent);
        flag->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage plain = render(false);
    const QImage hovered = render(true);
    // The attribute is cleared again so the forced hover does not outlast the rendering.
    flag->setAttribute(Qt::WA_UnderMouse, false);
    // w and h are the last pixel column and row. The points checked are the four corners and two
    // points three pixels in from opposite corners.
    const int w = flag->width() - 1;
    const int h = flag->height() - 1;
    // Outside the circle nothing is drawn, hovered or not: no square behind the flag.
    for (const QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h),
                                QPoint(3, 3), QPoint(w - 3, h - 3)}) {
        QCOMPARE(qAlpha(hovered.pixel(corner)), 0);
        QCOMPARE(qAlpha(plain.pixel(corner)), 0);
    }
    // The hover still shows, as a round halo just outside the flag's ring.
    const QPoint halo(flag->width() / 2, 1);
    QCOMPARE(qAlpha(plain.pixel(halo)), 0);
    QVERIFY(qAlpha(hovered.pixel(halo)) > 0);
}

void tst_MasterPage::messagesStayAboveTheBottomBar() {
    TempStore store;
    MasterPage page;
    page.resize(1000, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Both a fixed and a floating message are shown on the settings page, index 4, and each must
    // end above the bar.
    for (bool floating : {false, true}) {
        SnackBarOptions options;
        options.floating = floating;
        SnackBar* bar =
            SnackBar::showMessage(page.page(4), "Settings saved successfully!", options);
        QVERIFY(bar);
        // The nav items' parent is the bottom bar. Its top edge, in page coordinates, is the line
        // a message's bottom edge must stay above.
        const int bottomBarTop = page.navItem(0)->parentWidget()->mapTo(&page, QPoint()).y();
        QVERIFY2(bar->geometry().bottom() < bottomBarTop,
                 qPrintable(QString("message ends at %1, the bottom bar begins at %2")
                                .arg(bar->geometry().bottom())
                                .arg(bottomBarTop)));
    }
}

void tst_MasterPage::settingsGlyphShowsTheCircleThroughItsHole() {
    TempStore store;
    MapTestEnvironment mapEnv(store);
    MasterPage page;
    BottomNavItem* gear = page.navItem(4);
    gear->resize(gear->sizeHint());
    // The gear is rendered once per scheme over magenta, so a wrong colour at the probe point
    // fails the comparison, and so does background showing through.
    for (bool dark : {false, true}) {
        isDarkMode = dark;
        QImage image(gear->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        gear->render(&image);
        // The centre of the gear's hole, where the icon's circle must show.
        QCOMPARE(image.pixelColor(gear->width() / 2, 21),
                 dark ? QColor(0xFF3C648C) : QColor(0xFF2196F3));
    }
}

void tst_MasterPage::hiddenPagesAreBuiltRightAfterTheFirstFrame() {
    TempStore store;
    MapTestEnvironment mapEnv(store);
    MyApp app;
    MasterPage* page = app.masterPage();
    // Before the window is shown, only the first page exists.
    QVERIFY(page->isPageBuilt(0));
    QVERIFY(!page->isPageBuilt(4));
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    // Every tab's page exists (and has started its own work) without the user opening it.
    for (int i = 0; i < MasterPage::kTabCount; ++i)
        QTRY_VERIFY(page->isPageBuilt(i));
}

void tst_MasterPage::firstTimeDialogAfterDelayAndNeverAgain() {
    TempStore store;
    MapTestEnvironment mapEnv(store);
    {
        MyApp app;
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // At 250 ms the dialog must not exist yet. It then has up to two more seconds to appear.
        QTest::qWait(250);
        QVERIFY(!app.homeWrapper()->firstTimeDialog());
        QTRY_VERIFY_WITH_TIMEOUT(app.homeWrapper()->firstTimeDialog(), 2000);
        FirstTimeDialog* dialog = app.homeWrapper()->firstTimeDialog();
        QVERIFY(dialog->isModal());
        // It opens on its button, and Tab visits only what can be used: never the scroll area.
        QTRY_COMPARE(QApplication::focusWidget(), dialog->gotItButton());
        {
            // The focus shows plainly on the blue button: a ring all round it.
            QPushButton* button = dialog->gotItButton();
            // The button is grabbed while focused, then again after focus moves to the link label.
            // Pixels whose summed RGB difference exceeds 250 are counted.
            const QImage focused = button->grab().toImage();
            dialog->linkLabel()->setFocus(Qt::TabFocusReason);
            const QImage plain = button->grab().toImage();
            int differing = 0;
            for (int y = 0; y < plain.height(); ++y)
                for (int x = 0; x < plain.width(); ++x) {
                    const QColor p = plain.pixelColor(x, y), q = focused.pixelColor(x, y);
                    differing += qAbs(p.red() - q.red()) + qAbs(p.green() - q.green()) +
                                     qAbs(p.blue() - q.blue()) >
                                 250;
                }
            // Requiring at least width plus height differing pixels, for example 130 on a 100 by
            // 30 button, asks for a ring around it rather than a few changed pixels.
            QVERIFY2(differing >= button->width() + button->height(),
                     qPrintable(QString::number(differing)));
            // Focus returns to the button so the Tab walk starts from it.
            button->setFocus(Qt::TabFocusReason);
        }
        // Each of four Tab presses must land on a widget inside the dialog that is not a scroll
        // area. Focus must neither leave the modal dialog nor stop on its scroll area.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(!qobject_cast<QAbstractScrollArea*>(QApplication::focusWidget()));
            QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        }
        // Esc does not close it; only its button does.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        dialog->gotItButton()->click();
        QVERIFY(!dialog->isVisible());
        // Closing stores first_time_launch as false, and the second app below reads that same
        // store.
        QCOMPARE(store.prefs()->getBool("first_time_launch"), std::optional<bool>(false));
    }
    MyApp again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    // The second app, on the same store, waits well past the moment the dialog appeared in the
    // first run and still has none.
    QTest::qWait(800);
    QVERIFY(!again.homeWrapper()->firstTimeDialog());
}

void tst_MasterPage::noDialogWhenWrapperGoneBeforeDelay() {
    TempStore store;
    MapTestEnvironment mapEnv(store);
    QPointer<FirstTimeDialog> seen;
    {
        // The app is deleted 100 ms after it is shown, before the dialog's delay is over. The wait
        // afterwards gives any pending timer time to fire.
        auto* app = new MyApp;
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app));
        QTest::qWait(100);
        delete app;
    }
    QTest::qWait(700);
    // A FirstTimeDialog may still exist as a top-level widget, but none may be visible.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<FirstTimeDialog*>(w) || !w->isVisible());
}

void tst_MasterPage::failingWriteStillClosesTheDialog() {
    TempStore store;
    MapTestEnvironment mapEnv(store);
    MyApp app;
    app.show();
    QTRY_VERIFY_WITH_TIMEOUT(app.homeWrapper()->firstTimeDialog(), 2000);
    // From here every preference write fails with this text, so the button click cannot store the
    // flag.
    store.prefs()->failWritesWith = "disk full";
    FirstTimeDialog* dialog = app.homeWrapper()->firstTimeDialog();
    dialog->gotItButton()->click();
    QVERIFY(!dialog->isVisible());
    // Writes are allowed again before the store is reopened and read.
    store.prefs()->failWritesWith.clear();
    // Nothing was stored, so the dialog is due again at the next start.
    QCOMPARE(store.reopen()->getBool("first_time_launch"), std::nullopt);
}

void tst_MasterPage::n2yoLinkOpensOnlyWhenItCan() {
    TempStore store;
    MapTestEnvironment mapEnv(store);
    FakeUriLauncher launcher;
    // With canOpen false, _launchURL asks the launcher once and, after the answer is processed,
    // launches nothing.
    launcher.canOpen = false;
    FirstTimeDialog::_launchURL();
    QCOMPARE(launcher.asked.size(), 1);
    QCoreApplication::processEvents(); // the answer
    QVERIFY(launcher.launched.isEmpty());
    launcher.canOpen = true;
    FirstTimeDialog::_launchURL();
    // Once the launcher can open the address, the launch comes after the answer, so the check
    // retries until it appears.
    QTRY_COMPARE(launcher.launched, QList<QUrl>{QUrl(FirstTimeDialog::kN2yoAddress)});
}

void tst_MasterPage::firstTimeDialogColoursFollowTheScheme() {
    TempStore store;
    MapTestEnvironment mapEnv(store);
    QWidget window;
    window.resize(1000, 800);
    window.show();
    QPointer<FirstTimeDialog> dialog = FirstTimeDialog::show(&window);
    QLabel* welcome = nullptr;
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->text() == "Welcome to Skelvor!")
            welcome = l;
    QVERIFY(welcome);
    // The scheme goes light, dark, then light again, so the colours must follow in both
    // directions. Each switch is followed by a forced rebuild before the colours are read.
    for (bool dark : {false, true, false}) {
        isDarkMode = dark;
        RebuildNotifier::instance()->forceRebuildWindow();
        QCOMPARE(welcome->palette().color(QPalette::WindowText),
                 dark ? QColor(0xFFF0F8FF) : QColor(Qt::black));
        // The link: material light blue in the dark scheme, 0xFF406DFF in the light one.
        const QString link = dialog->linkLabel()->text();
        QVERIFY2(link.contains(dark ? "#03a9f4" : "#406dff"), qPrintable(link));
        QVERIFY(link.contains(">https://www.n2yo.com</a>"));
    }
    // The button is the dialog's way out, so the test closes it that way.
    dialog->gotItButton()->click();
}

void tst_MasterPage::firstTimeDialogShowsItsButtonWithoutScrolling() {
    TempStore store;
    MapTestEnvironment mapEnv(store);
    QWidget window;
    // This window size is expected to leave room for the whole dialog.
    window.resize(1100, 780);
    window.show();
    QPointer<FirstTimeDialog> dialog = FirstTimeDialog::show(&window);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* scroll = dialog->findChild<QScrollArea*>();
    QVERIFY(scroll);
    QPushButton* button = dialog->gotItButton();
    // A window with room for it shows the whole dialog, its only way out included.
    const QRect inViewport(button->mapTo(scroll->viewport(), QPoint()), button->size());
    QVERIFY2(scroll->viewport()->rect().contains(inViewport),
             qPrintable(QString("button ends at %1 of %2")
                            .arg(inViewport.bottom())
                            .arg(scroll->viewport()->height())));
    QVERIFY(dialog->height() <= window.height());
    button->click();
}

void tst_MasterPage::secondInstanceIsRefused() {
    // Both instances use the same lock file in a temporary directory. The second acquire fails
    // while the first still holds the lock.
    QTemporaryDir dir;
    const QString lock = dir.filePath("app.lock");
    SingleInstance first(lock);
    QVERIFY(first.acquire());
    SingleInstance second(lock);
    QVERIFY(!second.acquire());
}

void tst_MasterPage::startUpReadsTheSchemeQuietly_data() {
    QTest::addColumn<int>("stored"); // 0 nothing, 1 false, 2 true, 3 a text
    QTest::addColumn<bool>("dark");
    QTest::newRow("empty store") << 0 << false;
    QTest::newRow("stored false") << 1 << false;
    QTest::newRow("stored true") << 2 << true;
    QTest::newRow("unreadable value") << 3 << false;
}

void tst_MasterPage::startUpReadsTheSchemeQuietly() {
    QFETCH(int, stored);
    QFETCH(bool, dark);
    TempStore store;
    MapTestEnvironment mapEnv(store);
    // Case 0 writes nothing. Case 3 writes a string where a bool is expected, and the expected
    // result is then the light scheme.
    if (stored == 1 || stored == 2)
        store.prefs()->setBool("dark_mode_enabled", stored == 2);
    if (stored == 3)
        store.prefs()->setString("dark_mode_enabled", "yes");
    // isDarkMode starts at the opposite of the expected value, so the comparison proves
    // _initializeServices set it.
    isDarkMode = !dark;
    Startup::_initializeServices();
    QCOMPARE(isDarkMode, dark);
}

void tst_MasterPage::windowTitleIsTheRootsTitleAlone() {
    TempStore store;
    MapTestEnvironment mapEnv(store);
    // prepareApplication acts on the real qApp, so its settings hold for every window created
    // afterwards in this process.
    Startup::prepareApplication(*qApp);
    // The window system appends a display name, when one is set, to every window title; the
    // task-switcher title must be the root's own name only.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QGuiApplication::applicationName());
    MyApp app;
    QCOMPARE(app.windowTitle(), QString("سكلفور"));
}

void tst_MasterPage::tabRunsTopBarPageBottomBarWithNoHiddenStops_data() {
    QTest::addColumn<int>("tab");
    QTest::newRow("My Settings") << 4;
    QTest::newRow("About") << 5;
}

void tst_MasterPage::tabRunsTopBarPageBottomBarWithNoHiddenStops() {
    QFETCH(int, tab);
    TempStore store;
    // With first_time_launch false, the modal first-time dialog does not open and take keyboard
    // focus.
    store.prefs()->setBool("first_time_launch", false);
    MemoryCredentialStore credentials;
    // A memory credential store stands in for this test. The scope guard resets it to nullptr on
    // every exit, including a failed check that returns early.
    CredentialStore::setInstance(&credentials);
    const auto restore = qScopeGuard([] { CredentialStore::setInstance(nullptr); });
    MyApp app;
    app.show();
    // The window must be active, not just exposed, before keyboard focus can be given to the flag.
    QVERIFY(QTest::qWaitForWindowActive(&app));
    MasterPage* master = app.masterPage();
    // The pages built after the first frame are the ones that used to land behind the bar.
    for (int i = 0; i < MasterPage::kTabCount; ++i)
        QTRY_VERIFY(master->isPageBuilt(i));
    master->navItem(tab)->click();
    QWidget* page = master->page(tab);
    // The settings page loads asynchronously, so its Tab stops are walked only after loading ends.
    if (auto* settings = qobject_cast<SettingsPage*>(page))
        QTRY_VERIFY(!settings->isLoading());
    master->languageButton()->setFocus(Qt::TabFocusReason);
    QVERIFY(master->languageButton()->hasFocus());
    // 0 top bar, 1 page, 2 bottom bar, in the order Tab visits them from the flag.
    QList<int> parts;
    // The loop allows at most 400 presses. It stops when focus comes back to the flag, and
    // records, for each stop, which part held it, starting with the flag itself.
    for (int i = 0; i < 400; ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && focus->isVisible());
        QVERIFY2(!qobject_cast<QAbstractScrollArea*>(focus), focus->metaObject()->className());
        if (master->topBar()->isAncestorOf(focus))
            parts << 0;
        else if (page->isAncestorOf(focus))
            parts << 1;
        else if (qobject_cast<BottomNavItem*>(focus))
            parts << 2;
        else
            QFAIL(qPrintable(QString("Tab stop outside the bars and the page: ") +
                             focus->metaObject()->className()));
        QTest::keyClick(focus, Qt::Key_Tab);
        if (QApplication::focusWidget() == master->languageButton())
            break;
    }
    QCOMPARE(QApplication::focusWidget(), master->languageButton());
    // From the flag (the top bar's last stop) the run is: page, bottom bar, then the top bar.
    QList<int> expected;
    // parts[0] is the flag, so the scan starts at 1. It expects a run of page stops, then exactly
    // kTabCount bottom-bar stops, then top-bar stops to the end. With three page stops and six
    // tabs, parts reads 0,1,1,1,2,2,2,2,2,2,0…, pageEnd is 4, and i reaches 10 after the bottom
    // bar.
    int i = 1;
    while (i < parts.size() && parts[i] == 1)
        ++i;
    QVERIFY2(i > 1, "the page has no Tab stop");
    const int pageEnd = i;
    while (i < parts.size() && parts[i] == 2)
        ++i;
    QCOMPARE(i - pageEnd, MasterPage::kTabCount);
    while (i < parts.size() && parts[i] == 0)
        ++i;
    // i reaching the end means the top-bar run closes the cycle, and no page or bottom-bar stop
    // comes after it.
    QCOMPARE(i, parts.size());
}

SKELVOR_TEST_MAIN(tst_MasterPage)
#include "tst_master_page.moc"
