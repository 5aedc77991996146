/*
 * Drives NotificationListPage over NotificationService with a fake alert scheduler. Covered are
 * card order and contents, conflict levels, countdowns, the cancel confirmation, the four export
 * kinds through FakeShareService and ExportRunner, and the compass dialog. Env builds everything
 * for each test: it fixes the clock at kNow, wipes the temp folder, captures every ExportRunner
 * delay into delays so nothing runs until runDelay fires it, and mounts a Navigator on a
 * QStackedWidget host. Alerts are written as JSON text into the temporary store before open()
 * pushes the page and waits for its load. The Berlin zone is set once per test case.
 */
#include "passes/notification_list_page.h"

#include "app/alerts/notification_service.h"
#include "app/export/export_runner.h"
#include "app/settings/preference_keys.h"
#include "app/widgets/api_hit_counter_bar.h"
#include "passes/alert_list_exports.h"
#include "passes/azimuth_compass.h"
#include "passes/compass_dialog.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/snack_bar.h"

#include "support/fake_alert_scheduler.h"
#include "support/fake_share_service.h"
#include "support/local_zone.h"
#include "support/temp_store.h"
#include "support/test_main.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <memory>

using Outcome = ShareService::Outcome;

namespace {

// 09:00 in Berlin.
const QDateTime kNow(QDate(2025, 3, 5), QTime(9, 0), Qt::LocalTime);

// AOS falls on kNow's date, and the notification time is minutesBefore earlier. For example, 10:00
// with 5 gives 09:55. Elevation and azimuths are the same for every alert.
ScheduledNotification alert(const QString& id, const QTime& aos, const QString& duration,
                            int minutesBefore, const QString& name = "ISS") {
    ScheduledNotification a;
    a.id = id;
    a.satelliteName = name;
    a.aosTime = QDateTime(kNow.date(), aos, Qt::LocalTime);
    a.notificationTime = a.aosTime.addSecs(-60 * minutesBefore);
    a.maxElevation = 49.96;
    a.aosAzimuth = 120;
    a.losAzimuth = 240;
    a.duration = duration;
    a.minutesBefore = minutesBefore;
    return a;
}

// A window with the navigator, the alert service over a fake scheduler and a temporary store,
// the scripted share facility, and the runs' waits held for the test to release.
struct Env {
    // Every ExportRunner wait is captured rather than run, so deletions and the image settle step
    // happen only through runDelay.
    Env() {
        Clock::setFixed(kNow);
        QDir(AppPaths::tempFolder()).removeRecursively();
        ExportRunner::setScheduler([this](int ms, std::function<void()> then) {
            delays << Delay{ms, std::move(then)};
        });
        host.resize(800, 700);
        host.show();
    }
    // Clears the hook and the fixed clock, so neither outlives the test.
    ~Env() {
        ExportRunner::setScheduler({});
        Clock::reset();
    }

    // Replaces the whole stored list. Tests also call it mid-run to remove an alert behind the
    // page's back.
    void storeAlerts(const QList<ScheduledNotification>& alerts) {
        QStringList entries;
        for (const auto& a : alerts)
            entries << a.toJsonText();
        store.prefs()->setStringList(PrefKeys::scheduledNotifications, entries);
    }

    // Returns nullptr when loading has not finished within 5 s, so QVERIFY(page) fails instead of
    // the test using a half-loaded page.
    NotificationListPage* open() {
        page = new NotificationListPage(&service);
        nav.push(page);
        if (!QTest::qWaitFor([&] { return !page->isLoading(); }, 5000))
            return nullptr;
        return page;
    }
    // Also fails after 5 s once the page has been deleted, because the QPointer reads null.
    bool reloaded() {
        return QTest::qWaitFor([&] { return page && !page->isLoading(); }, 5000);
    }

