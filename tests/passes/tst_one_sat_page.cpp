/*
 * Drives HomePage through Qt Test slots. Each test gets a fresh PageFixture and shown page from
 * init, picks a satellite from the selector menu, types a grid and clicks search, then checks the
 * page's views, messages, cards, dialog, alert scheduling and rebuild behaviour. The fixture
 * registers the passes returned per satellite name, counts server requests, records scheduler
 * calls and holds the preference store that settingsSaved re-reads. cleanup drops the fixture and
 * restores the global dark-mode and language flags, so no test leaks state into the next through
 * them.
 */
#include "passes/one_sat_page.h"

#include "pass_page_fixture.h"

#include "app/alerts/notification_settings_manager.h"
#include "app/theme/global_flags.h"
#include "app/theme/theme_colors.h"
#include "passes/pass_details_dialog.h"
#include "passes/pass_form_fields.h"
#include "platform/rebuild_notifier.h"

#include "support/test_main.h"

#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

using namespace pages;
using View = PassPage::View;

class TestOneSatPage : public QObject {
    Q_OBJECT

    std::unique_ptr<PageFixture> f;
    // Points into the page the fixture shows. It is nulled in cleanup and in pageGoneDuringASearch
    // before the fixture releases the page, so no test keeps a dangling pointer.
    HomePage* page = nullptr;

    // Triggers the first enabled menu entry whose text matches exactly. Disabled placeholders such
    // as "No satellites enabled" are never chosen, so a missing satellite fails the test instead
    // of selecting nothing.
    void choose(const QString& name) {
        for (QAction* action : page->satelliteSelector()->satelliteMenu()->actions())
            if (action->text() == name && action->isEnabled()) {
                action->trigger();
                return;
            }
        QFAIL(qPrintable("no menu entry " + name));
    }
    // Lists the entries in menu order, disabled ones included, so order checks see exactly what
    // the menu holds.
    QStringList menuTexts() const {
        QStringList texts;
        for (QAction* action : page->satelliteSelector()->satelliteMenu()->actions())
            texts << action->text();
        return texts;
    }
    // Serves the given passes for ISS, runs the full select, grid and click sequence, then waits
    // for Results because the reply arrives asynchronously. An empty list ends in the Message view
    // instead (see durationAndAngle), so callers pass at least one pass.
    void searchIss(const QList<Pass>& passes) {
        f->serve("ISS", passes);
        choose("ISS");
        page->gridField()->setText("JO62");
        page->searchButton()->click();
        QTRY_COMPARE(page->currentView(), View::Results);
    }
    // Returns the card at that index, building it on demand. Plain card() returns null for cards
    // not yet built.
    PassCard* card(int i) { return page->resultsView()->showCard(i); }

private slots:
    // The menu later lists these four in its own order, not the order given here (see
    // formAndValidation).
    void init() {
        f = std::make_unique<PageFixture>();
        f->enableOnly({"ISS", "AO-91", "SO-50", "Tiangong (CSS)"});
        page = f->show<HomePage>();
    }
    // page is cleared before the fixture is reset, because resetting the fixture destroys the
    // page.
    void cleanup() {
        page = nullptr;
        f.reset();
        isDarkMode = false;
        isEnglish = true;
    }

    // Only the first search reaches the server: the request count stays at 1 because the
    // empty-grid click stops at validation.
    void formAndValidation() {
        QCOMPARE(page->dateField()->text(), QString("01-03-2025"));
        QCOMPARE(page->timeField()->text(), QString("13:00"));
        QCOMPARE(page->durationField()->text(), QString("6"));
        QCOMPARE(page->currentView(), View::Empty);
        QCOMPARE(menuTexts(), QStringList({"ISS", "SO-50", "AO-91", "Tiangong (CSS)"}));
        QCOMPARE(page->searchButton()->text(), HomePage::buttonText);

        searchIss({passAt(kNowSecs + 7200)});
        page->gridField()->clear();
        page->searchButton()->click();
        QCOMPARE(page->currentView(), View::Message);
        QCOMPARE(page->messageText(),
                 QString("Please enter both satellite name and grid location"));
        QCOMPARE(f->server.requestCount(), 1);
    }

