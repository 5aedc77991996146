// A desktop whose session bus offers a Secret Service that never answers (the installed keyring
// started by D-Bus on a session that did not unlock one at login): the settings page must still
// store every setting that is not the key, and say that the key alone was not saved. The
// stand-in keyring lives on a private bus of this test, so libsecret and QtKeychain run their
// real code paths.
//
// This is its own program because the process-wide session-bus connection that libsecret keeps
// is made once: it has to point at the private bus from the very first keychain job.

#include "support/fake_secret_bus.h"
#include "support/temp_store.h"
#include "support/test_main.h"

#include "app/catalogue/satellite_defaults.h"
#include "app/settings/settings_page.h"
#include "app/theme/global_flags.h"
#include "platform/credential_store.h"
#include "platform/snack_bar.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace {

QString message(QWidget* page) {
    SnackBar* bar = SnackBar::current(page);
    return bar ? bar->text() : QString();
}

} // namespace

class tst_SettingsPageSilentKeyring : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void saveStoresEveryOtherRowAndNamesTheKey();

private:
    FakeSecretBus m_secrets;
};

void tst_SettingsPageSilentKeyring::initTestCase() {
    const QString error = m_secrets.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void tst_SettingsPageSilentKeyring::cleanupTestCase() {
    SettingsPage::setCredentialTimeoutMs(0);
    m_secrets.stop();
}

void tst_SettingsPageSilentKeyring::saveStoresEveryOtherRowAndNamesTheKey() {
    isDarkMode = false;
    TempStore store;
    // The real credential store, over the private bus, in place of the fixture's memory one.
    CredentialStore::setInstance(nullptr);
    SecretServiceProbe::setInstance(nullptr);
    store.prefs()->setString("default_callsign", "QX7ZRV");
    SettingsPage::setCredentialTimeoutMs(400);
    SettingsPage page;
    page.show();
    QTRY_VERIFY_WITH_TIMEOUT(!page.isLoading(), 10000);
    QCOMPARE(page.callsignField()->text(), QString("QX7ZRV"));

    // Rows 5 to 15: a new key, and every setting stored after it.
    QTest::keyClicks(page.apiKeyField(), "ABCDEF-123456-GHIJKL-7890");
    page.satelliteCheckBox("ISS")->click();
    page.notificationsBox()->click();
    page.minutesSlider()->setValue(30);
    page.soundBox()->click();
    page.vibrationBox()->click();
    page.gridHuntingBox()->click();
    page.workedGridsBox()->click();
    page.coverageCirclesBox()->click();
    page.gridLinesBox()->click();
    page.darkModeBox()->click();
    page.saveButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!page.isLoading(), 10000);

    const QString shown = message(&page);
    QCOMPARE(shown, "Error saving settings: " +
                        SettingsPage::keyNotSavedText(KeychainCredentialStore::timeoutText()));
    QVERIFY(shown.contains("API key"));
    QVERIFY(!shown.contains("ABCDEF"));
    Preferences* prefs = store.prefs();
    QCOMPARE(prefs->getString("default_callsign"), std::optional<QString>("QX7ZRV"));
    QCOMPARE(prefs->getBool("sat_ISS"), std::optional<bool>(false));
    QCOMPARE(prefs->getBool("sat_AO-7"), std::optional<bool>(true));
    QCOMPARE(prefs->getBool("notif_enabled"), std::optional<bool>(true));
    QCOMPARE(prefs->getInt("notif_minutes_before"), std::optional<qint64>(30));
    QCOMPARE(prefs->getBool("notif_sound_enabled"), std::optional<bool>(false));
    QCOMPARE(prefs->getBool("notif_vibration_enabled"), std::optional<bool>(false));
    QCOMPARE(prefs->getBool("grid_hunting_enabled"), std::optional<bool>(true));
    QCOMPARE(prefs->getBool("place_worked_grids"), std::optional<bool>(true));
    QCOMPARE(prefs->getBool("place_coverage_circles"), std::optional<bool>(true));
    QCOMPARE(prefs->getBool("place_grid_lines"), std::optional<bool>(true));
    QCOMPARE(prefs->getBool("dark_mode_enabled"), std::optional<bool>(true));
    // The key stays in the field, to be saved once the keyring answers.
    QCOMPARE(page.apiKeyField()->text(), QString("ABCDEF-123456-GHIJKL-7890"));
    // The keyring's silence, not a missing one, ended the key's job.
    QTRY_VERIFY_WITH_TIMEOUT(m_secrets.calls() > 0, 5000);
    isDarkMode = false;
}

SKELVOR_TEST_MAIN(tst_SettingsPageSilentKeyring)
#include "tst_settings_page_silent_keyring.moc"
