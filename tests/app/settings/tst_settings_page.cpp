/*
 * Drives SettingsPage through loading, validation, saving, resetting, failure handling, dialogs,
 * accessibility and drawing, checking both the widgets and what reaches the stores. Env installs
 * one TempStore together with a recording credential store and alert scheduler that log into the
 * preferences' own writtenKeys list, so a single QStringList shows the order of preference writes,
 * credential writes and the alert cancel. Env also records the four settings notifiers in the
 * order they fire. A test builds the page, waits with waitLoaded until isLoading() clears, acts
 * with QTest clicks or keys, waits again, and compares the log with tableOrder() and
 * kNotifierOrder. The init and cleanup slots reset the global theme flags and the credential
 * timeout so no test inherits another's values.
 */
#include "support/map_test_environment.h"
#include "support/fake_alert_scheduler.h"
#include "support/temp_store.h"
#include "support/test_main.h"

#include "app/catalogue/satellite_defaults.h"
#include "app/settings/grid_hunters_notifier.h"
#include "app/settings/location_settings_notifier.h"
#include "app/settings/satellite_settings_notifier.h"
#include "app/settings/settings_manager.h"
#include "app/settings/settings_page.h"
#include "app/shell/master_page.h"
#include "app/shell/my_app.h"
#include "app/shell/placeholder_page.h"
#include "app/theme/global_flags.h"
#include "app/theme/theme_notifier.h"
#include "passes/notification_list_page.h"
#include "platform/navigator.h"
#include "platform/rebuild_notifier.h"
#include "platform/snack_bar.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>

namespace {

// Credential writes go into the same log as the preferences writes, so the place of the key in
// the sequence of a save or a reset shows.
class RecordingCredentialStore : public MemoryCredentialStore {
public:
    // The log is not owned: Env hands over its own store's writtenKeys, and that store is declared
    // earlier in Env, so the list outlives this object.
    explicit RecordingCredentialStore(QStringList* log) : m_log(log) {}
    // The entry is logged before delegating, so an attempted write shows in the sequence even when
    // the base store then fails it or never answers; failingSave relies on this when it expects
    // the credential entry in the log of a failed save.
    void writeText(const QString& name, const QString& value, QObject* context,
                   WriteCallback done) override {
        *m_log << "credential:" + name;
        MemoryCredentialStore::writeText(name, value, context, std::move(done));
    }

private:
    // Non-owning pointer to the shared log; never null when built by Env.
    QStringList* m_log;
};

// Logs its cancel-all in the same sequence, to show that it comes before the store is emptied.
class RecordingScheduler : public FakeAlertScheduler {
public:
    // Shares the same non-owning log as the credential recorder, so "<cancelAll>" takes its place
    // among the preference writes.
    explicit RecordingScheduler(QStringList* log) : m_log(log) {}
    // Logs first and then returns the base result unchanged, so setting cancelSucceeds to false
    // still reaches the page as a failed cancel while the attempt stays visible in the log.
    bool cancelAll() override {
        *m_log << "<cancelAll>";
        return FakeAlertScheduler::cancelAll();
    }

private:
    QStringList* m_log;
};

// Member order matters: store comes first because map, credentials and scheduler are all built
// from it, and members are destroyed in reverse order, so the recorders go before the store whose
// log they point into.
struct Env {
    TempStore store;
    MapTestEnvironment map{store};
    RecordingCredentialStore credentials{&store.prefs()->writtenKeys};
    RecordingScheduler scheduler{&store.prefs()->writtenKeys};
    // Filled by the connections made in the constructor; kNotifierOrder is compared against it.
    QStringList notified; // notifier names in the order they fired

    // By the time the body runs, map, credentials, scheduler and conns are already built, so setup
    // can use all of them.
    Env() {
        // MapTestEnvironment writes keys of its own while it is built; clearing here makes the log
        // start empty for the page under test.
        store.prefs()->writtenKeys.clear(); // the map environment's own keys
        // From here on the page reaches the credential store and the scheduler only through these
        // recorders.
        CredentialStore::setInstance(&credentials);
        AlertScheduler::setInstance(&scheduler);
        // record(name) returns a slot that appends name. It captures this, so every connection has
        // to be cut before Env is gone, because the notifiers are shared instances that outlive
        // it.
        auto record = [this](const char* name) { return [this, name] { notified << name; }; };
        conns << QObject::connect(SatelliteSettingsNotifier::_instance(),
                                  &SatelliteSettingsNotifier::changed, record("Satellite"));
        conns << QObject::connect(GridHuntersNotifier::_instance(), &GridHuntersNotifier::changed,
                                  record("GridHunters"));
        conns << QObject::connect(LocationSettingsNotifier::_instance(),
                                  &LocationSettingsNotifier::changed, record("Location"));
        conns << QObject::connect(ThemeNotifier::_instance(), &ThemeNotifier::changed,
                                  record("Theme"));
    }
    // Disconnects first so that no notifier can reach the dead lambdas, then clears both global
    // instances so that no later test reaches this Env's recorders.
    ~Env() {
        for (const auto& c : std::as_const(conns))
            QObject::disconnect(c);
        AlertScheduler::setInstance(nullptr);
        CredentialStore::setInstance(nullptr);
    }
    TestPreferences* prefs() const { return store.prefs(); }

    // Declared last but still built before the constructor body, which appends to it.
    QList<QMetaObject::Connection> conns;
};

// Polls the event loop for up to five seconds; returns false on a timeout, so a wrapping QVERIFY
// fails rather than hangs.
bool waitLoaded(SettingsPage& page) {
    return QTest::qWaitFor([&] { return !page.isLoading(); }, 5000);
}

// Text of the snack bar currently shown for the page, or an empty string when there is none, so
// "no message" compares as QString().
QString message(QWidget* page) {
    SnackBar* bar = SnackBar::current(page);
    return bar ? bar->text() : QString();
}

// Exact write sequence of a complete save or reset: station fields and angle, then the credential
// entry logged by RecordingCredentialStore, one "sat_" key per catalogue name in catalogue order,
// then the notification, grid-hunting and dark-mode rows. That gives 5 leading entries, one per
// satellite and 9 trailing entries.
QStringList tableOrder() {
    QStringList keys = {"default_email", "default_grid_location", "default_callsign",
                        "min_pass_angle", "credential:n2yo_api_key"};
    for (const QString& name : supportedSatellites)
        keys << "sat_" + name;
    keys << "notif_enabled"
         << "notif_sound_enabled"
         << "notif_vibration_enabled"
         << "notif_minutes_before"
         << "grid_hunting_enabled"
         << "place_worked_grids"
         << "place_coverage_circles"
         << "place_grid_lines"
         << "dark_mode_enabled";
    return keys;
}

// Order in which the notifiers fire after a save or a reset that stored the rows; a failed
// preferences save fires none of them.
const QStringList kNotifierOrder = {"Satellite", "GridHunters", "Location", "Theme"};

// A plain mouse click; a valid save can finish later, so callers follow it with waitLoaded before
// checking the stores.
void save(SettingsPage& page) {
    QTest::mouseClick(page.saveButton(), Qt::LeftButton);
}

// Clicks reset, expects the confirmation dialog and presses its "confirmButton". A failed QVERIFY
// here records the failure and returns from this helper only; the calling test then carries on,
// and its own checks report as well.
void confirmReset(SettingsPage& page) {
    QTest::mouseClick(page.resetButton(), Qt::LeftButton);
    QVERIFY(page.shownDialog());
    auto* confirm = page.shownDialog()->findChild<QPushButton*>("confirmButton");
    QVERIFY(confirm);
    QTest::mouseClick(confirm, Qt::LeftButton);
}

// The top-level dialog of the accessibility tree named `name`, as a screen reader finds it.
QAccessibleInterface* dialogInTree(const QString& name) {
    // Only the direct children of the application's interface are searched, that is the top-level
    // windows, so a dialog shown inside the page would not be found.
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    for (int i = 0; app && i < app->childCount(); ++i) {
        QAccessibleInterface* child = app->child(i);
        // The first dialog whose accessible name matches wins; when there is none, or when the
        // application has no interface, the result is nullptr.
        if (child && child->role() == QAccessible::Dialog && child->text(QAccessible::Name) == name)
            return child;
    }
    return nullptr;
}

// Pixels that differ clearly between two grabs of the same widget.
int differingPixels(const QImage& a, const QImage& b) {
    // Compares only the overlapping area of the two images. A pixel counts when its three channel
    // differences sum to more than 250: white (255,255,255) against mid grey (128,128,128) sums to
    // 381 and counts, (200,200,200) against (150,150,150) sums to 150 and does not.
    int n = 0;
    for (int y = 0; y < qMin(a.height(), b.height()); ++y)
        for (int x = 0; x < qMin(a.width(), b.width()); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (qAbs(p.red() - q.red()) + qAbs(p.green() - q.green()) + qAbs(p.blue() - q.blue()) >
                250)
                ++n;
        }
    return n;
}

} // namespace

