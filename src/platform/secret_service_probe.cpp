/*
 * Answers whether a Secret Service is present and whether its default collection is locked, always
 * through a callback run from the event loop. instance() hands out a test override when one is
 * set, else a lazily made D-Bus probe. The D-Bus probe asks for the alias's Locked property
 * asynchronously and maps error names to states with stateOfError. A Missing verdict becomes
 * Unknown on a KDE desktop. The fixed probe answers its set state the same delayed way and counts
 * its calls.
 */
#include "secret_service_probe.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>

namespace {
// Set by setInstance. While it is non-null it takes precedence over the built-in probe, and
// nothing here deletes it.
SecretServiceProbe* g_override = nullptr;

// On a Plasma session the credential library talks to KWallet rather than the Secret Service, so
// a missing Secret Service there says nothing about the store the job will use.
bool walletMayServe() {
    // Any occurrence of the text, in any case, matches, so "ubuntu:KDE" counts as well as "KDE".
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP")
        .contains(QLatin1String("KDE"), Qt::CaseInsensitive);
}

// Only Missing is changed; every other state, and the detail text, passes through as it is.
SecretServiceProbe::Result unlessWalletServes(SecretServiceProbe::Result result) {
    if (result.state == SecretServiceProbe::State::Missing && walletMayServe())
        result.state = SecretServiceProbe::State::Unknown;
    return result;
}

// Deliver on the event loop, as a bus answer would come.
void answerLater(QObject* context, SecretServiceProbe::Callback done,
                 SecretServiceProbe::Result result) {
    // The guard drops the answer if `context` is destroyed before the zero-delay timer fires. The
    // timer also has `context` as its receiver, so Qt discards it then as well.
    QPointer<QObject> guard(context);
    QTimer::singleShot(0, context, [guard, done = std::move(done), result] {
        if (guard)
            done(result);
    });
}
} // namespace

SecretServiceProbe* SecretServiceProbe::instance() {
    if (g_override)
        return g_override;
    // A QPointer, so that if the probe is deleted elsewhere, the next call makes a new one instead
    // of handing out a dangling pointer.
    static QPointer<SecretServiceProbe> probe;
    if (!probe)
        probe = new DbusSecretServiceProbe();
    return probe;
}

void SecretServiceProbe::setInstance(SecretServiceProbe* probe) {
    g_override = probe;
}

DbusSecretServiceProbe::DbusSecretServiceProbe(QObject* parent)
    : DbusSecretServiceProbe(QDBusConnection::sessionBus(), parent) {}

DbusSecretServiceProbe::DbusSecretServiceProbe(const QDBusConnection& bus, QObject* parent)
    : SecretServiceProbe(parent), m_bus(bus) {}

SecretServiceProbe::State DbusSecretServiceProbe::stateOfError(const QString& errorName) {
    // Nobody owns the name and nothing can be started for it.
    if (errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        errorName == QLatin1String("org.freedesktop.DBus.Error.Disconnected") ||
        errorName.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn.")))
        return State::Missing;
    if (errorName == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        errorName == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
        errorName == QLatin1String("org.freedesktop.DBus.Error.TimedOut"))
        return State::NoAnswer;
    // The service is there, but the alias leads nowhere: no default collection yet (the
    // keyring daemon answers "Object does not exist at path …" as an unknown method).
    if (errorName == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
        errorName == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
        errorName == QLatin1String("org.freedesktop.Secret.Error.NoSuchObject"))
        return State::NoDefaultCollection;
    return State::Unknown;
}

void DbusSecretServiceProbe::check(QObject* context, int timeoutMs, Callback done) {
    // Without a context, the answer lives as long as the probe itself.
    if (!context)
        context = this;
    // No session bus counts as Missing, with the connection's last error as the detail.
    if (!m_bus.isConnected()) {
        answerLater(context, std::move(done),
                    unlessWalletServes({State::Missing, m_bus.lastError().message()}));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kDefaultCollection),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    // Properties.Get takes the interface name first, then the property name.
    call << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, timeoutMs), context);
    // The bus's own time-out ends the call; the watcher goes with `context`, and its answer
    // with it.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher* w) {
                         // deleteLater rather than delete, because the watcher is still emitting
                         // finished.
                         w->deleteLater();
                         const QDBusMessage reply = w->reply();
                         if (reply.type() == QDBusMessage::ErrorMessage) {
                             done(unlessWalletServes({stateOfError(reply.errorName()),
                                                      reply.errorName() + QStringLiteral(": ") +
                                                          reply.errorMessage()}));
                             return;
                         }
                         const QList<QVariant> args = reply.arguments();
                         if (args.isEmpty()) {
                             done({State::Unknown, QStringLiteral("empty answer")});
                             return;
                         }
                         QVariant value = args.first();
                         // The Get reply wraps the value in a D-Bus variant; it is unwrapped
                         // before the type test, and a plain value is taken as it is.
                         if (value.canConvert<QDBusVariant>())
                             value = value.value<QDBusVariant>().variant();
                         // Only a real boolean counts; a string "true" or an integer gives Unknown
                         // rather than a guess.
                         if (value.metaType().id() != QMetaType::Bool) {
                             done({State::Unknown, QStringLiteral("Locked is not a boolean")});
                             return;
                         }
                         done({value.toBool() ? State::Locked : State::Unlocked, QString()});
                     });
}

void FixedSecretServiceProbe::check(QObject* context, int, Callback done) {
    if (!context)
        context = this;
    ++checks;
    // The timeout is ignored, and the fixed answer carries no detail.
    answerLater(context, std::move(done), {state, QString()});
}