    QString message() const {
        // SnackBar::current takes a non-const widget, hence the const_cast.
        SnackBar* bar = SnackBar::current(const_cast<QStackedWidget*>(&host));
        return bar ? bar->text() : QString();
    }
    QDialog* confirmation() const { return page ? page->confirmDialog() : nullptr; }
    // A failing QVERIFY here returns only from this helper; the calling test goes on.
    void answer(const char* buttonName) {
        QDialog* dialog = confirmation();
        QVERIFY(dialog);
        auto* button = dialog->findChild<QPushButton*>(buttonName);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    bool waitShares(int count) {
        return QTest::qWaitFor([&] { return share.calls.size() >= count; }, 5000);
    }
    bool waitMessage(const QString& text) {
        return QTest::qWaitFor([&] { return message() == text; }, 5000);
    }
    // Runs the first held wait of `ms` milliseconds.
    bool runDelay(int ms) {
        for (int i = 0; i < delays.size(); ++i)
            if (delays.at(i).ms == ms) {
                auto then = delays.takeAt(i).then;
                then();
                return true;
            }
        return false;
    }
    QString temp(const QString& name) const { return AppPaths::tempFolder() + "/" + name; }

    struct Delay {
        int ms;
        std::function<void()> then;
    };

    TempStore store;
    FakeAlertScheduler scheduler;
    // Constructed after scheduler, which is declared above it, so the pointer it receives is
    // valid.
    NotificationService service{&scheduler};
    FakeShareService share;
    QStackedWidget host;
    QWidget* root = new QWidget;
    // The navigator starts on root inside host; pages and dialogs are pushed above it.
    Navigator nav{&host, root};
    QPointer<NotificationListPage> page;
    QList<Delay> delays;
};

// Both names carry kNow's 09:00 local time in yyyyMMdd_HHmmss form.
const QString kCsvName = "notifications_20250305_090000.csv";
const QString kImageName = "Scheduled_Notifications_20250305_090000.png";

} // namespace

class tst_NotificationListPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_zone = std::make_unique<LocalZone>("Europe/Berlin"); }
    void cleanupTestCase() { m_zone.reset(); }

    void cardsShowConflictsCountsAndPresets();
    void emptyListHidesTheMenuAndKeepsTheUsageBar();
    void countdownsTickAndAStartedCardStays();
    void cancelling_data();
    void cancelling();
    void pageGoneWhileAskingAnswersNothing();
    void csvExportSharesTheListFile();
    void emailDismissedDeletesBothFilesFirst();
    void unavailableSharing_data();
    void unavailableSharing();
    void twoJsonExportsLeaveOneFileOfTheSecond();
    void pageGoneDuringEmailShareIsSilent();
    void imageExportShowsTheScrimUntilWritten();
    void emptyExportsSayNothingToExport();
    void compassOpensTheSkyPlotAtTheDefaultGrid_data();
    void compassOpensTheSkyPlotAtTheDefaultGrid();

private:
    std::unique_ptr<LocalZone> m_zone;
};

