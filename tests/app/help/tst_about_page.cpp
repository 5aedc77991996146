/*
 * Tests the About page: its header and link texts, the indented and justified introduction, the
 * two seven-item feature columns, colors that follow the dark-mode flag, and the two links that
 * push the manual and support pages onto a navigator. Language and scheme come from the global
 * flags isEnglish and isDarkMode. A live page picks up a change in them when a rebuild is
 * requested through RebuildNotifier.
 */
#include "app/help/about_page.h"
#include "app/theme/global_flags.h"
#include "app/help/support_page.h"
#include "app/help/user_manual_page.h"
#include "platform/navigator.h"
#include "platform/rebuild_notifier.h"
#include "support/fake_uri_launcher.h"
#include "support/temp_store.h"
#include "support/test_main.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

class tst_AboutPage : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void headerAndLanguage();
    void introductionIsIndentedWithNoBreakSpaces();
    void featuresInTwoColumnsOfSeven();
    void colorsFollowTheScheme();
    void linksPushTheirPages();
};

// Restores the global flags after every test so the next one starts in English with the light
// scheme.
void tst_AboutPage::cleanup() {
    isEnglish = true;
    isDarkMode = false;
}

void tst_AboutPage::headerAndLanguage() {
    AboutPage page;
    QCOMPARE(page.nameLabel()->text(), QString("Skelvor"));
    QCOMPARE(page.versionLabel()->text(), QString("Version: 3.2.0+32"));
    QCOMPARE(page.userManualLink()->text(), QString("User Manual"));
    QCOMPARE(page.supportLink()->text(), QString("Support"));
    QVERIFY(page.userManualLink()->font().underline());
    QVERIFY(page.supportLink()->font().underline());

    // The flag is read again when rebuildPages() runs, so the already-built page updates its
    // labels without being recreated.
    isEnglish = false;
    RebuildNotifier::instance()->rebuildPages();
    QCOMPARE(page.nameLabel()->text(), QString("سكلفور"));
    // Everything else stays English.
    QCOMPARE(page.versionLabel()->text(), QString("Version: 3.2.0+32"));
    QCOMPARE(page.userManualLink()->text(), QString("User Manual"));
}

void tst_AboutPage::introductionIsIndentedWithNoBreakSpaces() {
    AboutPage page;
    const QString intro = page.introductionLabel()->text();
    // The introduction must open with exactly seven no-break spaces: seven U+00A0 characters
    // precede the sentence, and a 'T' at index 7 rules out an eighth.
    QVERIFY(intro.startsWith(QString(7, QChar(0x00A0)) + "This app helps you visualize many "));
    QCOMPARE(intro.at(7), QChar('T'));
    QVERIFY(intro.endsWith("Minimum Elevation Angle and many more."));
    QVERIFY(page.introductionLabel()->alignment() & Qt::AlignJustify);
    QVERIFY(page.creditsLabel()->alignment() & Qt::AlignJustify);
    QVERIFY(!page.creditsLabel()->text().trimmed().isEmpty());
}

void tst_AboutPage::featuresInTwoColumnsOfSeven() {
    AboutPage page;
    const QList<QLabel*> left = page.featureLabels(0);
    const QList<QLabel*> right = page.featureLabels(1);
    QCOMPARE(left.size(), 7);
    QCOMPARE(right.size(), 7);
    QCOMPARE(left.first()->text(),
             QString("• Get detailed pass predictions (AOS, LOS, duration, azimuth, & more)."));
    QCOMPARE(left.last()->text(),
             QString("• Worked GRIDS for grid hunters passion on Map from Saved QSO's."));
    QCOMPARE(right.first()->text(),
             QString("• Set Notifications for upcoming satellite passes in the Future."));
    QCOMPARE(right.last()->text(),
             QString("• Your Data privacy and App Usage really matters to us and is totally "
                     "safe."));
    // Left column beside the right one, each read top to bottom.
    page.resize(900, 1200);
    // Label positions mean something only once the page is shown and exposed and its layout has
    // run.
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Positions are compared in page coordinates: each left item lies left of its row partner, and
    // the left column's items move strictly downward.
    for (int i = 0; i < 7; ++i) {
        QVERIFY(left[i]->mapTo(&page, QPoint()).x() < right[i]->mapTo(&page, QPoint()).x());
        if (i > 0)
            QVERIFY(left[i - 1]->mapTo(&page, QPoint()).y() < left[i]->mapTo(&page, QPoint()).y());
    }
}

void tst_AboutPage::colorsFollowTheScheme() {
    AboutPage page;
    const QColor lightName = page.nameLabel()->palette().color(QPalette::WindowText);
    const QColor lightText = page.introductionLabel()->palette().color(QPalette::WindowText);
    // Dark mode takes effect through forceRebuildWindow; the test only requires both colors to
    // differ from their light values.
    isDarkMode = true;
    RebuildNotifier::instance()->forceRebuildWindow();
    QVERIFY(page.nameLabel()->palette().color(QPalette::WindowText) != lightName);
    QVERIFY(page.introductionLabel()->palette().color(QPalette::WindowText) != lightText);
}

void tst_AboutPage::linksPushTheirPages() {
    // The store and launcher fakes are set up before any page is pushed and stay alive until the
    // test ends.
    TempStore store;
    FakeUriLauncher launcher;
    QStackedWidget host;
    auto* page = new AboutPage;
    // The navigator starts with the About page as its current route inside the stacked host.
    Navigator nav(&host, page);
    host.show();

    QTest::mouseClick(page->userManualLink(), Qt::LeftButton);
    QVERIFY(qobject_cast<UserManualPage*>(nav.currentRoute()));
    // pop() must succeed and leave the About page current again, so the second link starts from
    // the same place.
    QVERIFY(nav.pop());
    QCOMPARE(nav.currentRoute(), page);

    QTest::mouseClick(page->supportLink(), Qt::LeftButton);
    QVERIFY(qobject_cast<SupportPage*>(nav.currentRoute()));
    QVERIFY(nav.pop());
    QCOMPARE(nav.currentRoute(), page);
}

SKELVOR_TEST_MAIN(tst_AboutPage)
#include "tst_about_page.moc"
