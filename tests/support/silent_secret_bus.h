#pragma once

#include <QDBusVirtualObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private session bus (its own dbus-daemon, no service files, so nothing can be activated
// behind the test's back) on which "org.freedesktop.secrets" is taken by a stand-in that accepts
// every method call on every path and never replies: a keyring that hangs. start() points
// DBUS_SESSION_BUS_ADDRESS at the bus, so it must run before the first keychain job of the
// process (libsecret keeps the connection it makes first).
class SilentSecretBus {
public:
    SilentSecretBus();
    ~SilentSecretBus();

    // Empty on success, else what failed.
    QString start();
    void stop();
    // Method calls the stand-in has swallowed so far.
    int calls() const { return m_service.calls; }

private:
    class Service : public QDBusVirtualObject {
    public:
        QString introspect(const QString&) const override { return {}; }
        bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override;
        int calls = 0;
    };

    QTemporaryDir m_dir;
    QProcess m_bus;
    Service m_service;
    QString m_connectionName = QStringLiteral("silent-secret-service");
};