class tst_SettingsPage : public QObject {
    Q_OBJECT
private slots:
    // The theme and language flags are process-wide globals that the page and earlier tests
    // change; both are set back before each test.
    void init() {
        isDarkMode = false;
        isEnglish = true;
        // Tests that shorten the credential timeout rely on init and cleanup putting it back to 0,
        // so the short value never carries into the next test.
        SettingsPage::setCredentialTimeoutMs(0);
    }
    void cleanup() { SettingsPage::setCredentialTimeoutMs(0); }

    void validatorsOnSave_data();
    void validatorsOnSave();
    void overLongKeyIsRefusedNotCut();
    void roundButtonSignsAreCentredAndFull();
    void callsignStoredTrimmedUpperCaseFieldKeepsWhatWasTyped();
    void saveWritesEveryRowInTableOrder();
    void loadShowsStoredValuesWithTheKeyObscured();
    void selectNoneThenSaveDisablesEverySatellite();
    void untickingGridHuntingClearsItsOptions();
    void notificationSectionFollowsTheBoxAndKeepsItsValues();
    void sliderButtonsStopAtTheirLimits_data();
    void sliderButtonsStopAtTheirLimits();
    void wheelOverASliderLeavesItsValue();
    void notifiersFireInOrder_data();
    void notifiersFireInOrder();
    void resetCancelsAlertsEmptiesTheStoreAndWritesDefaults();
    void resetAnsweredOtherwiseChangesNothing_data();
    void resetAnsweredOtherwiseChangesNothing();
    void resetStopsWhenAlertsCannotBeCancelled();
    void failingSave_data();
    void failingSave();
    void untouchedKeyIsNotWritten();
    void credentialStoreFailingOnLoad_data();
    void credentialStoreFailingOnLoad();
    void valueOfAnotherTypeOnLoad_data();
    void valueOfAnotherTypeOnLoad();
    void satelliteColumnsAndLabels_data();
    void satelliteColumnsAndLabels();
    void informationDialogs_data();
    void informationDialogs();
    void scheduledNotificationsButtonPushesAPageWithBack();
    void typedTextSurvivesTabsAndDarkMode();
    void resetFromDarkRedrawsTheWholeWindow();
    void accessibleActionsChangeThePageAndTheStore_data();
    void accessibleActionsChangeThePageAndTheStore();
    void dialogsAreInTheAccessibilityTreeFocusedAndCloseOnEsc_data();
    void dialogsAreInTheAccessibilityTreeFocusedAndCloseOnEsc();
    void validatorMessageIsTheFieldsDescription();
    void focusShowsOnTheFilledButtons_data();
    void focusShowsOnTheFilledButtons();
};

// Each row types into one field and saves. An empty "expected" means the save is accepted, and
// "stored" is then what must reach the store.
void tst_SettingsPage::validatorsOnSave_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // empty: valid
    QTest::addColumn<QString>("stored");
    const QString badEmail = "Please enter a valid email address";
    // Empty and all-blank addresses are accepted and stored as an empty string, so the email is
    // optional.
    QTest::newRow("email empty") << "email"
                                 << ""
                                 << ""
                                 << "";
    QTest::newRow("email blanks") << "email"
                                  << "   "
                                  << ""
                                  << "";
    // A one-letter ending after the last dot is refused while two letters pass; surrounding blanks
    // are trimmed before checking, but a blank inside the address is refused.
    QTest::newRow("email one-letter end") << "email"
                                          << "a@b.c" << badEmail << "";
    QTest::newRow("email two-letter end") << "email"
                                          << "a@b.co"
                                          << ""
                                          << "a@b.co";
    QTest::newRow("email with blank inside") << "email"
                                             << "a b@c.co" << badEmail << "";
    QTest::newRow("email between blanks") << "email"
                                          << "  a@b.co "
                                          << ""
                                          << "a@b.co";
    QTest::newRow("email no at") << "email"
                                 << "ab.co" << badEmail << "";
    // Key rows: the text is trimmed before the checks. "   abc-de   " trims to "abc-de", only 6
    // characters, and fails on length even though it has a dash. "abcdefghij" is long enough but
    // has no dash. " ABCD-12345 " trims to 10 characters with a dash and is stored trimmed.
    QTest::newRow("key short") << "key"
                               << "abc"
                               << "API key seems too short"
                               << "";
    QTest::newRow("key no dashes") << "key"
                                   << "abcdefghij"
                                   << "API key format should contain dashes (-)"
                                   << "";
    // Like the email, an empty or blank key is accepted and stored as empty.
    QTest::newRow("key empty") << "key"
                               << ""
                               << ""
                               << "";
    QTest::newRow("key blanks") << "key"
                                << "    "
                                << ""
                                << "";
    QTest::newRow("key short once trimmed") << "key"
                                            << "   abc-de   "
                                            << "API key seems too short"
                                            << "";
    QTest::newRow("key valid") << "key"
                               << " ABCD-12345 "
                               << ""
                               << "ABCD-12345";
}

// Types the row's text, saves once and then checks either the synchronous refusal or the completed
// save.
void tst_SettingsPage::validatorsOnSave() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(QString, stored);
    Env env;
    SettingsPage page;
    QVERIFY(waitLoaded(page));
    const bool email = field == "email";
    QLineEdit* edit = email ? page.emailField() : page.apiKeyField();
    QLabel* error = email ? page.emailError() : page.apiKeyError();
    // keyClicks sends real key events; the comparison that follows shows the field took every
    // character, so the check below sees the text exactly as typed.
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed);
    // No message before the first save attempt.
    QVERIFY(error->isHidden());
    // Clears the log so that the check of writtenKeys below sees only what this save wrote.
    env.prefs()->writtenKeys.clear();
    save(page);
    // A refused save is decided at once: the page never enters loading, the field's error label
    // shows the message, nothing reaches either store and no snack bar appears.
    if (!expected.isEmpty()) {
        QVERIFY(!page.isLoading());
        QVERIFY(!error->isHidden());
        QCOMPARE(error->text(), expected);
        QVERIFY(env.prefs()->writtenKeys.isEmpty());
        QCOMPARE(env.credentials.writes, 0);
        QCOMPARE(message(&page), QString());
        return;
    }
    // An accepted save may finish asynchronously, so the page is awaited before its result is
    // read.
    QVERIFY(waitLoaded(page));
    QVERIFY(error->isHidden());
    QCOMPARE(message(&page), QString("Settings saved successfully!"));
    // The success message stays for 3000 ms.
    QCOMPARE(SnackBar::current(&page)->options().durationMs, 3000);
    // The email goes to the preferences and the key to the credential store under "n2yo_api_key",
    // each stored in its trimmed form.
    if (email)
        QCOMPARE(env.prefs()->getString("default_email"), std::optional<QString>(stored));
    else
        QCOMPARE(env.credentials.values.value("n2yo_api_key"), stored);
}

void tst_SettingsPage::overLongKeyIsRefusedNotCut() {
    Env env;
    SettingsPage page;
    QVERIFY(waitLoaded(page));
    // Pasted: more than the field holds, so the field keeps only its first part.
    page.apiKeyField()->insert("ABCDEF-" + QString(SettingsPage::kApiKeyFieldLimit, 'K'));
    QCOMPARE(page.apiKeyField()->text().size(), SettingsPage::kApiKeyFieldLimit);
    env.prefs()->writtenKeys.clear();
    save(page);
    QVERIFY(!page.isLoading());
    QVERIFY(!page.apiKeyError()->isHidden());
    // A key exactly as long as the field's limit may have been cut, so it is refused with its own
    // message, and nothing is written.
    QCOMPARE(page.apiKeyError()->text(), QString("API key is too long: it may have been cut off"));
    QCOMPARE(env.credentials.writes, 0);
    QVERIFY(env.prefs()->writtenKeys.isEmpty());
    QCOMPARE(message(&page), QString()); // never "Settings saved successfully!"
    // One character short of the limit is a key the field held whole.
    QCOMPARE(SettingsPage::_validateApiKey("ABCDEF-" +
                                           QString(SettingsPage::kApiKeyFieldLimit - 8, 'K')),
             std::nullopt);
}

