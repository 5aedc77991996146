#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

// One alert handed to the scheduler.
struct AlertRequest {
    int id = 0;          // the same id replaces an alert set before
    QDateTime fireAt;    // when the alert is shown
    QDateTime expiresAt; // an alert that falls due late is shown only before this (may be unset)
    QString title;
    QString body;
    QString expandedText; // the longer text shown where the desktop expands an alert
    bool playSound = true;
    bool enableVibration = true; // desktops have no vibration; kept for the caller's choice
    QString payload;             // handed back to the tap callback
};

// The local-notification scheduler: alerts set ahead of time and shown by the desktop when they
// fall due.
class AlertScheduler : public QObject {
    Q_OBJECT
public:
    using TapCallback = std::function<void(const QString& payload)>;
    using ScheduleCallback = std::function<void(bool scheduled)>;

    using QObject::QObject;

    // Prepares the scheduler; false when it cannot work at all.
    virtual bool initialise(TapCallback onTap) = 0;
    // Sets an alert. `done` runs on the event loop (not at all once a given `context` is gone):
    // false when the alert could not be set, for example because the desktop shows none.
    virtual void schedule(const AlertRequest& alert, QObject* context, ScheduleCallback done) = 0;
    // Removes an alert that has not fired yet; true also when none had that id.
    virtual bool cancel(int id) = 0;
    // Removes every alert that has not fired yet.
    virtual bool cancelAll() = 0;

    // The application's scheduler (DbusAlertScheduler over the application-data folder).
    static AlertScheduler* instance();
    // Test seam: replaces the application's scheduler (the caller keeps ownership).
    static void setInstance(AlertScheduler* scheduler);
};

class NotificationsProxy;

// The Linux desktop has no service that shows a notification at a later time, so this keeps its
// own queue and hands each alert to the notification server (org.freedesktop.Notifications) when
// it falls due. Alerts therefore fire while the application runs. The queue is a file of its own
// (JSON, written atomically, mode 0600), read again at every start: an alert that fell due while
// the application was closed is shown then if it has not expired yet, and dropped otherwise.
// An alert leaves the queue only once the server has taken it: while no server answers, a due
// alert waits and is shown when one appears on the bus (or at the next retry), until it expires.
// Without a queue file (the application-data folder could not be made) the queue lives in memory.
//
// "Now" comes from Clock. The timer never sleeps longer than a minute, so neither a suspended
// machine nor a long wait makes an alert late by more than that.
class DbusAlertScheduler : public AlertScheduler {
    Q_OBJECT
public:
    static constexpr int kMaxSleepMs = 60 * 1000;
    static constexpr int kServerTimeoutMs = 8000;
    // An alert shown this soon after its moment is on time, not late.
    static constexpr int kOnTimeMs = 5000;
    // How often a due alert that no server took is offered again.
    static constexpr int kRetryMs = 30 * 1000;
    // The name every alert carries on the desktop; the application id goes in the
    // "desktop-entry" hint, which lets the desktop find the icon and group the alerts.
    static constexpr const char* kApplicationName = "Skelvor";

    explicit DbusAlertScheduler(const QString& queueFile = defaultQueueFile(),
                                QObject* parent = nullptr);
    ~DbusAlertScheduler() override;

    // The queue file in the application-data folder; empty when that folder cannot be made.
    static QString defaultQueueFile();

    bool initialise(TapCallback onTap) override;
    void schedule(const AlertRequest& alert, QObject* context, ScheduleCallback done) override;
    bool cancel(int id) override;
    bool cancelAll() override;

    // Shows what has fallen due by Clock's present moment and sets the timer again. The timer
    // calls it; tests call it after moving the clock.
    void checkDue();

    // The alerts waiting, in the order they were set.
    QList<AlertRequest> pending() const { return m_queue; }
    // Milliseconds until the next wake-up, or -1 when nothing waits.
    int nextWakeInMs() const { return m_timer.isActive() ? m_timer.remainingTime() : -1; }
    // Alerts handed to the server whose answer has not come yet.
    int deliveriesInFlight() const { return int(m_delivering.size()); }

private:
    bool ensureLoaded();
    bool load();
    bool save();
    NotificationsProxy* proxy();
    void arm();
    void deliver(const AlertRequest& alert);
    void sendNotify(const AlertRequest& alert, bool serverReadsMarkup);
    void delivered(const AlertRequest& alert);

    QString m_queueFile;
    QString m_connectionName;
    bool m_loaded = false;
    QList<AlertRequest> m_queue;
    TapCallback m_onTap;
    QTimer m_timer;
    NotificationsProxy* m_proxy = nullptr;
    QHash<uint, QString> m_shownPayloads; // server's notification id -> payload
    QSet<int> m_delivering;               // ids handed to the server, not yet answered
    QSet<int> m_refused;                  // ids no server took at the last try
};