    // Saving settings after ISS is disabled clears the selection rather than keeping a satellite
    // that is no longer offered.
    void settingsSaveEmptiesTheSelection() {
        choose("ISS");
        QCOMPARE(page->satelliteSelector()->current(), QString("ISS"));
        f->enableOnly({"SO-50"});
        f->settingsSaved();
        QCOMPARE(page->satelliteSelector()->current(), QString());
        QCOMPARE(menuTexts(), QStringList({"SO-50"}));
        page->gridField()->setText("JO62");
        page->searchButton()->click();
        QCOMPARE(page->messageText(),
                 QString("Please enter both satellite name and grid location"));

        // A store that cannot be read leaves no satellites to choose.
        f->memory.setString(PrefKeys::minPassAngle, "high");
        // A non-numeric angle makes the store unreadable, so the menu falls back to a single
        // disabled placeholder.
        f->settingsSaved();
        const QList<QAction*> actions = page->satelliteSelector()->satelliteMenu()->actions();
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions[0]->text(), QString("No satellites enabled"));
        QVERIFY(!actions[0]->isEnabled());
    }

    // The field keeps showing "100", but the search keeps the last accepted value, 10 hours.
    void durationAndAngle() {
        f->serve("ISS", {});
        choose("ISS");
        page->gridField()->setText("JO62");
        page->durationField()->setText("10");
        page->durationField()->setText("100");
        QCOMPARE(page->search()->durationHours(), 10);
        QCOMPARE(page->durationField()->text(), QString("100"));
        page->searchButton()->click();
        QTRY_COMPARE(page->currentView(), View::Message);
        // 13:00 for 10 hours ends before the next day: one day asked.
        QVERIFY(f->server.requestPaths().value(0).contains("/1/0/&apiKey"));

        // The suggestions: a prefix offers its numbers, an empty field all 72.
        QCompleter* suggestions = page->durationField()->suggestions();
        suggestions->setCompletionPrefix("1");
        // Prefix "1" matches "1 hour" plus "10" through "19", which makes 11 of the 72 entries.
        // Row 1 is "2 hours", so the entries run from 1 upward.
        QCOMPARE(suggestions->completionCount(), 11);
        suggestions->setCompletionPrefix("");
        QCOMPARE(suggestions->completionCount(), 72);
        QCOMPARE(suggestions->completionModel()->index(1, 0).data().toString(), QString("2 hours"));

        // A non-zero minimum angle is appended to the button text, here 15.7 giving "(≥15.7°)".
        // Setting it back to 0.0 removes the suffix.
        f->memory.setDouble(PrefKeys::minPassAngle, 15.7);
        f->settingsSaved();
        QCOMPARE(page->searchButton()->text(), HomePage::buttonText + "(≥15.7°)");
        f->memory.setDouble(PrefKeys::minPassAngle, 0.0);
        f->settingsSaved();
        QCOMPARE(page->searchButton()->text(), HomePage::buttonText);
    }

    // The reply is held back for 300 ms, long enough to see the Loading view and the disabled
    // button.
    void loadingWhileAnotherTabShows() {
        f->serve("ISS", {passAt(kNowSecs + 7200)}, 300);
        choose("ISS");
        page->gridField()->setText("JO62");
        page->searchButton()->click();
        QCOMPARE(page->currentView(), View::Loading);
        QCOMPARE(page->loadingLabelText(), QString("Loading passes for ISS, Please Hang On..."));
        QVERIFY(!page->searchButton()->isEnabled());
        page->hide(); // another tab is shown
        // The reply is still applied while the page is hidden, so Results show as soon as the page
        // returns.
        QTRY_VERIFY(!page->search()->isLoading());
        page->show();
        QCOMPARE(page->currentView(), View::Results);
        QVERIFY(page->searchButton()->isEnabled());
        QCOMPARE(page->resultsView()->summaryTitle(), QString("<<<  ISS Pass Summary  >>>"));

        // The summary keeps the satellite searched, whatever the selector shows now.
        choose("AO-91");
        QCOMPARE(page->resultsView()->summaryTitle(), QString("<<<  ISS Pass Summary  >>>"));
    }

    // With notifications disabled, the bell only shows a snack and the scheduler gets no request
    // at all.
    void alertToggle() {
        searchIss({passAt(kNowSecs + 7200), passAt(kNowSecs + 180)});
        NotificationSettingsManager& settings = NotificationSettingsManager::_instance();
        card(0)->bellButton()->click();
        QCOMPARE(f->snackText(), QString("Please enable notifications in Settings first"));
        QVERIFY(f->scheduler.requests.isEmpty());

        settings.setNotificationEnabled(true);
        card(0)->bellButton()->click();
        // Scheduling completes asynchronously, hence the wait for the snack.
        QTRY_COMPARE(f->snackText(), QString("Notification set for ISS (5 min before)"));
        QVERIFY(card(0)->isScheduled());
        QVERIFY(card(0)->bellButton()->isChecked());
        card(0)->bellButton()->click();
        QCOMPARE(f->snackText(), QString("Notification cancelled for ISS"));
        QVERIFY(!card(0)->isScheduled());
        QVERIFY(f->scheduler.alerts.isEmpty());

        // AOS in 3 minutes with 5 minutes before.
        card(1)->bellButton()->click();
        QTRY_COMPARE(f->snackText(),
                     QString("Failed to schedule notification (pass may be too soon)"));
        QVERIFY(!card(1)->isScheduled());
        QVERIFY(!card(1)->bellButton()->isChecked());

        // A cancel that fails leaves the alert set.
        card(0)->bellButton()->click();
        QTRY_VERIFY(card(0)->isScheduled());
        // With cancelling made to fail, the card and the scheduler both keep the alert.
        f->scheduler.cancelSucceeds = false;
        card(0)->bellButton()->click();
        QCOMPARE(f->snackText(), QString("Failed to schedule notification. Please try again"));
        QVERIFY(card(0)->isScheduled());
        QCOMPARE(f->scheduler.alerts.size(), 1);

        // Cancelled elsewhere: grey once the tab shows again.
        f->scheduler.cancelSucceeds = true;
        // Clearing the stored list of scheduled alerts and showing the page again makes the card
        // re-read it and drop its bell state.
        f->memory.setStringList(PrefKeys::scheduledNotifications, {});
        page->hide();
        page->show();
        QTRY_VERIFY(!card(0)->isScheduled());
    }

    // Two alerts are set, then the clock moves 1500 s ahead, which is 300 s past the first pass's
    // start at +1200 s.
    void cancelAfterTheFirstPassBegan() {
        NotificationSettingsManager::_instance().setNotificationEnabled(true);
        searchIss({passAt(kNowSecs + 1200), passAt(kNowSecs + 7200)});
        card(0)->bellButton()->click();
        QTRY_VERIFY(card(0)->isScheduled());
        card(1)->bellButton()->click();
        QTRY_VERIFY(card(1)->isScheduled());
        QCOMPARE(f->scheduler.alerts.size(), 2);

        Clock::setFixed(kNow.addSecs(1500)); // the first pass has begun
        const int cancels = f->scheduler.cancelled.size();
        card(0)->bellButton()->click();
        QCOMPARE(f->snackText(), QString("Notification cancelled for ISS"));
        QVERIFY(!card(0)->isScheduled());
        // Cancelling a pass that has begun only clears the card: no cancel call reaches the
        // scheduler, and the alert count stays at 2.
        QCOMPARE(f->scheduler.cancelled.size(), cancels);
        QVERIFY(card(1)->isScheduled());
        QCOMPARE(f->scheduler.alerts.size(), 2);
    }

    // Runs detailsDialog twice, once closing it with Escape and once with a click outside its
    // card.
    void detailsDialog_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Esc") << true;
        QTest::newRow("click outside") << false;
    }
    void detailsDialog() {
        QFETCH(bool, byEscape);
        searchIss({passAt(kNowSecs + 7200, 62.4)});
        QCOMPARE(page->resultsView()->summaryTexts(),
                 QStringList({"Total Passes: 1", "Best Elevation: 62.4°"}));
        card(0)->infoButton()->click();
        // A QPointer turns null when the dialog is deleted, so the later wait checks deletion, not
        // just hiding.
        QPointer<PassDetailsDialog> dialog = page->findChild<PassDetailsDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->title(), QString("Pass #1 - ISS"));
        // The open dialog adds a second navigator route, which is popped again when it closes.
        QCOMPARE(f->navigator->routes().size(), 2);
        QCOMPARE(dialog->rows().value(3).value, QString("15:00:30 | 120.0° SE"));
        QCOMPARE(dialog->rows().value(5).label, QString("Mode"));
        // A click on the card itself keeps it open.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->card()->geometry().center());
        QVERIFY(dialog && dialog->isVisible());
        if (byEscape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(!dialog);
        QCOMPARE(f->navigator->routes().size(), 1);
    }

    // A satellite with no preset gets a base-height card with no preset line, and its dialog ends
    // with a Frequency row reading "No data available".
    void satelliteWithoutPreset() {
        f->serve("Tiangong (CSS)", {passAt(kNowSecs + 7200)});
        choose("Tiangong (CSS)");
        page->gridField()->setText("JO62");
        page->searchButton()->click();
        QTRY_COMPARE(page->currentView(), View::Results);
        QVERIFY(!card(0)->showsPresetLine());
        QCOMPARE(card(0)->height(), PassCard::kBaseHeight);
        const auto rows = PassDetailsDialog::rowsFor(card(0)->record(), "Tiangong (CSS)");
        QCOMPARE(rows.last().label, QString("Frequency"));
        QCOMPARE(rows.last().value, QString("No data available"));
    }

    // Thirty passes 10 minutes apart give a list long enough to scroll. The grid is edited after
    // the search to check that unsubmitted input survives rebuilds.
    void survivesSchemeAndLanguageChanges() {
        QList<Pass> many;
        for (int i = 0; i < 30; ++i)
            many << passAt(kNowSecs + 1200 + i * 600);
        searchIss(many);
        page->gridField()->setText("JO62xx");
        QScrollBar* bar = page->resultsView()->list()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);
        const QColor lightCard = ThemeColors::cardBackgroundColor();

        isDarkMode = true;
        RebuildNotifier::instance()->forceRebuildWindow();
        QCOMPARE(page->gridField()->text(), QString("JO62xx"));
        QCOMPARE(page->currentView(), View::Results);
        QCOMPARE(bar->value(), scrolled);
        // At half scroll, card 0 lies far above the viewport, so the rebuild does not recreate it.
        QCOMPARE(page->resultsView()->card(0), nullptr); // far above: not rebuilt
        QVERIFY(ThemeColors::cardBackgroundColor() != lightCard);

        isEnglish = false;
        RebuildNotifier::instance()->rebuildPages();
        QCOMPARE(page->gridField()->text(), QString("JO62xx"));
        QCOMPARE(page->search()->passes().size(), 30);
        QCOMPARE(bar->value(), scrolled);
    }

    // Two hundred passes a minute apart. Fewer than 30 cards are built, yet the content height
    // already covers all 200.
    void cardsAreBuiltLazily() {
        QList<Pass> many;
        for (int i = 0; i < 200; ++i)
            many << passAt(kNowSecs + 1200 + i * 60);
        searchIss(many);
        PassResultsView* results = page->resultsView();
        QVERIFY(results->builtCardCount() < 30);
        // Every ISS card has its preset line: the range is known before any card is built.
        QCOMPARE(results->contentHeight(), 200 * (PassCard::kBaseHeight + PassCard::kPresetHeight +
                                                  PassResultsView::kCardSpacing));
        PassCard* last = results->showCard(199);
        QVERIFY(last);
        QCOMPARE(last->chipTexts().value(0), QString("ISS"));
        QVERIFY(results->builtCardCount() < 40);
        // After showing the last card, card 0 is not built.
        QCOMPARE(results->card(0), nullptr);

        // The tick moves the time-until chips of the built cards.
        PassCard* first = results->showCard(0);
        // The first pass is at +1200 s, which reads 20m. Moving the clock 600 s does nothing until
        // the tick, after which it reads 10m.
        QCOMPARE(first->timeUntilChip()->text(), QString("20m"));
        Clock::setFixed(kNow.addSecs(600));
        emit page->search()->countdownTick();
        QCOMPARE(first->timeUntilChip()->text(), QString("10m"));
    }

    // The reply is delayed by 200 ms so that the page can be destroyed while the request is
    // pending.
    void pageGoneDuringASearch() {
        f->serve("ISS", {passAt(kNowSecs + 7200)}, 200);
        choose("ISS");
        page->gridField()->setText("JO62");
        page->searchButton()->click();
        QVERIFY(page->search()->isLoading());
        QPointer<N2YOService> service = page->n2yoService();
        f->page.reset();
        page = nullptr;
        // The service went away with the page.
        QVERIFY(!service);
        // Whatever was on its way when the page went ends without touching it.
        QTest::qWait(400);
        QVERIFY(f->server.requestCount() <= 1);
    }
};

SKELVOR_TEST_MAIN(TestOneSatPage)
#include "tst_one_sat_page.moc"
