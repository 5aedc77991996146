#include "app/alerts/notification_service.h"

#include "app/alerts/notification_settings_manager.h"
#include "app/settings/preference_keys.h"

#include "app/log_categories.h"

#include "platform/alert_scheduler.h"
#include "platform/clock.h"
#include "platform/preferences.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

QStringList storedList() {
    return Preferences::instance()
        ->getStringList(PrefKeys::scheduledNotifications)
        .value_or(QStringList());
}

// Every change of the stored list works on the entries as stored: entries that cannot be decoded
// are kept as they are (the listing answers nothing while one is there, but no change may wipe
// the others), and records whose AOS has passed are dropped. `remove` picks records to take out.
QStringList changedList(const QStringList& stored,
                         const std::function<bool(const ScheduledNotification&)>& remove) {
    const QDateTime now = Clock::now();
    QStringList kept;
    for (const QString& entry : stored) {
        const auto record = ScheduledNotification::fromJsonText(entry);
        if (record && (record->aosTime <= now || (remove && remove(*record))))
            continue;
        kept << entry;
    }
    return kept;
}

// Stores the list; on failure the store's memory is set back to `previous`, so that what this
// session lists stays what the file holds.
bool writeList(const QStringList& next, const QStringList& previous) {
    Preferences* prefs = Preferences::instance();
    try {
        prefs->setStringList(PrefKeys::scheduledNotifications, next);
        return true;
    } catch (const PreferencesError& e) {
        qCWarning(lcAlerts) << "The alert list could not be stored:" << e.what();
        try {
            prefs->setStringList(PrefKeys::scheduledNotifications, previous);
        } catch (const PreferencesError&) {
            // Expected: the file still cannot be written; memory holds `previous` again.
        }
        return false;
    }
}

QString oneDecimal(double v) {
    return QString::number(v, 'f', 1);
}

} // namespace

NotificationService& NotificationService::_instance() {
    // Lives until the process ends, like the scheduler it drives.
    static NotificationService* service = new NotificationService();
    return *service;
}

NotificationService::NotificationService(AlertScheduler* scheduler, QObject* parent)
    : QObject(parent), _notifications(scheduler) {}

AlertScheduler* NotificationService::scheduler() const {
    return _notifications ? _notifications : AlertScheduler::instance();
}

void NotificationService::_onNotificationTapped(const QString&) {
    // A tap only brings the desktop's attention to the application; there is nothing to open.
}

void NotificationService::initialize() {
    if (_initialized)
        return;
    try {
        // Alerts are handed over as instants, so no zone needs loading: QTimeZone reads the
        // system's database when asked.
        if (!scheduler()->initialise(&NotificationService::_onNotificationTapped))
            return;
        _requestPermissions(); // the desktop asks no permission to notify
        _initialized = true;
    } catch (const std::exception& e) {
        qCWarning(lcAlerts) << "An alert operation failed:" << e.what();
        // Left uninitialised: the next scheduling tries again.
    }
}

quint32 NotificationService::fnv1a32(const QByteArray& bytes) {
    quint32 hash = 2166136261u;
    for (const char c : bytes) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    return hash;
}

int NotificationService::_generateNotificationId(const QString& satelliteName,
                                                 const QDateTime& aosTime) {
    const QString text = satelliteName + QString::number(aosTime.toMSecsSinceEpoch());
    return int(fnv1a32(text.toUtf8()) % 0x7FFFFFFFu);
}

