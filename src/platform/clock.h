#pragma once

#include <QDateTime>
#include <functional>

// Everything that reads "now" goes through here, so tests can put the application on a fixed or
// stepped clock without waiting for real time to pass.
class Clock {
public:
    static QDateTime now();          // local time
    static QDateTime nowUtc();       // the same instant in UTC
    static qint64 currentMSecsSinceEpoch();

    // Test seam: replaces the source of "now"; an empty function restores the system clock.
    static void setSource(std::function<QDateTime()> source);
    // Convenience for tests: a clock that stands still at `instant` until moved.
    static void setFixed(const QDateTime& instant);
    // Moves the clock on from the instant it shows now and leaves it standing there.
    static void advance(qint64 msecs);
    static void reset();
};
