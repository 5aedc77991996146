// A keyring that takes every call and never answers (a locked keyring waiting on a prompt that
// nobody sees) must not leave the application waiting: the real store ends each job with its
// time-out error. The Secret Service here is a silent stand-in on a private bus of this test, so
// the libsecret and QtKeychain code paths are the real ones.
//
// This is its own program because the process-wide session-bus connection that libsecret keeps
// is made once: it has to point at the private bus from the very first keychain job.

#include "support/test_main.h"

#include "platform/credential_store.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Takes every method call on every path and never replies.
class SilentSecretService : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (message.type() == QDBusMessage::MethodCallMessage)
            ++calls;
        return true;
    }
    int calls = 0;
};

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
    QTemporaryDir m_dir;
    QProcess m_bus;
    SilentSecretService m_service;
    QString m_connectionName = QStringLiteral("silent-secret-service");
};

void tst_KeychainSilentService::initTestCase() {
    QVERIFY(m_dir.isValid());
    // A bus with no service files: nothing can be activated behind the stand-in's back.
    const QString config = m_dir.filePath("bus.conf");
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QString("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                       "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                       "<policy context=\"default\"><allow send_destination=\"*\"/>"
                       "<allow receive_sender=\"*\"/>"
                       "<allow own=\"*\"/></policy></busconfig>")
                   .arg(m_dir.path())
                   .toUtf8());
    file.close();

    m_bus.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address"});
    QVERIFY2(m_bus.waitForStarted(5000), "dbus-daemon could not be started");
    QByteArray address;
    while (!address.contains('\n') && m_bus.waitForReadyRead(5000))
        address += m_bus.readAllStandardOutput();
    address = address.trimmed();
    QVERIFY2(!address.isEmpty(), "dbus-daemon printed no address");

    // Before the first keychain job, so that libsecret's bus connection is made to this bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromUtf8(address), m_connectionName);
    QVERIFY2(bus.isConnected(), qPrintable(bus.lastError().message()));
    QVERIFY(bus.registerVirtualObject("/org/freedesktop/secrets", &m_service,
                                      QDBusConnection::SubPath));
    QVERIFY(bus.registerService("org.freedesktop.secrets"));
}

void tst_KeychainSilentService::cleanupTestCase() {
    QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.kill();
        m_bus.waitForFinished(5000);
    }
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
    QVERIFY(m_service.calls > 0);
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