QString NotificationService::_formatTime(const QDateTime& time) {
    return QStringLiteral("%1:%2")
        .arg(time.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(time.time().minute(), 2, 10, QLatin1Char('0'));
}

void NotificationService::schedulePassNotification(
    const QDateTime& givenAos, const QString& duration, bool playSound, bool enableVibration,
    int minutesBefore, double aosAzimuth, double losAzimuth, double maxElevation,
    const QString& satelliteName, QObject* context, ScheduleCallback done) {
    QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    // Always answered from the event loop, never from inside this call.
    auto answer = [this, guard, guarded, done](bool ok) {
        QTimer::singleShot(0, this, [guard, guarded, done, ok] {
            if ((guarded && !guard) || !done)
                return;
            done(ok);
        });
    };

    // The record, its texts and the alert's words are in local time; an AOS handed over in UTC
    // (as the pass records give it) would otherwise be stored with a zone and shown in UTC.
    const QDateTime aosTime = givenAos.toLocalTime();
    try {
        if (!_initialized)
            initialize();
        if (!_initialized || !aosTime.isValid()) {
            answer(false);
            return;
        }
        const QDateTime alertTime = aosTime.addSecs(-60LL * minutesBefore);
        if (alertTime < Clock::now()) {
            answer(false);
            return;
        }
        const int id = _generateNotificationId(satelliteName, aosTime);

        NotificationSettingsManager& settings = NotificationSettingsManager::_instance();
        const bool soundSetting = settings.isSoundEnabled();
        const bool vibrationSetting = settings.isVibrationEnabled();

        const QString at = _formatTime(aosTime);
        AlertRequest alert;
        alert.id = id;
        alert.fireAt = alertTime.toUTC();
        // An alert that falls due late (the application was closed) is still worth showing
        // until the pass begins.
        alert.expiresAt = aosTime.toUTC();
        alert.title =
            QStringLiteral("\U0001F6F0\uFE0F ") + satelliteName + QStringLiteral(" Pass Alert");
        alert.body = QStringLiteral("AOS in %1 minutes at %2").arg(minutesBefore).arg(at);
        alert.expandedText = QStringLiteral("AOS in %1 min at %2").arg(minutesBefore).arg(at) +
                             QStringLiteral("\nMax Elevation: ") + oneDecimal(maxElevation) +
                             QStringLiteral("°\nAOS: ") + oneDecimal(aosAzimuth) +
                             QStringLiteral("° / LOS: ") + oneDecimal(losAzimuth) +
                             QStringLiteral("°\nDuration: ") + duration;
        // The caller passes the stored choices; a choice switched off in either place stays off.
        alert.playSound = playSound && soundSetting;
        alert.enableVibration = enableVibration && vibrationSetting;
        nlohmann::ordered_json payload;
        payload["satelliteName"] = satelliteName.toStdString();
        payload["aosTime"] = ScheduledNotification::isoText(aosTime).toStdString();
        alert.payload = QString::fromStdString(payload.dump());

        const ScheduledNotification record{QString::number(id), satelliteName, aosTime,
                                           alertTime,           maxElevation,  aosAzimuth,
                                           losAzimuth,          duration,      minutesBefore};

        scheduler()->schedule(alert, this, [this, record, id, answer](bool scheduled) {
            if (!scheduled) {
                answer(false);
                return;
            }
            // An earlier record of the same pass (same id) still stands for this alert.
            bool listed = false;
            try {
                for (const QString& entry : storedList()) {
                    const auto r = ScheduledNotification::fromJsonText(entry);
                    listed = listed || (r && r->id == record.id);
                }
            } catch (const std::exception& e) {
                qCWarning(lcAlerts) << "An alert operation failed:" << e.what();
                listed = false;
            }
            // The list is read again only now, after the wait, so alerts set in quick
            // succession each add to what the other one wrote.
            if (!_saveNotification(record)) {
                // An alert that cannot be listed could never be cancelled: withdraw it.
                if (!listed)
                    scheduler()->cancel(id);
                answer(false);
                return;
            }
            answer(true);
        });
    } catch (const std::exception& e) {
        qCWarning(lcAlerts) << "An alert operation failed:" << e.what();
        answer(false);
    }
}

bool NotificationService::_saveNotification(const ScheduledNotification& record) {
    try {
        const QStringList stored = storedList();
        QStringList list = changedList(stored, {});
        list << record.toJsonText();
        return writeList(list, stored);
    } catch (const std::exception& e) {
        qCWarning(lcAlerts) << "An alert operation failed:" << e.what();
        return false;
    }
}

QList<ScheduledNotification> NotificationService::getScheduledNotifications() {
    try {
        const QStringList stored = storedList();
        const QDateTime now = Clock::now();
        QList<ScheduledNotification> kept;
        QStringList keptEntries;
        for (const QString& entry : stored) {
            const auto record = ScheduledNotification::fromJsonText(entry);
            if (!record)
                return {};
            if (record->aosTime > now) {
                kept << *record;
                keptEntries << entry;
            }
        }
        if (keptEntries.size() != stored.size() && !writeList(keptEntries, stored))
            return {};
        std::stable_sort(kept.begin(), kept.end(),
                         [](const ScheduledNotification& a, const ScheduledNotification& b) {
                             return a.aosTime < b.aosTime;
                         });
        return kept;
    } catch (const std::exception& e) {
        qCWarning(lcAlerts) << "An alert operation failed:" << e.what();
        return {};
    }
}

bool NotificationService::_removeNotification(const QString& id) {
    try {
        const QStringList stored = storedList();
        const QStringList kept =
            changedList(stored, [&id](const ScheduledNotification& r) { return r.id == id; });
        return kept == stored || writeList(kept, stored);
    } catch (const std::exception& e) {
        qCWarning(lcAlerts) << "An alert operation failed:" << e.what();
        return false;
    }
}

bool NotificationService::cancelNotification(const QString& id) {
    try {
        bool isNumber = false;
        const int alertId = id.toInt(&isNumber, 10);
        if (!isNumber)
            return false;
        if (!scheduler()->cancel(alertId))
            return false;
        return _removeNotification(id);
    } catch (const std::exception& e) {
        qCWarning(lcAlerts) << "An alert operation failed:" << e.what();
        return false;
    }
}

bool NotificationService::cancelAllNotifications(Records records) {
    try {
        // The records go only once their alerts are gone, so none fires unlisted.
        if (!scheduler()->cancelAll())
            return false;
    } catch (const std::exception& e) {
        qCWarning(lcAlerts) << "The scheduled alerts could not be cancelled:" << e.what();
        return false;
    }
    if (records == Records::Keep)
        return true;
    std::optional<QStringList> stored;
    try {
        stored = storedList();
    } catch (const std::exception& e) {
        qCWarning(lcAlerts) << "An alert operation failed:" << e.what();
        stored.reset(); // a value of another type goes all the same
    }
    try {
        Preferences::instance()->remove(PrefKeys::scheduledNotifications);
    } catch (const std::exception& e) {
        qCWarning(lcAlerts) << "An alert operation failed:" << e.what();
        if (stored)
            writeList(*stored, *stored); // memory back to what the file holds
        return false;
    }
    return true;
}
