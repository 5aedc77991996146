#pragma once

#include <QElapsedTimer>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

// One position of the device; the altitude is in metres, 0 when the fix has none.
struct LocationFix {
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
};

// The device's position as the desktop's location service gives it. Replaceable as a whole
// (setInstance), so that tests and tools feed scripted or replayed positions.
class LocationProvider : public QObject {
    Q_OBJECT
public:
    enum class Permission { Granted, Denied, DeniedForever, Undetermined };
    // The fix, or nothing with the reason in words.
    using PositionCallback = std::function<void(std::optional<LocationFix> fix, QString error)>;

    using QObject::QObject;

    // The application's provider: the one set, else the desktop's, made at first use.
    static LocationProvider* instance();
    // Not owned; nullptr returns to the desktop's.
    static void setInstance(LocationProvider* provider);

    virtual bool isLocationServiceEnabled() = 0;
    virtual Permission checkPermission() = 0;
    virtual Permission requestPermission() = 0;
    // Answers on the event loop within `timeoutMs`, exactly once, unless `context` is gone.
    virtual void getCurrentPosition(int timeoutMs, QObject* context, PositionCallback done) = 0;
};

// The desktop's location service through one QtPositioning source, made once and run with
// startUpdates() every second from the first request on; requests are answered from its latest
// fix, so that a caller asking every second does not start a service request each time. No
// source, or one without a positioning method, is "disabled"; an access error is "denied". The
// desktop has no "denied for ever".
class QtLocationProvider : public LocationProvider {
    Q_OBJECT
public:
    static constexpr int kUpdateIntervalMs = 1000;
    // A fix older than this is not handed out; the request waits for a new one.
    static constexpr qint64 kFreshForMs = 5000;

    // Takes `source` (nullptr: no location service). Without an argument: the system's default.
    explicit QtLocationProvider(QGeoPositionInfoSource* source, QObject* parent = nullptr);
    static QtLocationProvider* createDefault(QObject* parent = nullptr);
    ~QtLocationProvider() override;

    bool isLocationServiceEnabled() override;
    Permission checkPermission() override;
    Permission requestPermission() override;
    void getCurrentPosition(int timeoutMs, QObject* context, PositionCallback done) override;

    QGeoPositionInfoSource* source() const { return m_source; }

private:
    struct Waiter {
        quint64 id = 0;
        PositionCallback answer; // runs once, and not after the caller's context is gone
    };
    void ensureStarted();
    void onPosition(const QGeoPositionInfo& info);
    void onError(QGeoPositionInfoSource::Error error);
    void answerWaiters(const std::optional<LocationFix>& fix, const QString& error);

    QPointer<QGeoPositionInfoSource> m_source;
    bool m_started = false;
    bool m_accessDenied = false;
    std::optional<LocationFix> m_latest;
    QElapsedTimer m_latestAge;
    QList<Waiter> m_waiters;
    quint64 m_lastWaiter = 0;
};
