#pragma once

#include <QDBusVirtualObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private session bus (its own dbus-daemon, no service files, so nothing can be activated
// behind the test's back) with a stand-in for the desktop's Secret Service. By default the
// stand-in takes "org.freedesktop.secrets" and accepts every method call on every path without
// ever replying: a keyring that hangs. It can instead answer the default collection's "Locked"
// property, answer that there is no default collection, or leave the name to nobody.
// start() points DBUS_SESSION_BUS_ADDRESS at the bus, so it must run before the first keychain
// job and the first use of the session bus in the process (libsecret and Qt keep the connection
// they make first).
class FakeSecretBus {
public:
    enum class Answer { Silent, Unlocked, Locked, NoDefaultCollection, Absent };

    FakeSecretBus();
    ~FakeSecretBus();

    // Empty on success, else what failed.
    QString start(Answer answer = Answer::Silent);
    void stop();
    // Changes how the stand-in answers from now on; Absent gives up the service name.
    void setAnswer(Answer answer);
    // Method calls the stand-in has taken so far.
    int calls() const { return m_service.calls; }
    QString address() const { return m_address; }

private:
    class Service : public QDBusVirtualObject {
    public:
        QString introspect(const QString&) const override { return {}; }
        bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override;
        int calls = 0;
        Answer answer = Answer::Silent;
    };

    QTemporaryDir m_dir;
    QProcess m_bus;
    Service m_service;
    QString m_address;
    bool m_ownsName = false;
    QString m_connectionName = QStringLiteral("fake-secret-service");
};
