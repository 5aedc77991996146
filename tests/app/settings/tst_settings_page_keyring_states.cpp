// The settings page asks the desktop's Secret Service how it stands before it writes the key: here
// the question goes over a private session bus of this test to a stand-in service that is open,
// locked or not there, while the key itself goes to the memory store.
//
// This is its own program because the session-bus connection of the process is made once: it has
// to point at the private bus from the first use.

#include "support/fake_secret_bus.h"
#include "support/temp_store.h"
#include "support/test_main.h"

#include "app/settings/settings_page.h"
#include "app/theme/global_flags.h"
#include "platform/snack_bar.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

Q_DECLARE_METATYPE(FakeSecretBus::Answer)

namespace {

QString message(QWidget* page) {
    SnackBar* bar = SnackBar::current(page);
    return bar ? bar->text() : QString();
}

} // namespace

class tst_SettingsPageKeyringStates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void saveFollowsTheKeyring_data();
    void saveFollowsTheKeyring();

private:
    FakeSecretBus m_secrets;
};

void tst_SettingsPageKeyringStates::initTestCase() {
    qunsetenv("XDG_CURRENT_DESKTOP");
    const QString error = m_secrets.start(FakeSecretBus::Answer::Unlocked);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void tst_SettingsPageKeyringStates::cleanupTestCase() {
    m_secrets.stop();
}

void tst_SettingsPageKeyringStates::saveFollowsTheKeyring_data() {
    using Answer = FakeSecretBus::Answer;
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("status"); // the line under the key field after the save
    QTest::newRow("open") << Answer::Unlocked << "Settings saved successfully!" << QString();
    QTest::newRow("locked") << Answer::Locked << SettingsPage::waitingForUnlockText()
                            << SettingsPage::waitingForUnlockText();
    QTest::newRow("no keyring") << Answer::Absent
                                << "Error saving settings: " + SettingsPage::noKeyringText()
                                << SettingsPage::noKeyringText();
}

void tst_SettingsPageKeyringStates::saveFollowsTheKeyring() {
    QFETCH(FakeSecretBus::Answer, answer);
    QFETCH(QString, expected);
    QFETCH(QString, status);
    isDarkMode = false;
    TempStore store;
    SecretServiceProbe::setInstance(nullptr); // the real probe, on the private bus
    m_secrets.setAnswer(FakeSecretBus::Answer::Unlocked);
    SettingsPage page;
    page.show();
    QTRY_VERIFY_WITH_TIMEOUT(!page.isLoading(), 5000);
    m_secrets.setAnswer(answer);
    store.credentials()->holdAnswers = answer == FakeSecretBus::Answer::Locked;
    QTest::keyClicks(page.apiKeyField(), "ABCDEF-123456-GHIJKL-7890");
    page.gridHuntingBox()->click();
    page.saveButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!page.isLoading(), 5000);
    QCOMPARE(message(&page), expected);
    QCOMPARE(page.apiKeyStatus()->text(), status);
    QCOMPARE(store.prefs()->getBool("grid_hunting_enabled"), std::optional<bool>(true));
    QCOMPARE(store.credentials()->writes, answer == FakeSecretBus::Answer::Absent ? 0 : 1);
    if (answer == FakeSecretBus::Answer::Locked) {
        store.credentials()->releaseHeld();
        QTRY_COMPARE(message(&page), QString("Settings saved successfully!"));
        QVERIFY(page.apiKeyStatus()->isHidden());
    }
    if (answer != FakeSecretBus::Answer::Absent)
        QCOMPARE(store.credentials()->values.value("n2yo_api_key"),
                 QString("ABCDEF-123456-GHIJKL-7890"));
}

SKELVOR_TEST_MAIN(tst_SettingsPageKeyringStates)
#include "tst_settings_page_keyring_states.moc"
