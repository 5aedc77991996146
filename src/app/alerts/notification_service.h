#pragma once

#include "app/alerts/notification_model.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class AlertScheduler;

// Pass alerts: sets them with the local-notification scheduler, keeps a record of each one in the
// preferences list "scheduled_notifications", lists the coming ones and cancels them. It never
// raises: failures answer false or an empty list.
class NotificationService : public QObject {
    Q_OBJECT
public:
    using ScheduleCallback = std::function<void(bool scheduled)>;

    static NotificationService& _instance();

    // `scheduler` nullptr: the application's scheduler (AlertScheduler::instance()).
    explicit NotificationService(AlertScheduler* scheduler = nullptr, QObject* parent = nullptr);

    // Prepares the scheduler once; a failure leaves the service uninitialised, and the next
    // scheduling tries again. Never fails towards the caller.
    void initialize();
    bool isInitialized() const { return _initialized; }

    // Sets an alert `minutesBefore` minutes before `aosTime` (local time) and stores its record.
    // `done(true)` when both happened; false when the alert moment has passed, the scheduler
    // refused or failed, or the record could not be stored (the alert is then withdrawn).
    // `done` runs on the event loop, and not at all once a given `context` is gone.
    void schedulePassNotification(const QDateTime& aosTime, const QString& duration, bool playSound,
                                  bool enableVibration, int minutesBefore, double aosAzimuth,
                                  double losAzimuth, double maxElevation,
                                  const QString& satelliteName, QObject* context,
                                  ScheduleCallback done);

    // The records of coming alerts (AOS after now), earliest AOS first; past ones are dropped
    // from the store. Empty on any failure, including an entry that cannot be decoded.
    QList<ScheduledNotification> getScheduledNotifications();

    // Cancels the alert and removes its records. False only when `id` is not a number, the
    // scheduler's cancel fails or the store fails; true also when no record had that id.
    bool cancelNotification(const QString& id);

    // Cancels every alert the scheduler holds and removes the stored list, unless `records` is
    // Keep: the settings page's reset empties the whole store right after, and no alert may fire
    // that is no longer listed. False when the scheduler or the store failed.
    enum class Records { Remove, Keep };
    bool cancelAllNotifications(Records records = Records::Remove);

    // The id of a pass's alert: FNV-1a (32 bit) of the satellite name followed by the AOS in
    // whole milliseconds since the epoch, reduced modulo 0x7FFFFFFF. Stable across runs.
    static int _generateNotificationId(const QString& satelliteName, const QDateTime& aosTime);
    static quint32 fnv1a32(const QByteArray& bytes);
    // "HH:mm" of the time as given.
    static QString _formatTime(const QDateTime& time);

private:
    AlertScheduler* scheduler() const;
    static void _onNotificationTapped(const QString& payload);
    void _requestPermissions() {}
    bool _saveNotification(const ScheduledNotification& record);
    bool _removeNotification(const QString& id);

    AlertScheduler* _notifications;
    bool _initialized = false;
};
