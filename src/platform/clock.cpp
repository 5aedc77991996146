#include "clock.h"

namespace {
std::function<QDateTime()>& source() {
    static std::function<QDateTime()> s;
    return s;
}
QDateTime& fixedInstant() {
    static QDateTime t;
    return t;
}
} // namespace

QDateTime Clock::now() {
    if (source())
        return source()().toLocalTime();
    return QDateTime::currentDateTime();
}

QDateTime Clock::nowUtc() { return now().toUTC(); }

qint64 Clock::currentMSecsSinceEpoch() {
    // The instant without a detour through local time, which costs a time-zone lookup.
    if (source())
        return source()().toMSecsSinceEpoch();
    return QDateTime::currentMSecsSinceEpoch();
}

void Clock::setSource(std::function<QDateTime()> s) { source() = std::move(s); }

void Clock::setFixed(const QDateTime& instant) {
    fixedInstant() = instant;
    source() = [] { return fixedInstant(); };
}

void Clock::advance(qint64 msecs) {
    // From wherever the clock stands now, also when it was given a source of its own: the
    // clock then stands still at the moved instant.
    fixedInstant() = now().addMSecs(msecs).toUTC(); // read as an instant without the time zone
    source() = [] { return fixedInstant(); };
}

void Clock::reset() {
    source() = nullptr;
    fixedInstant() = QDateTime();
}
