#include "alert_scheduler.h"

#include "app_paths.h"
#include "clock.h"
#include "json_file.h"
#include "platform_log_categories.h"

#include <QDBusAbstractInterface>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <sys/stat.h>

#include <algorithm>
#include <limits>

// The notification server's interface, declared so that its signals can be connected with
// pointer-to-member connects (the base class subscribes to the bus signal of the same name).
class NotificationsProxy : public QDBusAbstractInterface {
    Q_OBJECT
public:
    NotificationsProxy(const QDBusConnection& connection, QObject* parent)
        : QDBusAbstractInterface(QStringLiteral("org.freedesktop.Notifications"),
                                 QStringLiteral("/org/freedesktop/Notifications"),
                                 "org.freedesktop.Notifications", connection, parent) {}

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);
};

namespace {

const QString kNotificationsService = QStringLiteral("org.freedesktop.Notifications");

AlertScheduler* g_override = nullptr;
constexpr int kFormatVersion = 1;

qint64 _msecs(const QDateTime& t) {
    return t.isValid() ? t.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

QJsonObject _encode(const AlertRequest& a) {
    QJsonObject o;
    o.insert("id", a.id);
    o.insert("fireAt", QJsonValue(a.fireAt.toMSecsSinceEpoch()));
    if (a.expiresAt.isValid())
        o.insert("expiresAt", QJsonValue(a.expiresAt.toMSecsSinceEpoch()));
    o.insert("title", a.title);
    o.insert("body", a.body);
    o.insert("expandedText", a.expandedText);
    o.insert("playSound", a.playSound);
    o.insert("enableVibration", a.enableVibration);
    o.insert("payload", a.payload);
    return o;
}

std::optional<AlertRequest> _decode(const QJsonValue& v) {
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    if (!o.value("id").isDouble() || !o.value("fireAt").isDouble())
        return std::nullopt;
    AlertRequest a;
    a.id = o.value("id").toInt();
    a.fireAt = QDateTime::fromMSecsSinceEpoch(o.value("fireAt").toInteger(), Qt::UTC);
    if (o.value("expiresAt").isDouble())
        a.expiresAt = QDateTime::fromMSecsSinceEpoch(o.value("expiresAt").toInteger(), Qt::UTC);
    a.title = o.value("title").toString();
    a.body = o.value("body").toString();
    a.expandedText = o.value("expandedText").toString();
    a.playSound = o.value("playSound").toBool(true);
    a.enableVibration = o.value("enableVibration").toBool(true);
    a.payload = o.value("payload").toString();
    return a;
}

} // namespace

AlertScheduler* AlertScheduler::instance() {
    if (g_override)
        return g_override;
    static QPointer<AlertScheduler> scheduler;
    if (!scheduler)
        scheduler = new DbusAlertScheduler();
    return scheduler;
}

void AlertScheduler::setInstance(AlertScheduler* scheduler) {
    g_override = scheduler;
}

DbusAlertScheduler::DbusAlertScheduler(const QString& queueFile, QObject* parent)
    : AlertScheduler(parent), m_queueFile(queueFile) {
    // A connection of its own: replies and signals reach it on the event loop even when the
    // notification server lives on the application's default connection (as in tests).
    static int serial = 0;
    m_connectionName = QStringLiteral("skelvor-alerts-%1").arg(++serial);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DbusAlertScheduler::checkDue);
}

