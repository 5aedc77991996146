// A keyring that takes every call and never answers (a locked keyring waiting on a prompt that
// nobody sees) must not leave the application waiting: the real store ends each job with its
// time-out error. The Secret Service here is a silent stand-in on a private bus of this test, so
// the libsecret and QtKeychain code paths are the real ones.
//
// This is its own program because the process-wide session-bus connection that libsecret keeps
// is made once: it has to point at the private bus from the very first keychain job.

#include "support/fake_secret_bus.h"
#include "support/test_main.h"

#include "platform/credential_store.h"

namespace {

constexpr int kTimeoutMs = 400;

} // namespace

class tst_KeychainSilentService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void readEndsInTimeout();
    void writeEndsInTimeout();
    void noCallbackOnceTheContextIsGone();

private:
    FakeSecretBus m_secrets;
};

void tst_KeychainSilentService::initTestCase() {
    const QString error = m_secrets.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void tst_KeychainSilentService::cleanupTestCase() {
    m_secrets.stop();
}

void tst_KeychainSilentService::readEndsInTimeout() {
    KeychainCredentialStore store(nullptr, kTimeoutMs);
    QObject context;
    int answers = 0;
    std::optional<QString> value = QString("unset");
    QString error;
    store.readText("n2yo_api_key", &context, [&](std::optional<QString> v, QString e) {
        ++answers;
        value = v;
        error = e;
    });
    QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 10000);
    QVERIFY(!value.has_value());
    QCOMPARE(error, KeychainCredentialStore::timeoutText());
    // The job really reached the stand-in: the silence, not a missing service, ended it.
    QVERIFY(m_secrets.calls() > 0);
}

void tst_KeychainSilentService::writeEndsInTimeout() {
    KeychainCredentialStore store(nullptr, kTimeoutMs);
    QObject context;
    int answers = 0;
    QString error;
    store.writeText("n2yo_api_key", "secret", &context, [&](QString e) {
        ++answers;
        error = e;
    });
    QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 10000);
    QCOMPARE(error, KeychainCredentialStore::timeoutText());
}

void tst_KeychainSilentService::noCallbackOnceTheContextIsGone() {
    KeychainCredentialStore store(nullptr, kTimeoutMs);
    int answers = 0;
    {
        QObject context;
        store.readText("n2yo_api_key", &context,
                       [&](std::optional<QString>, QString) { ++answers; });
    }
    QTest::qWait(kTimeoutMs * 2);
    QCOMPARE(answers, 0);
}

SKELVOR_TEST_MAIN(tst_KeychainSilentService)
#include "tst_keychain_silent_service.moc"