// Grabs the plus and minus buttons and finds the bounding box of their near-white pixels (all
// channels above 200), which is taken as the sign.
void tst_SettingsPage::roundButtonSignsAreCentredAndFull() {
    Env env;
    SettingsPage page;
    QVERIFY(waitLoaded(page));
    page.resize(900, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    for (QToolButton* button : {page.minAngleMinus(), page.minAnglePlus()}) {
        const QImage image = button->grab().toImage();
        // The sign is white on the blue circle in the light scheme.
        QRect sign;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                    sign |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY2(!sign.isEmpty(), qPrintable(button->text()));
        // The sign's centre must lie within one pixel of the image centre on both axes.
        const QPointF centre = QRectF(sign).center();
        const QPointF middle = QRectF(image.rect()).center();
        QVERIFY2(qAbs(centre.x() - middle.x()) <= 1.0 && qAbs(centre.y() - middle.y()) <= 1.0,
                 qPrintable(QString("%1 centred at %2,%3 in %4x%5")
                                .arg(button->text())
                                .arg(centre.x())
                                .arg(centre.y())
                                .arg(image.width())
                                .arg(image.height())));
        // The sign must span at least a third of the button width. The minus is a bar at most 4
        // pixels high, while the plus is as tall as it is wide.
        QVERIFY2(sign.width() >= image.width() / 3,
                 qPrintable(QString("%1 is %2 px wide").arg(button->text()).arg(sign.width())));
        if (button == page.minAngleMinus())
            QVERIFY(sign.height() <= 4); // a bar, not a cross
        else
            QCOMPARE(sign.height(), sign.width());
    }
}

// The stored callsign is trimmed and upper-cased ("  ab1cd " becomes "AB1CD"), but the field keeps
// the raw text, so saving never rewrites what the user sees.
void tst_SettingsPage::callsignStoredTrimmedUpperCaseFieldKeepsWhatWasTyped() {
    Env env;
    SettingsPage page;
    QVERIFY(waitLoaded(page));
    QTest::keyClicks(page.callsignField(), "  ab1cd ");
    save(page);
    QVERIFY(waitLoaded(page));
    QCOMPARE(env.prefs()->getString("default_callsign"), std::optional<QString>("AB1CD"));
    QCOMPARE(page.callsignField()->text(), QString("  ab1cd "));
}

// A save after edits to several fields must write every row, and in tableOrder().
void tst_SettingsPage::saveWritesEveryRowInTableOrder() {
    Env env;
    SettingsPage page;
    QVERIFY(waitLoaded(page));
    QTest::keyClicks(page.emailField(), "op@example.com");
    QTest::keyClicks(page.gridField(), " LL93eo33 ");
    QTest::keyClicks(page.apiKeyField(), "SECRET-KEY-0042");
    // Three plus clicks from the default angle of 0 give 3.0, checked below.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(page.minAnglePlus(), Qt::LeftButton);
    env.prefs()->writtenKeys.clear();
    save(page);
    // The key field was typed into, so the save includes a credential write, and the page is still
    // loading right after the click.
    QVERIFY(page.isLoading()); // the key write is still on its way
    QVERIFY(waitLoaded(page));
    QCOMPARE(env.prefs()->writtenKeys, tableOrder());
    // The grid is trimmed but its case is kept, unlike the callsign.
    QCOMPARE(env.prefs()->getString("default_grid_location"), std::optional<QString>("LL93eo33"));
    QCOMPARE(env.prefs()->getDouble("min_pass_angle"), std::optional<double>(3.0));
    // The angle is stored as Real even though the slider steps by whole degrees; the untouched
    // alert minutes are written as the int default 5.
    QCOMPARE(env.prefs()->typeOf("min_pass_angle"), std::optional(Preferences::Type::Real));
    QCOMPARE(env.prefs()->getInt("notif_minutes_before"), std::optional<qint64>(5));
    QCOMPARE(env.credentials.values.value("n2yo_api_key"), QString("SECRET-KEY-0042"));
    // The key stays out of the preferences file and out of every message.
    QFile file(env.prefs()->filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("SECRET-KEY-0042"));
    QVERIFY(!message(&page).contains("SECRET"));
}

// Fills the store with non-default values for most rows and the credential store with a key, then
// checks that each one shows after the asynchronous load.
void tst_SettingsPage::loadShowsStoredValuesWithTheKeyObscured() {
    Env env;
    Preferences* p = env.prefs();
    p->setString("default_email", "op@example.com");
    p->setString("default_grid_location", "LL93eo");
    p->setString("default_callsign", "QX7ZRV");
    p->setDouble("min_pass_angle", 30.0);
    p->setBool("sat_AO-7", false);
    p->setBool("notif_enabled", true);
    p->setBool("notif_sound_enabled", false);
    p->setInt("notif_minutes_before", 15);
    p->setBool("grid_hunting_enabled", true);
    p->setBool("place_grid_lines", true);
    p->setBool("dark_mode_enabled", true);
    env.credentials.values.insert("n2yo_api_key", "KEEP-IT-SECRET");
    SettingsPage page;
    // Until the load answers, the page shows its loading view with save and select-none disabled,
    // so nothing can be saved from half-loaded fields.
    QVERIFY(page.isLoading());
    QCOMPARE(page.currentView(), page.loadingView());
    QVERIFY(!page.saveButton()->isEnabled());
    QVERIFY(!page.selectNoneButton()->isEnabled());
    QVERIFY(waitLoaded(page));
    QCOMPARE(page.currentView(), page.form());
    QVERIFY(page.saveButton()->isEnabled());
    QCOMPARE(page.emailField()->text(), QString("op@example.com"));
    QCOMPARE(page.gridField()->text(), QString("LL93eo"));
    QCOMPARE(page.callsignField()->text(), QString("QX7ZRV"));
    QCOMPARE(page.apiKeyField()->text(), QString("KEEP-IT-SECRET"));
    QCOMPARE(page.apiKeyField()->echoMode(), QLineEdit::Password);
    QVERIFY(!page.apiKeyField()->displayText().contains("SECRET"));
    // The password echo shows one mask character per key character, so the length matches while
    // the text does not.
    QCOMPARE(page.apiKeyField()->displayText().size(), QString("KEEP-IT-SECRET").size());
    QCOMPARE(page.minAngleLabel()->text(), QString("Minimum Pass Angle: 30°"));
    QCOMPARE(page.minAngleSlider()->value(), 30);
    QCOMPARE(page.minutesLabel()->text(), QString("Alert Minutes Before Pass: 15 min"));
    QVERIFY(!page.satelliteCheckBox("AO-7")->isChecked());
    QVERIFY(page.satelliteCheckBox("ISS")->isChecked());
    QVERIFY(page.notificationsBox()->isChecked());
    QVERIFY(!page.soundBox()->isChecked());
    // Vibration was never stored and shows checked, so its default is on; worked grids likewise
    // shows its default of off.
    QVERIFY(page.vibrationBox()->isChecked());
    QVERIFY(!page.notificationDetails()->isHidden());
    QVERIFY(page.gridHuntingBox()->isChecked());
    QVERIFY(page.gridLinesBox()->isChecked());
    QVERIFY(!page.workedGridsBox()->isChecked());
    QVERIFY(page.darkModeBox()->isChecked());
    // A stored dark mode switches the global theme flag during load, not only the box.
    QVERIFY(isDarkMode);
}

// Select-none unticks every satellite on the page only; the store changes at save time.
void tst_SettingsPage::selectNoneThenSaveDisablesEverySatellite() {
    Env env;
    SettingsPage page;
    QVERIFY(waitLoaded(page));
    QTest::mouseClick(page.selectNoneButton(), Qt::LeftButton);
    for (const QString& name : supportedSatellites)
        QVERIFY(!page.satelliteCheckBox(name)->isChecked());
    // Nothing is written before "Save Settings".
    QCOMPARE(env.prefs()->getBool("sat_ISS"), std::nullopt);
    save(page);
    QVERIFY(waitLoaded(page));
    for (const QString& name : supportedSatellites)
        QCOMPARE(env.prefs()->getBool("sat_" + name), std::optional<bool>(false));
    // SettingsManager reads the same store, so its list is empty after the save.
    QVERIFY(SettingsManager::_instance().getEnabledSatellites().isEmpty());
    // One box ticked again changes only its own entry.
    QTest::mouseClick(page.satelliteCheckBox("SO-50"), Qt::LeftButton);
    save(page);
    QVERIFY(waitLoaded(page));
    // Ticking one box and saving again leaves exactly that satellite enabled.
    QCOMPARE(SettingsManager::_instance().getEnabledSatellites(), QStringList{"SO-50"});
}

// The grid-hunting options are hidden while the box is off. Unticking the box clears all three
// options, so ticking it again shows them unchecked, and the save stores false for each.
void tst_SettingsPage::untickingGridHuntingClearsItsOptions() {
    Env env;
    SettingsPage page;
    QVERIFY(waitLoaded(page));
    QVERIFY(page.gridHunterOptions()->isHidden());
    QTest::mouseClick(page.gridHuntingBox(), Qt::LeftButton);
    QVERIFY(!page.gridHunterOptions()->isHidden());
    for (QCheckBox* b : {page.workedGridsBox(), page.coverageCirclesBox(), page.gridLinesBox()})
        QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(page.gridLinesBox()->isChecked());
    QTest::mouseClick(page.gridHuntingBox(), Qt::LeftButton);
    QVERIFY(page.gridHunterOptions()->isHidden());
    QTest::mouseClick(page.gridHuntingBox(), Qt::LeftButton);
    QVERIFY(!page.gridHunterOptions()->isHidden());
    for (QCheckBox* b : {page.workedGridsBox(), page.coverageCirclesBox(), page.gridLinesBox()})
        QVERIFY(!b->isChecked());
    save(page);
    QVERIFY(waitLoaded(page));
    QCOMPARE(env.prefs()->getBool("grid_hunting_enabled"), std::optional<bool>(true));
    for (const char* key : {"place_worked_grids", "place_coverage_circles", "place_grid_lines"})
        QCOMPARE(env.prefs()->getBool(key), std::optional<bool>(false));
}

// The notification details follow the box at once, while their values survive the box being turned
// off and are saved anyway.
void tst_SettingsPage::notificationSectionFollowsTheBoxAndKeepsItsValues() {
    Env env;
    SettingsPage page;
    QVERIFY(waitLoaded(page));
    QVERIFY(page.notificationDetails()->isHidden());
    QTest::mouseClick(page.notificationsBox(), Qt::LeftButton);
    // Shown at once, before any save.
    QVERIFY(!page.notificationDetails()->isHidden());
    QVERIFY(page.viewNotificationsButton()->isVisibleTo(&page));
    QTest::mouseClick(page.minutesPlus(), Qt::LeftButton);
    QTest::mouseClick(page.soundBox(), Qt::LeftButton);
    QTest::mouseClick(page.notificationsBox(), Qt::LeftButton);
    QVERIFY(page.notificationDetails()->isHidden());
    save(page);
    QVERIFY(waitLoaded(page));
    QCOMPARE(env.prefs()->getBool("notif_enabled"), std::optional<bool>(false));
    // One plus click moves the alert minutes from 5 to 6. The sound box started ticked and one
    // click unticks it, so false is stored; vibration keeps its default of true.
    QCOMPARE(env.prefs()->getInt("notif_minutes_before"), std::optional<qint64>(6));
    QCOMPARE(env.prefs()->getBool("notif_sound_enabled"), std::optional<bool>(false));
    QCOMPARE(env.prefs()->getBool("notif_vibration_enabled"), std::optional<bool>(true));
}

// Per slider: the starting value, the limits and the label text at the top. The angle starts at
// its minimum of 0 and the alert minutes at 5 within 1 to 240.
void tst_SettingsPage::sliderButtonsStopAtTheirLimits_data() {
    QTest::addColumn<bool>("angle");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<QString>("highText");
    QTest::newRow("minimum pass angle") << true << 0 << 0 << 90 << "Minimum Pass Angle: 90°";
    QTest::newRow("alert minutes")
        << false << 5 << 1 << 240 << "Alert Minutes Before Pass: 240 min";
}

// Ticking notifications first shows the alert-minutes controls, so both rows run with every
// control visible.
void tst_SettingsPage::sliderButtonsStopAtTheirLimits() {
    QFETCH(bool, angle);
    QFETCH(int, start);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(QString, highText);
    Env env;
    SettingsPage page;
    QVERIFY(waitLoaded(page));
    QTest::mouseClick(page.notificationsBox(), Qt::LeftButton);
    QToolButton* minus = angle ? page.minAngleMinus() : page.minutesMinus();
    QToolButton* plus = angle ? page.minAnglePlus() : page.minutesPlus();
    QSlider* slider = angle ? page.minAngleSlider() : page.minutesSlider();
    QLabel* label = angle ? page.minAngleLabel() : page.minutesLabel();
    // Both getters return double, hence the casts in the comparisons.
    auto value = [&] { return angle ? page.minPassAngle() : page.minutesBefore(); };
    QCOMPARE(slider->minimum(), low);
    QCOMPARE(slider->maximum(), high);
    QCOMPARE(value(), double(start));
    // From 5 the minutes need 4 minus clicks to reach 1; the angle already starts at 0 and needs
    // none. One more click must stay at the limit.
    for (int i = start; i > low; --i)
        QTest::mouseClick(minus, Qt::LeftButton);
    QCOMPARE(value(), double(low));
    QTest::mouseClick(minus, Qt::LeftButton);
    QCOMPARE(value(), double(low));
    QTest::mouseClick(plus, Qt::LeftButton);
    QCOMPARE(value(), double(low + 1));
    QCOMPARE(slider->value(), low + 1);
    // The keyboard moves the slider to its end; "+" then does nothing.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(value(), double(high));
    QTest::mouseClick(plus, Qt::LeftButton);
    QCOMPARE(value(), double(high));
    QCOMPARE(label->text(), highText);
    QTest::mouseClick(minus, Qt::LeftButton);
    QCOMPARE(slider->value(), high - 1);
}

// Sets the angle to 3 and leaves the minutes at 5, then sends each slider a one-notch downward
// wheel event.
void tst_SettingsPage::wheelOverASliderLeavesItsValue() {
    Env env;
    SettingsPage page;
    page.resize(800, 500);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(waitLoaded(page));
    QTest::mouseClick(page.notificationsBox(), Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(page.minAnglePlus(), Qt::LeftButton);
    for (QSlider* slider : {page.minAngleSlider(), page.minutesSlider()}) {
        const QPoint at = slider->rect().center();
        // A user scrolling down the page passes over the sliders: they leave the wheel to the
        // page (which scrolls, as the window system passes an ignored wheel on) and keep their
        // values.
        QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
        // Not accepted means that the slider passed the event on; both values are checked after
        // each slider.
        QVERIFY(!wheel.isAccepted());
        QCOMPARE(page.minPassAngle(), 3.0);
        QCOMPARE(page.minutesBefore(), 5.0);
    }
}

void tst_SettingsPage::notifiersFireInOrder_data() {
    QTest::addColumn<bool>("reset");
    QTest::newRow("save") << false;
    QTest::newRow("reset") << true;
}

// The dark-mode box changes the theme at once without storing it or firing a notifier; a save then
// stores it and a reset undoes it, and both fire all four notifiers in kNotifierOrder.
void tst_SettingsPage::notifiersFireInOrder() {
    QFETCH(bool, reset);
    Env env;
    SettingsPage page;
    QVERIFY(waitLoaded(page));
    // Dark mode is switched at once but fires nothing.
    QTest::mouseClick(page.darkModeBox(), Qt::LeftButton);
    QVERIFY(isDarkMode);
    QVERIFY(env.notified.isEmpty());
    QCOMPARE(env.prefs()->getBool("dark_mode_enabled"), std::nullopt);
    if (reset)
        confirmReset(page);
    else
        save(page);
    QVERIFY(waitLoaded(page));
    QCOMPARE(env.notified, kNotifierOrder);
    // A save keeps dark mode (true); a reset brings back the light default and stores false.
    QCOMPARE(isDarkMode, !reset);
    QCOMPARE(env.prefs()->getBool("dark_mode_enabled"), std::optional<bool>(!reset));
}

// Loads keys that the settings table does not cover, non-default rows, a stored key and one alert
// an hour ahead, so the reset has something to cancel, remove and overwrite.
void tst_SettingsPage::resetCancelsAlertsEmptiesTheStoreAndWritesDefaults() {
    Env env;
    Preferences* p = env.prefs();
    p->setStringList("scheduled_notifications", {"{}"});
    p->setInt("api_hit_counter", 12);
    p->setBool("first_time_launch", false);
    p->setString("grid_location", "LL93");
    p->setString("default_callsign", "QX7ZRV");
    p->setBool("sat_ISS", false);
    p->setBool("place_grid_lines", true);
    p->setBool("grid_hunting_enabled", true);
    env.credentials.values.insert("n2yo_api_key", "OLD-KEY-123");
    AlertRequest alert;
    alert.id = 7;
    alert.fireAt = QDateTime::currentDateTimeUtc().addSecs(3600);
    env.scheduler.schedule(alert, nullptr, nullptr);
    // The alert shows up in the fake scheduler through the event loop, so the count is polled.
    QTRY_COMPARE(env.scheduler.alerts.size(), 1);

    SettingsPage page;
    QVERIFY(waitLoaded(page));
    // Both fields are made invalid and a save shows their errors, so the reset must also clear
    // these messages.
    QTest::keyClicks(page.emailField(), "typed@example");
    page.apiKeyField()->clear();
    QTest::keyClicks(page.apiKeyField(), "short");
    save(page);
    QVERIFY(!page.emailError()->isHidden());
    QVERIFY(!page.apiKeyError()->isHidden());
    env.prefs()->writtenKeys.clear();
    confirmReset(page);
    QVERIFY(waitLoaded(page));

    QCOMPARE(message(&page), QString("Settings reset to defaults and saved successfully!"));
    // The reset first cancels the alerts, then empties the store, then writes every row exactly as
    // a save does; the scheduler recorder logs the cancel and the preferences log the clear.
    QStringList expected = {"<cancelAll>", "<clear>"};
    expected << tableOrder();
    QCOMPARE(env.prefs()->writtenKeys, expected);
    QVERIFY(env.scheduler.alerts.isEmpty());
    QCOMPARE(env.scheduler.cancelAllCalls, 1);
    // The key is reset by writing an empty string; it stays present in the credential store.
    QCOMPARE(env.credentials.values.value("n2yo_api_key"), QString());
    // Only what the reset writes again is left.
    QStringList left = env.prefs()->getKeys();
    QStringList written = tableOrder();
    written.removeAll("credential:n2yo_api_key");
    left.sort();
    written.sort();
    QCOMPARE(left, written);
    const auto reopened = env.store.reopen();
    // Reading back from the file confirms that the clear and the defaults reached disk:
    // first_time_launch absent, ISS on again and the angle 0.0.
    QCOMPARE(reopened->getBool("first_time_launch"), std::nullopt);
    QCOMPARE(reopened->getBool("sat_ISS"), std::optional<bool>(true));
    QCOMPARE(reopened->getDouble("min_pass_angle"), std::optional<double>(0.0));
    // Every option shows its default again, and the emptied fields carry no message.
    QVERIFY(page.emailField()->text().isEmpty());
    QVERIFY(page.emailError()->isHidden());
    QVERIFY(page.apiKeyError()->isHidden());
    QVERIFY(page.callsignField()->text().isEmpty());
    QVERIFY(page.satelliteCheckBox("ISS")->isChecked());
    QVERIFY(!page.gridHuntingBox()->isChecked());
    QVERIFY(!page.gridLinesBox()->isChecked());
    QVERIFY(page.gridHunterOptions()->isHidden());
    QCOMPARE(page.minutesLabel()->text(), QString("Alert Minutes Before Pass: 5 min"));
}

void tst_SettingsPage::resetAnsweredOtherwiseChangesNothing_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("click outside") << "outside";
    QTest::newRow("escape") << "escape";
}

// Cancel, a click outside and Esc must each leave everything as it was: no write, no cancel, no
// message and no notifier.
void tst_SettingsPage::resetAnsweredOtherwiseChangesNothing() {
    QFETCH(QString, answer);
    Env env;
    env.prefs()->setString("default_callsign", "QX7ZRV");
    SettingsPage page;
    page.resize(800, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(waitLoaded(page));
    env.prefs()->writtenKeys.clear();
    QTest::mouseClick(page.resetButton(), Qt::LeftButton);
    // A QPointer, because the dialog may be deleted once it closes; the wait below accepts a
    // deleted or a hidden dialog.
    QPointer<SettingsDialog> dialog = page.shownDialog();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    if (answer == "cancel") {
        QTest::mouseClick(dialog->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    } else if (answer == "outside") {
        // Through the window system, as a real click outside the dialog arrives.
        QTest::mouseClick(page.windowHandle(), Qt::LeftButton, {}, QPoint(3, 3));
    } else {
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    QTRY_VERIFY(!dialog || !dialog->isVisible());
    // Gives any work queued after the dialog closed a chance to run before the checks that nothing
    // happened.
    QTest::qWait(20);
    QVERIFY(!page.isLoading());
    QVERIFY(env.prefs()->writtenKeys.isEmpty());
    QCOMPARE(env.scheduler.cancelAllCalls, 0);
    QCOMPARE(env.prefs()->getString("default_callsign"), std::optional<QString>("QX7ZRV"));
    QCOMPARE(message(&page), QString());
    QVERIFY(env.notified.isEmpty());
}

// When the scheduler cannot cancel, the reset stops before emptying the store: only "<cancelAll>"
// is logged, the stored and shown callsign stay, and an error message names the cause.
void tst_SettingsPage::resetStopsWhenAlertsCannotBeCancelled() {
    Env env;
    env.prefs()->setString("default_callsign", "QX7ZRV");
    env.scheduler.cancelSucceeds = false;
    SettingsPage page;
    QVERIFY(waitLoaded(page));
    env.prefs()->writtenKeys.clear();
    confirmReset(page);
    QVERIFY(waitLoaded(page));
    QCOMPARE(message(&page),
             QString("Error resetting settings: The scheduled alerts could not be cancelled"));
    QCOMPARE(env.prefs()->writtenKeys, QStringList{"<cancelAll>"});
    QCOMPARE(env.prefs()->getString("default_callsign"), std::optional<QString>("QX7ZRV"));
    QCOMPARE(page.callsignField()->text(), QString("QX7ZRV"));
    QVERIFY(env.notified.isEmpty());
}

// Three ways for a save to fail, with the message, the log and whether the rows after the key were
// stored and the notifiers fired.
void tst_SettingsPage::failingSave_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("written"); // what reached the stores
    QTest::addColumn<bool>("othersSaved");    // the rows after the key stored, the pages told
    const QString locked = KeychainCredentialStore::unavailableText("collection is locked");
    // A preferences failure ends the save before any row is logged, and no notifier fires.
    QTest::newRow("preferences") << "preferences"
                                 << "Error saving settings: disk full" << QStringList{} << false;
    // The key row failing costs only the key: every other row is written, and the message
    // names the key.
    QTest::newRow("credential store")
        << "credential"
        << "Error saving settings: " + SettingsPage::keyNotSavedText(locked) << tableOrder()
        << true;
    // A credential store that never answers is given up after the short timeout and reported with
    // the timeout text, with the other rows saved as in the row above.
    QTest::newRow("credential store silent")
        << "silent"
        << "Error saving settings: " +
               SettingsPage::keyNotSavedText(KeychainCredentialStore::timeoutText())
        << tableOrder() << true;
}

// Typing a key makes the save include a credential write. Ticking dark mode gives a row after the
// key whose stored value shows whether the later rows were saved.
void tst_SettingsPage::failingSave() {
    QFETCH(QString, failure);
    QFETCH(QString, expected);
    QFETCH(QStringList, written);
    QFETCH(bool, othersSaved);
    Env env;
    SettingsPage page;
    QVERIFY(waitLoaded(page));
    QTest::keyClicks(page.apiKeyField(), "NEW-KEY-12345");
    QTest::mouseClick(page.darkModeBox(), Qt::LeftButton);
    QVERIFY(isDarkMode);
    if (failure == "preferences") {
        env.prefs()->failWritesWith = "disk full";
    } else if (failure == "credential") {
        env.credentials.failWritesWith =
            KeychainCredentialStore::unavailableText("collection is locked");
    } else {
        // With neverAnswer set, only the 50 ms timeout ends the wait for the credential write.
        env.credentials.neverAnswer = true;
        SettingsPage::setCredentialTimeoutMs(50);
    }
    env.prefs()->writtenKeys.clear();
    save(page);
    QVERIFY(waitLoaded(page));
    QCOMPARE(message(&page), expected);
    // For credential failures the log holds the full tableOrder(), the credential entry included,
    // because the recorder logs the attempt before the write fails.
    QCOMPARE(env.prefs()->writtenKeys, written);
    QCOMPARE(env.notified, othersSaved ? kNotifierOrder : QStringList());
    if (othersSaved)
        QCOMPARE(env.prefs()->getBool("dark_mode_enabled"), std::optional<bool>(true));
    // The theme keeps the box's state whatever happened to the save.
    QVERIFY(isDarkMode); // as the box left it
    QVERIFY(!message(&page).contains("NEW-KEY"));
    // A failed save leaves the form in place, with the typed values still there.
    QCOMPARE(page.currentView(), page.form());
}

// A loaded key that is not edited is not written again, so a failing credential store does not
// spoil the save.
void tst_SettingsPage::untouchedKeyIsNotWritten() {
    // A key the user did not change is already stored: a save leaves the keyring alone, so a
    // missing or locked one costs nothing.
    Env env;
    env.credentials.values.insert("n2yo_api_key", "STORED-KEY-1");
    SettingsPage page;
    QVERIFY(waitLoaded(page));
    QCOMPARE(page.apiKeyField()->text(), QString("STORED-KEY-1"));
    // Writes are made to fail only after the load, which still read the key.
    env.credentials.failWritesWith = KeychainCredentialStore::unavailableText("no keyring");
    page.callsignField()->setText("QX7ZRV");
    save(page);
    QVERIFY(waitLoaded(page));
    QCOMPARE(message(&page), QString("Settings saved successfully!"));
    QCOMPARE(env.credentials.writes, 0);
    QVERIFY(!env.prefs()->writtenKeys.contains("credential:n2yo_api_key"));
    QCOMPARE(env.prefs()->getString("default_callsign"), std::optional<QString>("QX7ZRV"));
    // Once typed into, it is written.
    env.credentials.failWritesWith.clear();
    // The keys are appended after the loaded text, giving "STORED-KEY-1-2", and the edited key is
    // written exactly once.
    QTest::keyClicks(page.apiKeyField(), "-2");
    save(page);
    QVERIFY(waitLoaded(page));
    QCOMPARE(env.credentials.writes, 1);
    QCOMPARE(env.credentials.values.value("n2yo_api_key"), QString("STORED-KEY-1-2"));
}

void tst_SettingsPage::credentialStoreFailingOnLoad_data() {
    QTest::addColumn<bool>("silent");
    QTest::newRow("store fails") << false;
    QTest::newRow("store never answers") << true;
}

// When the key cannot be read at load, the page still shows everything from the preferences with
// an empty key field, and a later save must not overwrite the stored key with that empty field.
void tst_SettingsPage::credentialStoreFailingOnLoad() {
    QFETCH(bool, silent);
    Env env;
    env.prefs()->setString("default_callsign", "QX7ZRV");
    env.prefs()->setDouble("min_pass_angle", 20.0);
    env.prefs()->setBool("sat_AO-7", false);
    env.credentials.values.insert("n2yo_api_key", "STORED-KEY-1");
    const QString reason = silent ? KeychainCredentialStore::timeoutText()
                                  : KeychainCredentialStore::unavailableText("No keyring daemon");
    if (silent) {
        env.credentials.neverAnswer = true;
        // 60 ms lets the load give up quickly; cleanup sets the timeout back.
        SettingsPage::setCredentialTimeoutMs(60);
    } else {
        env.credentials.failReadsWith = reason;
    }
    SettingsPage page;
    page.show();
    QVERIFY(page.isLoading());
    QVERIFY(waitLoaded(page));
    QCOMPARE(message(&page), "Error loading settings: " + reason);
    QCOMPARE(page.currentView(), page.form());
    // What the preferences hold is shown; only the key is missing.
    QCOMPARE(page.callsignField()->text(), QString("QX7ZRV"));
    QCOMPARE(page.minPassAngle(), 20.0);
    QVERIFY(!page.satelliteCheckBox("AO-7")->isChecked());
    QVERIFY(page.apiKeyField()->text().isEmpty());

    // A save with the key field untouched leaves the stored key alone...
    env.credentials.neverAnswer = false;
    env.credentials.failReadsWith.clear();
    env.prefs()->writtenKeys.clear();
    save(page);
    QVERIFY(waitLoaded(page));
    QCOMPARE(message(&page), QString("Settings saved successfully!"));
    QCOMPARE(env.credentials.writes, 0);
    QCOMPARE(env.credentials.values.value("n2yo_api_key"), QString("STORED-KEY-1"));
    QVERIFY(!env.prefs()->writtenKeys.contains("credential:n2yo_api_key"));
    QCOMPARE(env.prefs()->getDouble("min_pass_angle"), std::optional<double>(20.0));
    QCOMPARE(env.prefs()->getBool("sat_AO-7"), std::optional<bool>(false));
    // ...also when a slip of the keyboard was typed and taken out again...
    QTest::keyClicks(page.apiKeyField(), "x");
    QTest::keyClick(page.apiKeyField(), Qt::Key_Backspace);
    QVERIFY(page.apiKeyField()->text().isEmpty());
    save(page);
    QVERIFY(waitLoaded(page));
    QCOMPARE(env.credentials.writes, 0);
    QCOMPARE(env.credentials.values.value("n2yo_api_key"), QString("STORED-KEY-1"));
    // ...and one the user typed is written.
    QTest::keyClicks(page.apiKeyField(), "TYPED-KEY-99");
    save(page);
    QVERIFY(waitLoaded(page));
    QCOMPARE(env.credentials.values.value("n2yo_api_key"), QString("TYPED-KEY-99"));
}

void tst_SettingsPage::valueOfAnotherTypeOnLoad_data() {
    QTest::addColumn<QString>("badKey");
    QTest::addColumn<QString>("shownAs"); // the name the page gives the row
    QTest::newRow("a flag") << "place_grid_lines"
                            << "Place Grid Lines on the Map";
    QTest::newRow("an alert setting") << "notif_minutes_before"
                                      << "Alert Minutes Before Pass";
    QTest::newRow("a text") << "default_email"
                            << "Email Address";
    QTest::newRow("the angle") << "min_pass_angle"
                               << "Minimum Pass Angle";
    QTest::newRow("a satellite") << "sat_ISS"
                                 << "ISS";
}

// A string list is stored under badKey, a type no row of the table uses.
void tst_SettingsPage::valueOfAnotherTypeOnLoad() {
    // One value of another type spoils its own row only: the others show what is stored, and a
    // save afterwards writes only what the page showed, never an empty callsign.
    QFETCH(QString, badKey);
    QFETCH(QString, shownAs);
    Env env;
    env.prefs()->setString("default_email", "op@example.com");
    env.prefs()->setString("default_callsign", "QX7ZRV");
    env.prefs()->setDouble("min_pass_angle", 20.0);
    env.prefs()->setBool("sat_AO-7", false);
    env.prefs()->setBool("grid_hunting_enabled", true);
    env.prefs()->setStringList(badKey, {"not", "this", "type"});
    env.credentials.values.insert("n2yo_api_key", "STORED-KEY-1");
    SettingsPage page;
    page.show();
    QVERIFY(waitLoaded(page));
    QCOMPARE(page.currentView(), page.form());
    // The message can show after the load has finished, so it is polled. It names the row by its
    // label inside curly quotes.
    QTRY_COMPARE(message(&page), QString("The stored setting \u201C%1\u201D could not be read and "
                                         "was reset")
                                     .arg(shownAs));
    QCOMPARE(page.callsignField()->text(), QString("QX7ZRV"));
    QCOMPARE(page.apiKeyField()->text(), QString("STORED-KEY-1"));
    // Only the bad row falls back to its default (an empty email, angle 0.0); the others show
    // their stored values. The minutes are never stored here, so 5 is the default whichever key is
    // bad.
    QCOMPARE(page.emailField()->text(), QString(badKey == "default_email" ? "" : "op@example.com"));
    QCOMPARE(page.minPassAngle(), badKey == "min_pass_angle" ? 0.0 : 20.0);
    QCOMPARE(page.minutesBefore(), 5.0);
    QVERIFY(!page.satelliteCheckBox("AO-7")->isChecked());
    QVERIFY(page.satelliteCheckBox("ISS")->isChecked());
    QVERIFY(page.gridHuntingBox()->isChecked());
    QVERIFY(!page.gridLinesBox()->isChecked());
    // The store holds the default the page shows, with the row's own type.
    QVERIFY(env.prefs()->typeOf(badKey).has_value());
    QVERIFY(env.prefs()->typeOf(badKey) != Preferences::Type::TextList);

    save(page);
    QVERIFY(waitLoaded(page));
    QCOMPARE(message(&page), QString("Settings saved successfully!"));
    // After the save the rows hold what the page showed; the untouched key stays as stored.
    QCOMPARE(env.prefs()->getString("default_callsign"), std::optional<QString>("QX7ZRV"));
    QCOMPARE(env.prefs()->getString("default_email"),
             std::optional<QString>(badKey == "default_email" ? "" : "op@example.com"));
    QCOMPARE(env.prefs()->getDouble("min_pass_angle"),
             std::optional<double>(badKey == "min_pass_angle" ? 0.0 : 20.0));
    QCOMPARE(env.prefs()->getBool("sat_AO-7"), std::optional<bool>(false));
    QCOMPARE(env.prefs()->getBool("grid_hunting_enabled"), std::optional<bool>(true));
    QCOMPARE(env.credentials.values.value("n2yo_api_key"), QString("STORED-KEY-1"));
}

// The label colours expected in each scheme, given as ARGB values and compared as they are.
void tst_SettingsPage::satelliteColumnsAndLabels_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("blue");
    QTest::addColumn<QColor>("green");
    QTest::addColumn<QColor>("plain");
    QTest::newRow("light") << false << QColor(0xFF003296) << QColor(0xFF007800)
                           << QColor(Qt::black);
    QTest::newRow("dark") << true << QColor(0xFF64B4FF) << QColor(0xFF64DC64) << QColor(0xFFC8DCF0);
}

// The 50 satellites are split into two columns of 25 that keep catalogue order.
void tst_SettingsPage::satelliteColumnsAndLabels() {
    QFETCH(bool, dark);
    QFETCH(QColor, blue);
    QFETCH(QColor, green);
    QFETCH(QColor, plain);
    Env env;
    SettingsPage page;
    QVERIFY(waitLoaded(page));
    // The click switches the scheme at once without a save, so the same page is checked in the
    // dark colours.
    if (dark)
        QTest::mouseClick(page.darkModeBox(), Qt::LeftButton);
    const auto left = page.satelliteColumn(0);
    const auto right = page.satelliteColumn(1);
    QCOMPARE(left.size(), 25);
    QCOMPARE(right.size(), 25);
    QCOMPARE(left.first()->satelliteName(), QString("ISS"));
    QCOMPARE(left.last()->satelliteName(), QString("LILACSAT-2 (CAS-3H)"));
    QCOMPARE(right.first()->satelliteName(), QString("HADES-ICM (SO-125)"));
    QCOMPARE(right.last()->satelliteName(), QString("INNOSAT3 (RS92S0)"));

    SatelliteCheckBox* longName = page.satelliteCheckBox("GALAPAGOS-UTE-SWSU (HC1PX)");
    // A long name is drawn at 8 pixels and a shorter one at 10.
    QCOMPARE(longName->font().pixelSize(), 8);
    QCOMPARE(page.satelliteCheckBox("LILACSAT-2 (CAS-3H)")->font().pixelSize(), 10);
    SatelliteCheckBox* both = page.satelliteCheckBox("Lobachevsky (RS83S)");
    // The colour, the weight and the dot of each box follow the satellite: one blue and demibold
    // with the dot, one green with the dot, one blue without the dot, and one in the plain text
    // colour at normal weight without it.
    QCOMPARE(both->textColor(), blue);
    QCOMPARE(both->font().weight(), QFont::DemiBold);
    QVERIFY(both->showsSsdvDot());
    SatelliteCheckBox* ssdv = page.satelliteCheckBox("AO-123");
    QCOMPARE(ssdv->textColor(), green);
    QVERIFY(ssdv->showsSsdvDot());
    SatelliteCheckBox* sstv = page.satelliteCheckBox("ISS");
    QCOMPARE(sstv->textColor(), blue);
    QVERIFY(!sstv->showsSsdvDot());
    SatelliteCheckBox* fm = page.satelliteCheckBox("AO-7");
    QCOMPARE(fm->textColor(), plain);
    QCOMPARE(fm->font().weight(), QFont::Normal);
    QVERIFY(!fm->showsSsdvDot());
    // A narrow column cuts the name rather than widening the page.
    QVERIFY(longName->minimumSizeHint().width() < longName->sizeHint().width());
}

void tst_SettingsPage::informationDialogs_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("grid") << 0 << "Grid Location Format"
                          << "Grid Location Format"
                          << QStringList{"Maidenhead Locator (recommended)",
                                         "✓ Valid: LL93eo33 or LL93EO33",
                                         "✓ Valid: LL93eo (6-character)",
                                         "✓ Valid: LL93 (4-character)",
                                         "Latitude/Longitude Coordinates",
                                         "✓ Valid: 23.5880, 58.3829",
                                         "✓ Valid: 40.7128, -74.0060"};
    QTest::newRow("api") << 1 << "API Key Information"
                         << "Multi-Satellite Map Tracking"
                         << QStringList{"Satellites tracking & Predictions requires N2YO API key",
                                        "Get your FREE N2YO API key from n2yo.com",
                                        "Visit: https://www.n2yo.com/api/",
                                        "Free tier: 1000 requests/day",
                                        "You will have n2yo API key hits indicator as a simple "
                                        "bar indicator on the App Bar",
                                        "API Hits indicator will reset UTC midnight as of what "
                                        "n2yo servers do when resetting from their logs"};
    QTest::newRow("angle") << 2 << "Pass Angle Information"
                           << "Minimum Pass Angle"
                           << QStringList{"Filters satellite passes by their maximum elevation "
                                          "angle",
                                          "0° = Horizon (all passes visible)",
                                          "30° = Good quality passes (recommended)",
                                          "90° = Only overhead passes",
                                          "Higher angles = better signal but fewer passes"};
    QTest::newRow("minutes") << 3 << "Alert Timing Information"
                             << "Alert Timing"
                             << QStringList{"How early to receive pass notifications",
                                            "5 mins = Quick setup time (recommended)",
                                            "15-30 mins = More preparation time",
                                            "Maximum: 240 minutes (4 hours)",
                                            "Gives you time to set up equipment and get ready"};
}

// The page sits in a QStackedWidget driven by a Navigator, so a dialog opened from the page is
// pushed as the current route and popped when it closes.
void tst_SettingsPage::informationDialogs() {
    QFETCH(int, button);
    QFETCH(QString, tooltip);
    QFETCH(QString, title);
    QFETCH(QStringList, rows);
    Env env;
    QStackedWidget host;
    auto* page = new SettingsPage;
    Navigator nav(&host, page);
    host.show();
    QVERIFY(waitLoaded(*page));
    // Ticking notifications shows the alert-minutes row, whose information button is index 3.
    QTest::mouseClick(page->notificationsBox(), Qt::LeftButton);
    QToolButton* buttons[] = {page->gridInfoButton(), page->apiInfoButton(),
                              page->minAngleInfoButton(), page->minutesInfoButton()};
    QCOMPARE(buttons[button]->toolTip(), tooltip);
    // The tooltip doubles as the accessible name, so a screen reader announces the same words.
    QCOMPARE(buttons[button]->accessibleName(), tooltip);
    QTest::mouseClick(buttons[button], Qt::LeftButton);
    QPointer<InfoDialog> dialog = qobject_cast<InfoDialog*>(page->shownDialog());
    QVERIFY(dialog);
    QCOMPARE(nav.currentRoute(), dialog.data());
    QCOMPARE(dialog->title(), title);
    QCOMPARE(dialog->rowTexts(), rows);
    QTest::mouseClick(dialog->gotItButton(), Qt::LeftButton);
    // The dialog is deleted some time after "Got it", so the QPointer is polled until it turns
    // null; the page is then the route again.
    QTRY_VERIFY(!dialog);
    QCOMPARE(nav.currentRoute(), page);
}

// "View scheduled notifications" pushes a NotificationListPage; its title counts 0 because the
// fresh store has no scheduled alerts, and its back button pops it.
void tst_SettingsPage::scheduledNotificationsButtonPushesAPageWithBack() {
    Env env;
    QStackedWidget host;
    auto* page = new SettingsPage;
    Navigator nav(&host, page);
    host.show();
    QVERIFY(waitLoaded(*page));
    QTest::mouseClick(page->notificationsBox(), Qt::LeftButton);
    QTest::mouseClick(page->viewNotificationsButton(), Qt::LeftButton);
    QWidget* route = nav.currentRoute();
    QVERIFY(route != page);
    auto* list = qobject_cast<NotificationListPage*>(route);
    QVERIFY(list);
    // The list page loads asynchronously, so its title is read only after loading ends.
    QTRY_VERIFY(!list->isLoading());
    auto* bar = route->findChild<PageTopBar*>();
    QVERIFY(bar);
    QCOMPARE(bar->title(), QString("Scheduled Notifications (0)"));
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    QCOMPARE(nav.currentRoute(), page);
}

// Inside the whole app the settings page is tab 4. Half-typed text must survive a dark-mode switch
// that rebuilds the pages and the root once each, a switch of tabs and a switch back, and none of
// it is stored.
void tst_SettingsPage::typedTextSurvivesTabsAndDarkMode() {
    Env env;
    MyApp app;
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    MasterPage* master = app.masterPage();
    auto* page = qobject_cast<SettingsPage*>(master->page(4));
    QVERIFY(page);
    QVERIFY(waitLoaded(*page));
    master->navItem(4)->click();
    QTest::keyClicks(page->callsignField(), "ab1cd");
    QTest::keyClicks(page->gridField(), "LL93");
    QTest::keyClicks(page->emailField(), "op@exa");
    QTest::keyClicks(page->apiKeyField(), "HALF-TYPED");
    QSignalSpy pages(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild);
    QSignalSpy root(RebuildNotifier::instance(), &RebuildNotifier::rootRebuild);
    QTest::mouseClick(page->darkModeBox(), Qt::LeftButton);
    QVERIFY(isDarkMode);
    QCOMPARE(pages.count(), 1);
    QCOMPARE(root.count(), 1);
    master->navItem(1)->click();
    master->navItem(4)->click();
    QTest::mouseClick(page->darkModeBox(), Qt::LeftButton);
    QVERIFY(!isDarkMode);
    QCOMPARE(page->callsignField()->text(), QString("ab1cd"));
    QCOMPARE(page->gridField()->text(), QString("LL93"));
    QCOMPARE(page->emailField()->text(), QString("op@exa"));
    QCOMPARE(page->apiKeyField()->text(), QString("HALF-TYPED"));
    // The box itself stores nothing.
    QCOMPARE(env.prefs()->getBool("dark_mode_enabled"), std::nullopt);
    QVERIFY(!env.prefs()->containsKey("default_callsign"));
}

// Starting with dark mode stored, a confirmed reset must bring back the light scheme for the whole
// window and ask the pages to rebuild at least once.
void tst_SettingsPage::resetFromDarkRedrawsTheWholeWindow() {
    Env env;
    env.prefs()->setBool("dark_mode_enabled", true);
    env.prefs()->setBool("first_time_launch", false);
    isDarkMode = true;
    MyApp app;
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    auto* page = qobject_cast<SettingsPage*>(app.masterPage()->page(4));
    QVERIFY(waitLoaded(*page));
    QVERIFY(isDarkMode);
    QSignalSpy pages(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild);
    confirmReset(*page);
    QVERIFY(waitLoaded(*page));
    QVERIFY(!isDarkMode);
    // Every page of the window, not only this one, is redrawn in the light scheme.
    QVERIFY(pages.count() >= 1);
}

void tst_SettingsPage::accessibleActionsChangeThePageAndTheStore_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("dark mode") << "dark";
    QTest::newRow("pass notifications") << "notifications";
    QTest::newRow("grid hunting") << "grid";
    QTest::newRow("satellite") << "satellite";
    QTest::newRow("angle slider") << "slider";
}