void tst_NotificationListPage::cardsShowConflictsCountsAndPresets() {
    Env env;
    // Stored out of order. The cards come out sorted by AOS: 1 (10:00), 2 (10:05), 3 (10:12), 4
    // (10:30). The alert at 08:00 is already past at 09:00.
    env.storeAlerts({alert("4", QTime(10, 30), "9m 5s", 5), alert("1", QTime(10, 0), "10m 0s", 0),
                     alert("2", QTime(10, 5), "3m 0s", 0, "NOPRESET-1"),
                     alert("3", QTime(10, 12), "9m 5s", 5),
                     alert("0", QTime(8, 0), "9m 5s", 5)}); // past: dropped by the service
    NotificationListPage* page = env.open();
    QVERIFY(page);
    // Body index 2 is the list and 1 is the empty state.
    QCOMPARE(page->bodyIndex(), 2);
    QCOMPARE(page->topBar()->title(), "Scheduled Notifications (4)");
    QCOMPARE(page->infoStrip()->text(), "4 active notifications");
    QVERIFY(page->exportButton()->isVisibleTo(page));
    QCOMPARE(page->usageBar()->width(), 60);

    const auto cards = page->cards();
    QCOMPARE(cards.size(), 4);
    QStringList ids, levels;
    for (const NotificationCard* card : cards) {
        ids << card->alert().id;
        levels << card->conflictLevel();
    }
    QCOMPARE(ids, (QStringList{"1", "2", "3", "4"}));
    // The expected conflict levels for this set of close AOS times.
    QCOMPARE(levels, (QStringList{"green", "red", "yellow", "green"}));

    const NotificationCard* first = cards.first();
    QCOMPARE(first->dateChip()->text(), "05-03-2025");
    // 10:00 minus the fixed 09:00 gives "1h 0m".
    QCOMPARE(first->countdownChip()->text(), "1h 0m");
    QCOMPARE(first->aosLines(), (QStringList{"10:00:00", "120.0° SE", "TX: 145.990"}));
    // LOS is AOS plus the duration: 10:00 + 10m 0s = 10:10:00.
    QCOMPARE(first->losLines(), (QStringList{"10:10:00", "240.0° SW", "RX: 437.800"}));
    QCOMPARE(first->durationLines(), (QStringList{"10m 0s", "Mode: FM", "Tone: 67.0"}));
    QCOMPARE(first->compass()->compassSize(), 30);
    // A satellite without presets has no TX, RX, Mode or Tone lines.
    QCOMPARE(cards.at(1)->aosLines(), (QStringList{"10:05:00", "120.0° SE"}));
    QCOMPARE(cards.at(1)->durationLines(), QStringList{"3m 0s"});

    QStringList entries;
    // Each action carries the value that onExportSelected takes.
    for (QAction* action : page->exportMenu()->actions())
        entries << action->text() + "=" + action->data().toString();
    QCOMPARE(entries, (QStringList{"Share as Image=image", "Share as CSV=csv", "Share as JSON=json",
                                   "Send via Email=email"}));
}

// With no alerts, the export menu hides but the usage bar stays, and the back button returns to
// the navigator's root.
void tst_NotificationListPage::emptyListHidesTheMenuAndKeepsTheUsageBar() {
    Env env;
    NotificationListPage* page = env.open();
    QVERIFY(page);
    QCOMPARE(page->bodyIndex(), 1);
    QCOMPARE(page->topBar()->title(), "Scheduled Notifications (0)");
    QVERIFY(!page->exportButton()->isVisibleTo(page));
    QVERIFY(page->usageBar()->isVisibleTo(page));
    QVERIFY(page->findChild<QLabel*>() != nullptr);
    bool found = false;
    for (const QLabel* l : page->findChildren<QLabel*>())
        found = found || (l->text() == "No Scheduled Notifications" && l->isVisibleTo(page));
    QVERIFY(found);
    // The back button goes back to the page below.
    QTest::mouseClick(page->topBar()->backButton(), Qt::LeftButton);
    QCOMPARE(env.nav.currentRoute(), env.root);
}

// AOS at 09:00:30 is 30 s away and shows "<1m". After 31 s the AOS has passed, so the chip reads
// "Started" on the same card object, and the alert stays listed until the next load.
void tst_NotificationListPage::countdownsTickAndAStartedCardStays() {
    Env env;
    env.storeAlerts({alert("1", QTime(9, 0, 30), "9m 5s", 0)});
    NotificationListPage* page = env.open();
    QVERIFY(page);
    QTimer* timer = page->countdownTimer();
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    NotificationCard* card = page->cards().first();
    QCOMPARE(card->countdownChip()->text(), "<1m");

    Clock::advance(31 * 1000);
    page->refreshCountdowns();
    QCOMPARE(page->cards().first(), card); // the same card, only its chip redrawn
    QCOMPARE(card->countdownChip()->text(), "Started");
    QCOMPARE(page->notifications().size(), 1);

    // The next load drops it.
    page->_loadNotifications();
    QVERIFY(env.reloaded());
    QCOMPARE(page->bodyIndex(), 1);
}