DbusAlertScheduler::~DbusAlertScheduler() {
    if (g_override == this)
        g_override = nullptr;
    if (m_proxy) {
        delete m_proxy;
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
}

QString DbusAlertScheduler::defaultQueueFile() {
    const QString folder = AppPaths::appDataFolder();
    if (folder.isEmpty()) {
        // Never a path at the root of the file system: the alerts are kept in memory instead.
        qCWarning(lcAlerts) << "The application-data folder could not be created; alerts are"
                               " kept in memory until the application closes";
        return {};
    }
    return folder + QStringLiteral("/alert_queue.json");
}

NotificationsProxy* DbusAlertScheduler::proxy() {
    if (!m_proxy) {
        const QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
        m_proxy = new NotificationsProxy(bus, this);
        m_proxy->setTimeout(kServerTimeoutMs);
        connect(m_proxy, &NotificationsProxy::ActionInvoked, this, [this](uint id, const QString&) {
            auto it = m_shownPayloads.constFind(id);
            if (it != m_shownPayloads.constEnd() && m_onTap)
                m_onTap(*it);
        });
        connect(m_proxy, &NotificationsProxy::NotificationClosed, this,
                [this](uint id, uint) { m_shownPayloads.remove(id); });
        // A server that starts after an alert fell due gets the waiting alerts at once.
        auto* watcher = new QDBusServiceWatcher(kNotificationsService, bus,
                                                QDBusServiceWatcher::WatchForRegistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceRegistered, this,
                &DbusAlertScheduler::checkDue);
    }
    return m_proxy;
}

bool DbusAlertScheduler::initialise(TapCallback onTap) {
    m_onTap = std::move(onTap);
    if (!ensureLoaded())
        return false;
    proxy(); // listens for taps on alerts shown from now on
    // What fell due while the application was closed is shown now, or dropped if expired.
    checkDue();
    return true;
}

bool DbusAlertScheduler::ensureLoaded() {
    if (!m_loaded)
        m_loaded = load();
    return m_loaded;
}

bool DbusAlertScheduler::load() {
    if (m_queueFile.isEmpty())
        return true; // a queue in memory only
    QJsonDocument doc;
    const JsonFile::ReadResult file = JsonFile::read(m_queueFile, [&doc](const QByteArray& bytes) {
        QJsonParseError err{};
        doc = QJsonDocument::fromJson(bytes, &err);
        return err.error == QJsonParseError::NoError && doc.isObject();
    });
    if (file.status == JsonFile::ReadResult::Status::Unreadable)
        return false;
    if (file.status != JsonFile::ReadResult::Status::Loaded)
        return true;
    m_queue.clear();
    for (const QJsonValue& v : doc.object().value("alerts").toArray()) {
        if (auto a = _decode(v))
            m_queue << *a;
    }
    return true;
}

bool DbusAlertScheduler::save() {
    QJsonArray alerts;
    for (const AlertRequest& a : std::as_const(m_queue))
        alerts.append(_encode(a));
    QJsonObject root;
    root.insert("version", kFormatVersion);
    root.insert("alerts", alerts);
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Compact);
    if (m_queueFile.isEmpty())
        return true; // a queue in memory only
    const QString error = JsonFile::write(m_queueFile, bytes);
    if (!error.isEmpty())
        qCWarning(lcAlerts) << "The alert queue could not be written:" << error;
    return error.isEmpty();
}

void DbusAlertScheduler::schedule(const AlertRequest& alert, QObject* context,
                                  ScheduleCallback done) {
    QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    auto answer = [guard, guarded, done](bool ok) {
        if (guarded && !guard)
            return;
        if (done)
            done(ok);
    };
    if (!alert.fireAt.isValid() || !ensureLoaded()) {
        QTimer::singleShot(0, this, [answer] { answer(false); });
        return;
    }
    // A desktop without a notification server would never show the alert: refuse it now.
    auto* watcher = new QDBusPendingCallWatcher(proxy()->asyncCall("GetServerInformation"), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, alert, answer](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                if (w->isError()) {
                    answer(false);
                    return;
                }
                const QList<AlertRequest> before = m_queue;
                m_queue.erase(
                    std::remove_if(m_queue.begin(), m_queue.end(),
                                   [&](const AlertRequest& a) { return a.id == alert.id; }),
                    m_queue.end());
                m_queue << alert;
                m_refused.remove(alert.id);
                if (!save()) {
                    m_queue = before;
                    answer(false);
                    return;
                }
                arm();
                answer(true);
            });
}

bool DbusAlertScheduler::cancel(int id) {
    if (!ensureLoaded())
        return false;
    const QList<AlertRequest> before = m_queue;
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [id](const AlertRequest& a) { return a.id == id; }),
                  m_queue.end());
    m_refused.remove(id);
    if (m_queue.size() == before.size())
        return true;
    if (!save()) {
        m_queue = before;
        return false;
    }
    arm();
    return true;
}

bool DbusAlertScheduler::cancelAll() {
    if (!ensureLoaded())
        return false;
    if (m_queue.isEmpty())
        return true;
    const QList<AlertRequest> before = m_queue;
    m_queue.clear();
    m_refused.clear();
    if (!save()) {
        m_queue = before;
        return false;
    }
    arm();
    return true;
}

