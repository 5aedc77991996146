/*
 * Runs a private dbus-daemon from a configuration written into a temporary folder, connects to it
 * under a named connection, and serves every object path under /org/freedesktop/secrets from one
 * virtual object that counts method calls and replies according to its Answer. start() writes the
 * configuration, launches the daemon, exports its address, registers the object and then takes the
 * service name. setAnswer() later gives up or retakes that name, and stop() drops the connection
 * and kills the daemon.
 */
#include "fake_secret_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>

namespace {
const char* kService = "org.freedesktop.secrets";
const char* kAlias = "/org/freedesktop/secrets/aliases/default";
} // namespace

// Signals and other non-call messages pass uncounted. Every path returns true, marking the message
// handled, so in Silent mode nothing ever replies.
bool FakeSecretBus::Service::handleMessage(const QDBusMessage& message,
                                           const QDBusConnection& bus) {
    if (message.type() != QDBusMessage::MethodCallMessage)
        return true;
    ++calls;
    if (answer == Answer::Silent)
        return true;
    // Only a Properties.Get of the alias's Locked property, with exactly these two arguments, is
    // the locked question. Any other call, and this one under NoDefaultCollection, gets the error
    // below.
    const bool lockedQuestion =
        message.path() == QLatin1String(kAlias) &&
        message.interface() == QLatin1String("org.freedesktop.DBus.Properties") &&
        message.member() == QLatin1String("Get") &&
        message.arguments() == QList<QVariant>{QStringLiteral("org.freedesktop.Secret.Collection"),
                                               QStringLiteral("Locked")};
    if (lockedQuestion && (answer == Answer::Unlocked || answer == Answer::Locked)) {
        // The boolean goes back wrapped in a variant, as a property Get replies: Locked gives
        // true, Unlocked false.
        bus.send(message.createReply(
            QVariant::fromValue(QDBusVariant(QVariant(answer == Answer::Locked)))));
        return true;
    }
    // As the keyring daemon answers for a path that leads nowhere.
    bus.send(message.createErrorReply(
        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
        QStringLiteral("Object does not exist at path \u201C%1\u201D").arg(message.path())));
    return true;
}

FakeSecretBus::FakeSecretBus() = default;

FakeSecretBus::~FakeSecretBus() {
    stop();
}

QString FakeSecretBus::start(Answer answer) {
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
    // --print-address writes the bus address as one line on standard output, and --nofork keeps
    // the daemon as this child process so stop() can kill it.
    m_bus.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address"});
    if (!m_bus.waitForStarted(5000))
        return QStringLiteral("dbus-daemon could not be started");
    QByteArray address;
    // Output may arrive in pieces, so reading continues until a newline appears or five seconds
    // pass with nothing new.
    while (!address.contains('\n') && m_bus.waitForReadyRead(5000))
        address += m_bus.readAllStandardOutput();
    address = address.trimmed();
    if (address.isEmpty())
        return QStringLiteral("dbus-daemon printed no address");
    m_address = QString::fromUtf8(address);
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, m_connectionName);
    if (!bus.isConnected())
        return bus.lastError().message();
    // SubPath routes calls for every path below this one to the object, the alias included.
    // Registering before the name is taken means a call that arrives once the name is owned
    // already finds the object.
    if (!bus.registerVirtualObject("/org/freedesktop/secrets", &m_service,
                                   QDBusConnection::SubPath))
        return QStringLiteral("cannot register the stand-in object");
    setAnswer(answer);
    // setAnswer() records whether the name was won; for any answer but Absent, not owning it fails
    // the start.
    if (answer != Answer::Absent && !m_ownsName)
        return QStringLiteral("cannot own org.freedesktop.secrets");
    return {};
}

void FakeSecretBus::setAnswer(Answer answer) {
    m_service.answer = answer;
    QDBusConnection bus(m_connectionName);
    // Only moves into or out of Absent touch the bus; switching among the other answers changes
    // just the replies.
    if (answer == Answer::Absent && m_ownsName) {
        bus.unregisterService(kService);
        m_ownsName = false;
    } else if (answer != Answer::Absent && !m_ownsName) {
        m_ownsName = bus.registerService(kService);
    }
}

void FakeSecretBus::stop() {
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_ownsName = false;
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.kill();
        m_bus.waitForFinished(5000);
    }
}