// Esc, a click outside and Cancel never reach the scheduler. Delete cancels id 77. A failing
// scheduler leaves both cards and reports the failure. An alert already removed from the store
// before Delete is still reported as cancelled.
void tst_NotificationListPage::cancelling_data() {
    QTest::addColumn<QString>("answer"); // button, or "esc" / "outside"
    QTest::addColumn<bool>("cancelSucceeds");
    QTest::addColumn<bool>("goneBefore");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("cardsLeft");
    QTest::addColumn<int>("cancelCalls");
    QTest::newRow("Esc") << "esc" << true << false << "" << 2 << 0;
    QTest::newRow("click outside") << "outside" << true << false << "" << 2 << 0;
    QTest::newRow("Cancel") << "cancelButton" << true << false << "" << 2 << 0;
    QTest::newRow("Delete") << "deleteButton" << true << false << "Notification cancelled for ISS"
                            << 1 << 1;
    QTest::newRow("scheduler fails") << "deleteButton" << false << false
                                     << "Could not cancel the notification for ISS" << 2 << 1;
    QTest::newRow("already gone") << "deleteButton" << true << true
                                  << "Notification cancelled for ISS" << 1 << 1;
}

void tst_NotificationListPage::cancelling() {
    QFETCH(QString, answer);
    QFETCH(bool, cancelSucceeds);
    QFETCH(bool, goneBefore);
    QFETCH(QString, message);
    QFETCH(int, cardsLeft);
    QFETCH(int, cancelCalls);
    Env env;
    const auto iss = alert("77", QTime(10, 0), "9m 5s", 5);
    const auto other = alert("88", QTime(12, 0), "9m 5s", 5, "AO-91");
    env.storeAlerts({iss, other});
    env.scheduler.cancelSucceeds = cancelSucceeds;
    NotificationListPage* page = env.open();
    QVERIFY(page);
    QTest::mouseClick(page->cards().first()->deleteButton(), Qt::LeftButton);
    QPointer<QDialog> dialog = env.confirmation();
    QVERIFY(dialog);
    // The confirmation is pushed as a navigator route, not shown as a free window.
    QCOMPARE(env.nav.currentRoute(), dialog.data());
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), "Cancel Notification");
    QCOMPARE(dialog->findChild<QLabel*>("message")->text(),
             "Are you sure you want to cancel the notification for ISS?");
    // Removes the ISS alert from the store while the dialog is open.
    if (goneBefore)
        env.storeAlerts({other});

    if (answer == "esc") {
        // The keyboard starts on the harmless answer; Esc where the focus is closes it.
        QTRY_VERIFY(QApplication::focusWidget() &&
                    QApplication::focusWidget()->objectName() == "cancelButton");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else if (answer == "outside") {
        // Through the window system, as a real click outside the dialog arrives.
        QTest::mouseClick(env.host.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    } else {
        env.answer(answer.toLatin1().constData());
    }
    // Every answer closes and deletes the dialog, then the page reloads from the store.
    QTRY_VERIFY(!dialog);
    QVERIFY(env.reloaded());
    QCOMPARE(env.scheduler.cancelled.size(), cancelCalls);
    if (cancelCalls)
        QCOMPARE(env.scheduler.cancelled.first(), 77);
    QCOMPARE(env.message(), message);
    QCOMPARE(page->cards().size(), cardsLeft);
    QCOMPARE(page->topBar()->title(), QString("Scheduled Notifications (%1)").arg(cardsLeft));
}

// Deleting the page while the confirmation is open must close it unanswered. The scheduler gets no
// call, no message appears, and the stored list still holds its one entry.
void tst_NotificationListPage::pageGoneWhileAskingAnswersNothing() {
    Env env;
    env.storeAlerts({alert("77", QTime(10, 0), "9m 5s", 5)});
    NotificationListPage* page = env.open();
    QVERIFY(page);
    QTest::mouseClick(page->cards().first()->deleteButton(), Qt::LeftButton);
    QPointer<QDialog> dialog = env.confirmation();
    QVERIFY(dialog);
    delete page;
    // The question goes with the page, unanswered.
    QTRY_VERIFY(!dialog || !dialog->isVisible());
    QTest::qWait(10);
    QVERIFY(env.scheduler.cancelled.isEmpty());
    QCOMPARE(env.message(), QString());
    QCOMPARE(env.store.prefs()->getStringList(PrefKeys::scheduledNotifications)->size(), 1);
}

void tst_NotificationListPage::csvExportSharesTheListFile() {
    Env env;
    env.storeAlerts({alert("1", QTime(10, 0), "9m 5s", 5)});
    NotificationListPage* page = env.open();
    QVERIFY(page);
    // The share settles right away, with the outcome left at its default, and reports success.
    page->onExportSelected("csv");
    QVERIFY(env.waitMessage("CSV shared successfully"));
    const auto& call = env.share.calls.first();
    QCOMPARE(call.request.files, QStringList{env.temp(kCsvName)});
    QCOMPARE(call.request.subject, "Scheduled Notifications CSV - 1 Passes");
    QCOMPARE(call.request.text, "Scheduled Satellite Pass Notifications\n\nTotal Notifications: "
                                "1\nExport Date: 2025-03-05 09:00:00");
    QCOMPARE(call.contents.first(),
             AlertListExports::_generateCsvContent(page->notifications()).toUtf8());
    // List exports pass an anchor to the share request, unlike the compass dialog.
    QVERIFY(call.request.anchor.has_value());
    // Deleted 15 s after the share.
    QVERIFY(QFile::exists(env.temp(kCsvName)));
    // The CSV file outlives the share until the held deletion wait is run.
    QVERIFY(env.runDelay(ExportRunner::kDeletionDelayMs));
    QVERIFY(!QFile::exists(env.temp(kCsvName)));
}

// A dismissed email share removes both the CSV and the JSON file without any held deletion being
// run.
void tst_NotificationListPage::emailDismissedDeletesBothFilesFirst() {
    Env env;
    env.storeAlerts({alert("1", QTime(10, 0), "9m 5s", 5)});
    env.share.outcome = Outcome::Dismissed;
    NotificationListPage* page = env.open();
    QVERIFY(page);
    page->onExportSelected("email");
    QVERIFY(env.waitShares(1));
    const auto& call = env.share.calls.first();
    QCOMPARE(call.request.files, (QStringList{env.temp(kCsvName), env.temp("notifications.json")}));
    QCOMPARE(call.request.subject, "Scheduled Notifications - 1 Passes");
    QVERIFY(call.request.text.endsWith("\n\nAttached files:\n- CSV format for spreadsheet "
                                       "applications\n- JSON format for data processing"));
    QCOMPARE(call.contents.at(1),
             AlertListExports::_generateJsonContent(page->notifications()).toUtf8());
    QVERIFY(env.waitMessage("Share cancelled"));
    QVERIFY(!QFile::exists(env.temp(kCsvName)));
    QVERIFY(!QFile::exists(env.temp("notifications.json")));
}

// When sharing is unavailable, the files stay in place and no deletion is scheduled. Only the
// image path shows a message, and that message ends with the saved file's path.
void tst_NotificationListPage::unavailableSharing_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("message");
    QTest::newRow("csv") << "csv" << QStringList{kCsvName} << "";
    QTest::newRow("json") << "json" << QStringList{"notifications.json"} << "";
    QTest::newRow("email") << "email" << QStringList{kCsvName, "notifications.json"} << "";
    QTest::newRow("image") << "image" << QStringList{kImageName}
                           << "Sharing unavailable. Image saved to: ";
}