void DbusAlertScheduler::checkDue() {
    if (!ensureLoaded())
        return;
    const qint64 now = Clock::currentMSecsSinceEpoch();
    QList<AlertRequest> kept;
    QList<AlertRequest> due;
    for (const AlertRequest& a : std::as_const(m_queue)) {
        if (_msecs(a.fireAt) > now) {
            kept << a;
            continue;
        }
        // One that falls due now is shown even when it expires at that very moment (an alert at
        // AOS itself); a late one only while it has not expired.
        const bool onTime = now - _msecs(a.fireAt) < kOnTimeMs;
        if (!a.expiresAt.isValid() || onTime || _msecs(a.expiresAt) > now) {
            kept << a;
            if (!m_delivering.contains(a.id))
                due << a;
        } else {
            qCInfo(lcAlerts) << "Alert" << a.id << "expired before it could be shown";
        }
    }
    if (kept.size() != m_queue.size()) {
        m_queue = kept;
        // Should this write fail, the file still lists them and the next start drops them again.
        save();
    }
    // Due alerts stay queued until the server has taken them, so one that no server answers is
    // neither lost nor shown twice.
    for (const AlertRequest& a : std::as_const(due))
        deliver(a);
    arm();
}

void DbusAlertScheduler::arm() {
    m_timer.stop();
    if (m_queue.isEmpty())
        return;
    const qint64 now = Clock::currentMSecsSinceEpoch();
    qint64 next = std::numeric_limits<qint64>::max();
    for (const AlertRequest& a : std::as_const(m_queue)) {
        qint64 at = _msecs(a.fireAt);
        if (at <= now) {
            // Due already: handed over right now, waiting for a server, or not tried yet.
            if (m_delivering.contains(a.id))
                continue;
            at = m_refused.contains(a.id) ? now + kRetryMs : now;
        }
        next = std::min(next, at);
    }
    if (next == std::numeric_limits<qint64>::max())
        return; // only alerts in flight: their answer arms the timer again
    const qint64 delay = std::clamp<qint64>(next - now, 0, kMaxSleepMs);
    m_timer.start(int(delay));
}

void DbusAlertScheduler::deliver(const AlertRequest& alert) {
    m_delivering.insert(alert.id);
    m_refused.remove(alert.id);
    auto* watcher = new QDBusPendingCallWatcher(proxy()->asyncCall("GetCapabilities"), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, alert](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<QStringList> caps = *w;
                // Servers that read markup in the body get it escaped; without an answer,
                // escaping is the safe side.
                const bool markup =
                    caps.isError() || caps.value().contains(QStringLiteral("body-markup"));
                sendNotify(alert, markup);
            });
}

void DbusAlertScheduler::sendNotify(const AlertRequest& alert, bool serverReadsMarkup) {
    const QString appId = QString::fromLatin1(AppPaths::kAppId);
    const QString appName = QString::fromLatin1(kApplicationName);
    // The desktop shows one body; it gets the longer text where there is one.
    QString body = alert.expandedText.isEmpty() ? alert.body : alert.expandedText;
    if (serverReadsMarkup)
        body = body.toHtmlEscaped();
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), appId);
    if (alert.playSound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    const QStringList actions{QStringLiteral("default"), QStringLiteral("Open")};

    auto* watcher =
        new QDBusPendingCallWatcher(proxy()->asyncCall("Notify", appName, uint(0), appId,
                                                       alert.title, body, actions, hints, int(-1)),
                                    this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, alert](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                m_delivering.remove(alert.id);
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    qCWarning(lcAlerts).noquote()
                        << "Alert" << alert.id
                        << "could not be shown, kept for a retry:" << reply.error().name()
                        << reply.error().message();
                    m_refused.insert(alert.id);
                    arm();
                    return;
                }
                m_shownPayloads.insert(reply.value(), alert.payload);
                delivered(alert);
            });
}

void DbusAlertScheduler::delivered(const AlertRequest& alert) {
    // Only this very alert leaves: one set again under the same id meanwhile stays.
    const auto before = m_queue.size();
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [&](const AlertRequest& a) {
                                     return a.id == alert.id && a.fireAt == alert.fireAt &&
                                            a.title == alert.title;
                                 }),
                  m_queue.end());
    // Should this write fail, the next start shows it once more if it has not expired: a
    // repeat, never a loss.
    if (m_queue.size() != before)
        save();
    arm();
}

#include "alert_scheduler.moc"
