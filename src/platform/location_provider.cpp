/*
 * Supplies the device position through one process-wide provider, backed by a QtPositioning
 * source. instance() answers a provider set with setInstance, else a default made on first use
 * under the application object. QtLocationProvider starts its source at the first request and
 * keeps the latest valid position with a timer of its age. A request is answered on the next
 * event-loop turn from a fresh enough position, or queued as a waiter. onPosition answers every
 * waiter with the new position; onError answers them with a reason.
 */
#include "platform/location_provider.h"

#include "platform/call_once_with_deadline.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>

namespace {
// A QPointer: an override that gets destroyed reads as null, and instance() falls back to the
// default.
QPointer<LocationProvider> g_override;
QPointer<LocationProvider> g_default;
} // namespace

LocationProvider* LocationProvider::instance() {
    if (g_override)
        return g_override;
    if (!g_default)
        g_default = QtLocationProvider::createDefault(QCoreApplication::instance());
    return g_default;
}

void LocationProvider::setInstance(LocationProvider* provider) {
    g_override = provider;
}

QtLocationProvider::QtLocationProvider(QGeoPositionInfoSource* source, QObject* parent)
    : LocationProvider(parent), m_source(source) {
    if (!m_source)
        return;
    // The provider owns the source from here, so the source is deleted with it.
    m_source->setParent(this);
    m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    m_source->setUpdateInterval(kUpdateIntervalMs);
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this,
            &QtLocationProvider::onPosition);
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, &QtLocationProvider::onError);
}

QtLocationProvider* QtLocationProvider::createDefault(QObject* parent) {
    // GeoClue knows the application by the desktop file name set at start-up.
    return new QtLocationProvider(QGeoPositionInfoSource::createDefaultSource(nullptr), parent);
}

QtLocationProvider::~QtLocationProvider() {
    if (m_source)
        m_source->stopUpdates();
}

bool QtLocationProvider::isLocationServiceEnabled() {
    return m_source &&
           m_source->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
}

// Never answers Granted: Denied once the source has reported an access error, until a valid
// position clears the flag in onPosition.
LocationProvider::Permission QtLocationProvider::checkPermission() {
    return m_accessDenied ? Permission::Denied : Permission::Undetermined;
}

LocationProvider::Permission QtLocationProvider::requestPermission() {
    // The desktop asks the user itself when the service is first used; what it said shows as
    // an access error.
    return checkPermission();
}

void QtLocationProvider::ensureStarted() {
    if (m_started || !m_source)
        return;
    m_started = true;
    m_source->startUpdates();
}

void QtLocationProvider::getCurrentPosition(int timeoutMs, QObject* context,
                                            PositionCallback done) {
    QObject* gate = context ? context : this;
    const quint64 id = ++m_lastWaiter;
    QPointer<QtLocationProvider> self(this);
    // `done` is moved into the once-only wrapper below; this copy lets the deadline handler report
    // the time-out itself.
    const PositionCallback late = done;
    // A negative timeout counts as 0. On the deadline the handler drops this request's waiter by
    // its id, if the provider still lives, and reports the time-out.
    const PositionCallback answer = callOnceWithDeadline<std::optional<LocationFix>, QString>(
        gate, std::max(0, timeoutMs), std::move(done), [self, id, late] {
            if (self)
                self->m_waiters.removeIf([id](const Waiter& w) { return w.id == id; });
            late(std::nullopt, QStringLiteral("The position request timed out"));
        });
    if (!m_source) {
        // Even this immediate answer is posted to the event loop, so the callback never runs
        // inside getCurrentPosition.
        QTimer::singleShot(
            0, gate, [answer] { answer(std::nullopt, QStringLiteral("No location service")); });
        return;
    }
    ensureStarted();
    // Example: with kFreshForMs at 5000, a position 3 s old is answered at once; one 6 s old
    // leaves the request waiting for the next update.
    if (m_latest && m_latestAge.isValid() && m_latestAge.elapsed() <= kFreshForMs) {
        const LocationFix fix = *m_latest;
        QTimer::singleShot(0, gate, [answer, fix] { answer(fix, QString()); });
        return;
    }
    m_waiters.append({id, answer});
}

void QtLocationProvider::onPosition(const QGeoPositionInfo& info) {
    if (!info.isValid() || !info.coordinate().isValid())
        return;
    const QGeoCoordinate c = info.coordinate();
    LocationFix fix{c.latitude(), c.longitude(), c.altitude()};
    if (!std::isfinite(fix.altitude))
        fix.altitude = 0.0;
    // A position proves that access works, so an earlier access error no longer counts as denied.
    m_accessDenied = false;
    m_latest = fix;
    m_latestAge.start();
    answerWaiters(fix, QString());
}

void QtLocationProvider::onError(QGeoPositionInfoSource::Error error) {
    if (error == QGeoPositionInfoSource::NoError)
        return;
    if (error == QGeoPositionInfoSource::AccessError)
        m_accessDenied = true;
    // A time-out of the source's own updates leaves the waiters to their own deadlines.
    if (error == QGeoPositionInfoSource::UpdateTimeoutError)
        return;
    answerWaiters(std::nullopt, error == QGeoPositionInfoSource::AccessError
                                    ? QStringLiteral("Access to the location was denied")
                                    : QStringLiteral("The location service failed"));
}

void QtLocationProvider::answerWaiters(const std::optional<LocationFix>& fix,
                                       const QString& error) {
    // The list is emptied before any callback runs, so a callback that asks again is queued for
    // the next position instead of being answered by this loop.
    const QList<Waiter> waiters = std::exchange(m_waiters, {});
    for (const Waiter& w : waiters)
        w.answer(fix, error);
}