void tst_NotificationListPage::unavailableSharing() {
    QFETCH(QString, value);
    QFETCH(QStringList, files);
    QFETCH(QString, message);
    Env env;
    env.storeAlerts({alert("1", QTime(10, 0), "9m 5s", 5)});
    env.share.outcome = Outcome::Unavailable;
    NotificationListPage* page = env.open();
    QVERIFY(page);
    page->onExportSelected(value);
    // An image export first waits for the settle delay, which must be released before any share
    // starts.
    if (value == "image")
        QVERIFY(env.runDelay(AlertListExports::kImageSettleDelayMs));
    QVERIFY(env.waitShares(1));
    QTest::qWait(20);
    if (!message.isEmpty())
        message += env.temp(files.first());
    QCOMPARE(env.message(), message);
    for (const QString& name : files)
        QVERIFY2(QFile::exists(env.temp(name)), qPrintable(name));
    QVERIFY(env.delays.isEmpty()); // nothing will delete them
    if (value == "image") {
        QImageReader png(env.temp(files.first()));
        QCOMPARE(png.format(), QByteArray("png"));
        // The PNG is expected to be 1800 px wide, independent of the 800 px host.
        QCOMPARE(png.size().width(), 1800);
        QVERIFY(!page->isExporting());
    }
}

