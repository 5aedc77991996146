/*
 * A fake alert scheduler that records each call and keeps scheduled alerts by id. It answers each
 * scheduling on a later event-loop turn, or only on releaseHeld() while answers are held, and its
 * flags decide whether calls succeed.
 */
#include "fake_alert_scheduler.h"

#include <QTimer>

// Clears the global instance only while it still points here, so a scheduler installed later stays
// in place.
FakeAlertScheduler::~FakeAlertScheduler() {
    if (AlertScheduler::instance() == this)
        AlertScheduler::setInstance(nullptr);
}

bool FakeAlertScheduler::initialise(TapCallback tap) {
    ++initialiseCalls;
    onTap = std::move(tap);
    return initialiseSucceeds;
}

void FakeAlertScheduler::schedule(const AlertRequest& alert, QObject* context,
                                  ScheduleCallback done) {
    requests << alert;
    // A null context is not guarded; a given one is watched, and once it is destroyed its callback
    // is skipped, though the alert is still stored.
    Held held{alert, context, context != nullptr, std::move(done)};
    if (holdAnswers) {
        m_held << held;
        return;
    }
    QTimer::singleShot(0, this, [this, held] { answer(held); });
}

void FakeAlertScheduler::answer(const Held& held) {
    if (available)
        alerts.insert(held.alert.id, held.alert);
    if (held.guarded && !held.context)
        return;
    if (held.done)
        held.done(available);
}

void FakeAlertScheduler::releaseHeld() {
    // The list is copied and cleared first, so callbacks that schedule again while answers are
    // held land in the next release.
    const QList<Held> held = m_held;
    m_held.clear();
    for (const Held& h : held)
        answer(h);
}

bool FakeAlertScheduler::cancel(int id) {
    cancelled << id;
    if (!cancelSucceeds)
        return false;
    alerts.remove(id);
    return true;
}

bool FakeAlertScheduler::cancelAll() {
    ++cancelAllCalls;
    if (!cancelSucceeds)
        return false;
    alerts.clear();
    return true;
}
