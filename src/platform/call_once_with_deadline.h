#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// An operation that answers later, or never, raced against a deadline: the answer returned
// here and the deadline share one gate, so `done` runs exactly once, with the operation's
// answer or, after `timeoutMs`, through `onTimeout`; whichever comes second is dropped. Nothing
// runs once `context` is gone.
template <typename... Args>
std::function<void(Args...)>
callOnceWithDeadline(QObject* context, int timeoutMs,
                     std::type_identity_t<std::function<void(Args...)>> done,
                     std::function<void()> onTimeout) {
    auto answered = std::make_shared<bool>(false);
    QPointer<QObject> guard(context);
    QTimer::singleShot(timeoutMs, context, [answered, guard, onTimeout = std::move(onTimeout)] {
        if (!guard || std::exchange(*answered, true))
            return;
        onTimeout();
    });
    return [answered, guard, done = std::move(done)](Args... args) {
        if (!guard || std::exchange(*answered, true))
            return;
        done(std::move(args)...);
    };
}