// Both runs write "notifications.json". The second overwrites the first, and the first run's
// deletion must leave the second run's file in place.
void tst_NotificationListPage::twoJsonExportsLeaveOneFileOfTheSecond() {
    Env env;
    env.storeAlerts(
        {alert("1", QTime(10, 0), "9m 5s", 5), alert("2", QTime(11, 0), "9m 5s", 5, "AO-91")});
    env.share.hold = true;
    NotificationListPage* page = env.open();
    QVERIFY(page);
    page->onExportSelected("json");
    QVERIFY(env.waitShares(1));
    env.storeAlerts({alert("2", QTime(11, 0), "9m 5s", 5, "AO-91")});
    page->_loadNotifications();
    QVERIFY(env.reloaded());
    page->onExportSelected("json");
    QVERIFY(env.waitShares(2));
    const QByteArray second =
        AlertListExports::_generateJsonContent(page->notifications()).toUtf8();
    QCOMPARE(env.share.calls.at(1).contents.first(), second);
    // Both shares are pending, so each answer settles one of them.
    env.share.answer();
    env.share.answer();
    QVERIFY(env.waitMessage("JSON shared successfully"));
    // The first run's deletion leaves the second run's file alone.
    QVERIFY(env.runDelay(ExportRunner::kDeletionDelayMs));
    QFile file(env.temp("notifications.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), second);
    QCOMPARE(QDir(AppPaths::tempFolder()).entryList(QDir::Files),
             QStringList{"notifications.json"});
}

// The page is popped while its email share is pending. Later answers, including one with an error,
// show nothing.
void tst_NotificationListPage::pageGoneDuringEmailShareIsSilent() {
    Env env;
    env.storeAlerts({alert("1", QTime(10, 0), "9m 5s", 5)});
    env.share.hold = true;
    NotificationListPage* page = env.open();
    QVERIFY(page);
    page->onExportSelected("email");
    QVERIFY(env.waitShares(1));
    QVERIFY(env.nav.pop());
    QTRY_VERIFY(!env.page);
    env.share.answer(Outcome::Dismissed, QString());
    env.share.answer(Outcome::Succeeded, "the mail program crashed");
    QTest::qWait(20);
    QCOMPARE(env.message(), QString());
}

void tst_NotificationListPage::imageExportShowsTheScrimUntilWritten() {
    Env env;
    env.storeAlerts({alert("1", QTime(10, 0), "9m 5s", 5)});
    env.share.hold = true;
    NotificationListPage* page = env.open();
    QVERIFY(page);
    page->onExportSelected("image");
    // While the image export runs, a scrim shows the alert count and the export button is
    // disabled.
    QVERIFY(page->isExporting());
    QVERIFY(page->exportScrim()->isVisible());
    QCOMPARE(page->exportingLabel()->text(), "Exporting 1 notifications...");
    QVERIFY(!page->exportButton()->isEnabled());
    // A second image export while one runs starts nothing.
    page->onExportSelected("image");
    // The ignored second request adds no second settle delay.
    QCOMPARE(env.delays.size(), 1);
    QVERIFY(env.runDelay(AlertListExports::kImageSettleDelayMs));
    QVERIFY(env.waitShares(1));
    // Written and checked: the scrim goes while the share dialog is still open.
    QVERIFY(!page->isExporting());
    QVERIFY(!page->exportScrim()->isVisible());
    QVERIFY(page->exportButton()->isEnabled());
    const auto& call = env.share.calls.first();
    QCOMPARE(call.request.files, QStringList{env.temp(kImageName)});
    QCOMPARE(call.request.subject, "Scheduled Notifications - 1 Passes");
    QVERIFY(call.contents.first().startsWith("\x89PNG"));
    env.share.answer(Outcome::Dismissed, QString());
    // Image exports report a dismissal as "Export cancelled" and remove their PNG.
    QVERIFY(env.waitMessage("Export cancelled"));
    QVERIFY(!QFile::exists(env.temp(kImageName)));
}

// Every export kind on an empty list only shows "No notifications to export" with the default
// duration. Each snack is deleted so the next wait cannot match a leftover one.
void tst_NotificationListPage::emptyExportsSayNothingToExport() {
    Env env;
    NotificationListPage* page = env.open();
    QVERIFY(page);
    for (const char* value : {"csv", "json", "email", "image"}) {
        page->onExportSelected(value);
        QVERIFY(env.waitMessage("No notifications to export"));
        SnackBar* bar = SnackBar::current(page);
        QCOMPARE(bar->options().durationMs, SnackBarOptions::kDefaultDurationMs);
        bar->deleteLater();
        QTRY_VERIFY(!SnackBar::current(page));
    }
    QVERIFY(!page->isExporting());
    QVERIFY(env.share.calls.isEmpty());
    QVERIFY(QDir(AppPaths::tempFolder()).entryList(QDir::Files).isEmpty());
}

void tst_NotificationListPage::compassOpensTheSkyPlotAtTheDefaultGrid_data() {
    // A stored text grid is used as it is, with no case change. An absent entry or an integer
    // entry gives an empty location.
    QTest::addColumn<QString>("stored"); // "absent", "text" or "wrong type"
    QTest::addColumn<QString>("location");
    QTest::newRow("stored") << "text"
                            << "JO62QM";
    QTest::newRow("absent") << "absent"
                            << "";
    QTest::newRow("unreadable") << "wrong type"
                                << "";
}

void tst_NotificationListPage::compassOpensTheSkyPlotAtTheDefaultGrid() {
    QFETCH(QString, stored);
    QFETCH(QString, location);
    Env env;
    env.storeAlerts({alert("1", QTime(10, 0), "9m 5s", 5)});
    if (stored == "text")
        env.store.prefs()->setString(PrefKeys::defaultGridLocation, "JO62QM");
    else if (stored == "wrong type")
        env.store.prefs()->setInt(PrefKeys::defaultGridLocation, 7);
    NotificationListPage* page = env.open();
    QVERIFY(page);
    // The dialog's values come from the alert, so there are no samples and the elevation is 49.96.
    QTest::mouseClick(page->cards().first()->compassButton(), Qt::LeftButton);
    auto* dialog = qobject_cast<CompassDialog*>(env.nav.currentRoute());
    QVERIFY(dialog);
    const CompassDialog::Values& v = dialog->values();
    QCOMPARE(v.location, location);
    QCOMPARE(v.satelliteName, "ISS");
    QCOMPARE(v.aosAzimuth, std::optional<double>(120));
    QCOMPARE(v.losAzimuth, std::optional<double>(240));
    QCOMPARE(v.maxElevation, std::optional<double>(49.96));
    QCOMPARE(v.aosTime, std::optional<QDateTime>(page->notifications().first().aosTime));
    QVERIFY(!v.azElTime);
    dialog->reject();
}

SKELVOR_TEST_MAIN(tst_NotificationListPage)
#include "tst_notification_list_page.moc"
