#pragma once

#include "platform/alert_scheduler.h"

#include <QList>
#include <QMap>

// A scheduler that keeps alerts in memory and answers from the event loop. It can refuse every
// scheduling (`available`), fail its cancels, or hold its answers until `releaseHeld()`.
class FakeAlertScheduler : public AlertScheduler {
    Q_OBJECT
public:
    using AlertScheduler::AlertScheduler;
    ~FakeAlertScheduler() override;

    bool initialise(TapCallback onTap) override;
    void schedule(const AlertRequest& alert, QObject* context, ScheduleCallback done) override;
    bool cancel(int id) override;
    bool cancelAll() override;

    // Answers every held scheduling now, in the order asked.
    void releaseHeld();
    int heldCount() const { return int(m_held.size()); }

    bool available = true; // false: every scheduling answers false
    bool initialiseSucceeds = true;
    bool cancelSucceeds = true;
    bool holdAnswers = false;

    QMap<int, AlertRequest> alerts; // alerts set, by id
    QList<AlertRequest> requests;   // every scheduling asked for, in order
    QList<int> cancelled;           // every cancel asked for
    int cancelAllCalls = 0;
    int initialiseCalls = 0;
    TapCallback onTap;

private:
    struct Held {
        AlertRequest alert;
        QPointer<QObject> context;
        bool guarded;
        ScheduleCallback done;
    };
    void answer(const Held& held);
    QList<Held> m_held;
};