// Accessibility is switched on so that Qt builds the interfaces, and each control is changed only
// through its accessible action or value; the save afterwards must store the change.
void tst_SettingsPage::accessibleActionsChangeThePageAndTheStore() {
    // A screen reader or voice control changes the value without any click.
    QFETCH(QString, control);
    Env env;
    QAccessible::setActive(true);
    SettingsPage page;
    page.resize(800, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(waitLoaded(page));
    // A failing QVERIFY inside this lambda returns from the lambda only, and the test continues to
    // its own checks.
    const auto toggle = [](QWidget* w) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        QVERIFY(iface && iface->actionInterface());
        QVERIFY(iface->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
        iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    if (control == "dark") {
        toggle(page.darkModeBox());
        QVERIFY(page.darkModeBox()->isChecked());
        QVERIFY(isDarkMode);
    } else if (control == "notifications") {
        toggle(page.notificationsBox());
        QVERIFY(page.notificationDetails()->isVisible());
        QVERIFY(page.viewNotificationsButton()->isVisible());
    } else if (control == "grid") {
        toggle(page.gridHuntingBox());
        QVERIFY(page.gridHunterOptions()->isVisible());
        // The grid-lines box can be toggled only after grid hunting shows its options.
        toggle(page.gridLinesBox());
    } else if (control == "satellite") {
        toggle(page.satelliteCheckBox("ISS"));
        QVERIFY(!page.satelliteEnabled("ISS"));
    } else {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(page.minAngleSlider());
        QVERIFY(iface && iface->valueInterface());
        // Setting the value through the value interface moves the page's angle to 30 with no mouse
        // or key input.
        iface->valueInterface()->setCurrentValue(30);
        QCOMPARE(page.minPassAngle(), 30.0);
    }
    save(page);
    QVERIFY(waitLoaded(page));
    QCOMPARE(message(&page), QString("Settings saved successfully!"));
    if (control == "dark") {
        QCOMPARE(env.prefs()->getBool("dark_mode_enabled"), std::optional<bool>(true));
    } else if (control == "notifications") {
        QCOMPARE(env.prefs()->getBool("notif_enabled"), std::optional<bool>(true));
    } else if (control == "grid") {
        QCOMPARE(env.prefs()->getBool("grid_hunting_enabled"), std::optional<bool>(true));
        QCOMPARE(env.prefs()->getBool("place_grid_lines"), std::optional<bool>(true));
    } else if (control == "satellite") {
        QCOMPARE(env.prefs()->getBool("sat_ISS"), std::optional<bool>(false));
    } else {
        QCOMPARE(env.prefs()->getDouble("min_pass_angle"), std::optional<double>(30.0));
    }
}

// Button 0 to 3 opens an information dialog whose default is "Got it", button 4 the reset dialog
// whose default is "Cancel", so Enter on a reset never confirms it.
void tst_SettingsPage::dialogsAreInTheAccessibilityTreeFocusedAndCloseOnEsc_data() {
    QTest::addColumn<int>("button"); // 0 to 3 the information buttons, 4 the reset
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("focused");
    QTest::newRow("grid") << 0 << "Grid Location Format"
                          << "Got it";
    QTest::newRow("key") << 1 << "Multi-Satellite Map Tracking"
                         << "Got it";
    QTest::newRow("angle") << 2 << "Minimum Pass Angle"
                           << "Got it";
    QTest::newRow("minutes") << 3 << "Alert Timing"
                             << "Got it";
    QTest::newRow("reset") << 4 << "Reset Settings"
                           << "Cancel";
}

void tst_SettingsPage::dialogsAreInTheAccessibilityTreeFocusedAndCloseOnEsc() {
    QFETCH(int, button);
    QFETCH(QString, title);
    QFETCH(QString, focused);
    Env env;
    QAccessible::setActive(true);
    QStackedWidget host;
    auto* page = new SettingsPage;
    Navigator nav(&host, page);
    host.resize(800, 600);
    host.show();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    QVERIFY(waitLoaded(*page));
    // setChecked shows the alert-minutes info button without any save; the log is cleared
    // afterwards anyway.
    page->notificationsBox()->setChecked(true);
    env.prefs()->writtenKeys.clear();
    QAbstractButton* buttons[] = {page->gridInfoButton(), page->apiInfoButton(),
                                  page->minAngleInfoButton(), page->minutesInfoButton(),
                                  page->resetButton()};
    buttons[button]->click();
    QPointer<SettingsDialog> dialog = page->shownDialog();
    QVERIFY(dialog);
    QCOMPARE(nav.currentRoute(), dialog.data());
    // The dialog must become the active window, be found as a top-level dialog in the
    // accessibility tree and be backed by the same object.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(dialog->windowTitle(), title);
    QAccessibleInterface* inTree = dialogInTree(title);
    QVERIFY2(inTree, qPrintable(title));
    QCOMPARE(inTree->object(), dialog.data());
    // The keyboard starts on the default button, and the screen reader hears it.
    QTRY_VERIFY(QApplication::focusWidget() == dialog->defaultButton());
    QCOMPARE(dialog->defaultButton()->text(), focused);
    QVERIFY(dialog->defaultButton()->isDefault());
    QAccessibleInterface* focus = inTree->focusChild();
    QVERIFY(focus);
    QCOMPARE(focus->text(QAccessible::Name), focused);
    // Esc, pressed where the focus is, closes it with no answer.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!dialog);
    QCOMPARE(nav.currentRoute(), page);
    QVERIFY(!dialogInTree(title));
    QVERIFY(env.prefs()->writtenKeys.isEmpty());
    QCOMPARE(env.scheduler.cancelAllCalls, 0);
}

// The error text of an invalid field becomes its accessible description, and the field's
// placeholder replaces it once the field is valid.
void tst_SettingsPage::validatorMessageIsTheFieldsDescription() {
    // A screen reader reads the field, not the red text under it. (The change event that goes
    // with it reaches only an active platform bridge, which the offscreen platform has not.)
    Env env;
    QAccessible::setActive(true);
    SettingsPage page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(waitLoaded(page));
    const auto describedAs = [](QWidget* field) {
        return QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description);
    };
    // setText skips typing; the first save is refused at once, so there is nothing to wait for.
    page.emailField()->setText("a@b.c");
    page.apiKeyField()->setText("abc");
    save(page);
    QCOMPARE(describedAs(page.emailField()), QString("Please enter a valid email address"));
    QCOMPARE(describedAs(page.apiKeyField()), QString("API key seems too short"));
    QCOMPARE(describedAs(page.emailField()), page.emailError()->text());
    // A mended field loses its message (its hint describes it again); the other keeps its own.
    page.apiKeyField()->setText("ABCDEF-123456");
    save(page);
    QVERIFY(waitLoaded(page));
    QCOMPARE(describedAs(page.apiKeyField()), page.apiKeyField()->placeholderText());
    QVERIFY(page.apiKeyError()->isHidden());
    QCOMPARE(describedAs(page.emailField()), QString("Please enter a valid email address"));
    page.emailField()->setText("a@b.co");
    save(page);
    QVERIFY(waitLoaded(page));
    // With both fields valid the save goes through, and each field is described by its placeholder
    // again.
    QCOMPARE(describedAs(page.emailField()), page.emailField()->placeholderText());
    QCOMPARE(message(&page), QString("Settings saved successfully!"));
}

void tst_SettingsPage::focusShowsOnTheFilledButtons_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// For each filled button, compares a grab without focus with one after Tab focus. At least width
// plus height pixels must change: a 120 by 40 button needs 160.
void tst_SettingsPage::focusShowsOnTheFilledButtons() {
    QFETCH(bool, dark);
    Env env;
    // Dark mode is stored before the page is built, so the page loads in the scheme under test.
    env.prefs()->setBool("dark_mode_enabled", dark);
    SettingsPage page;
    page.resize(800, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    QVERIFY(waitLoaded(page));
    QCOMPARE(isDarkMode, dark);
    for (QPushButton* b : {page.saveButton(), page.resetButton()}) {
        // Focus moves to the form first so that the button is grabbed in its unfocused state.
        page.form()->setFocus();
        b->clearFocus();
        QVERIFY(!b->hasFocus());
        const QImage plain = b->grab().toImage();
        b->setFocus(Qt::TabFocusReason);
        QVERIFY(b->hasFocus());
        const QImage focused = b->grab().toImage();
        // A ring all round the button, not a faint shade.
        QVERIFY2(differingPixels(plain, focused) >= b->width() + b->height(),
                 qPrintable(b->text() + ": " + QString::number(differingPixels(plain, focused))));
    }
}

SKELVOR_TEST_MAIN(tst_SettingsPage)
#include "tst_settings_page.moc"
