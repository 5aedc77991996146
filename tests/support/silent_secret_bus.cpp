/*
 * Runs a private dbus-daemon from a configuration written into a temporary folder, reads back the
 * address it prints, points the session bus variable at it, and then, on a named connection of its
 * own, claims the secrets service name with an object that swallows calls. start() reports what
 * failed as text and returns an empty string on success. stop() drops the connection before
 * killing the daemon.
 */
#include "silent_secret_bus.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QFile>

bool SilentSecretBus::Service::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    // Only method calls are counted, but true is returned for every message, so each one counts as
    // handled and no reply is ever sent back.
    if (message.type() == QDBusMessage::MethodCallMessage)
        ++calls;
    return true;
}

SilentSecretBus::SilentSecretBus() = default;

SilentSecretBus::~SilentSecretBus() {
    stop();
}

QString SilentSecretBus::start() {
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    const QString config = m_dir.filePath("bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the bus configuration");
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
    if (!m_bus.waitForStarted(5000))
        return QStringLiteral("dbus-daemon could not be started");
    QByteArray address;
    // The daemon prints its address as one line. Reading stops at the first newline or after 5 s
    // without output, so a daemon that prints nothing ends in the empty-address error below.
    while (!address.contains('\n') && m_bus.waitForReadyRead(5000))
        address += m_bus.readAllStandardOutput();
    address = address.trimmed();
    if (address.isEmpty())
        return QStringLiteral("dbus-daemon printed no address");
    // Set before connecting, so session bus connections the process opens later reach this daemon
    // instead of the user's.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromUtf8(address), m_connectionName);
    if (!bus.isConnected())
        return bus.lastError().message();
    // SubPath makes the object answer for this path and every path below it.
    if (!bus.registerVirtualObject("/org/freedesktop/secrets", &m_service,
                                   QDBusConnection::SubPath))
        return QStringLiteral("cannot register the stand-in object");
    if (!bus.registerService("org.freedesktop.secrets"))
        return QStringLiteral("cannot own org.freedesktop.secrets");
    return {};
}

void SilentSecretBus::stop() {
    QDBusConnection::disconnectFromBus(m_connectionName);
    // The destructor calls stop() again; this check skips a daemon that has already been killed.
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.kill();
        m_bus.waitForFinished(5000);
    }
}
