#pragma once

#include "platform/navigator.h"

#include <QList>
#include <QPointer>
#include <QWidget>

// A subscriber of RouteObserver: told when something is pushed over its route and when its
// route is on top again.
class RouteAware {
public:
    virtual ~RouteAware() = default;
    virtual void didPushNext() = 0;
    virtual void didPopNext() = 0;
};

// Tells each subscriber when a page or dialog is pushed over the route it subscribed for, and
// when the route above that one is popped so that its route is on top again. Add it to the
// navigator's observers.
class RouteObserver : public NavigatorObserver {
public:
    // A repeated subscription of the same subscriber for the same route has no further effect;
    // one for another route replaces it.
    void subscribe(RouteAware* subscriber, QWidget* route);
    void unsubscribe(RouteAware* subscriber);
    bool isSubscribed(const RouteAware* subscriber) const;

    void didPush(QWidget* route, QWidget* previousRoute) override;
    void didPop(QWidget* route, QWidget* previousRoute) override;

private:
    struct Entry {
        RouteAware* subscriber;
        QPointer<QWidget> route;
    };
    QList<Entry> m_entries;
};
