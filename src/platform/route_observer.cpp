/*
 * Lets each RouteAware subscriber watch one route and be told when another route is pushed over it
 * or popped to reveal it again. Entries are matched to routes by pointer, with at most one entry
 * per subscriber.
 */
#include "platform/route_observer.h"

void RouteObserver::subscribe(RouteAware* subscriber, QWidget* route) {
    if (!subscriber || !route)
        return;
    // Subscribing again moves the subscriber to the new route instead of adding a second entry.
    for (Entry& e : m_entries) {
        if (e.subscriber == subscriber) {
            e.route = route;
            return;
        }
    }
    m_entries.append({subscriber, route});
}

void RouteObserver::unsubscribe(RouteAware* subscriber) {
    m_entries.removeIf([subscriber](const Entry& e) { return e.subscriber == subscriber; });
}

bool RouteObserver::isSubscribed(const RouteAware* subscriber) const {
    for (const Entry& e : m_entries)
        if (e.subscriber == subscriber)
            return true;
    return false;
}

void RouteObserver::didPush(QWidget* route, QWidget* previousRoute) {
    Q_UNUSED(route);
    // A copy: a subscriber may unsubscribe while it is told.
    const QList<Entry> entries = m_entries;
    // Only entries watching the route just covered are told; isSubscribed rechecks the live list,
    // so a subscriber removed by an earlier callback in this round is skipped.
    for (const Entry& e : entries)
        if (e.route && e.route == previousRoute && isSubscribed(e.subscriber))
            e.subscriber->didPushNext();
}

void RouteObserver::didPop(QWidget* route, QWidget* previousRoute) {
    Q_UNUSED(route);
    const QList<Entry> entries = m_entries;
    // Here previousRoute is the route revealed by the pop, so its subscribers hear that the route
    // above them has gone.
    for (const Entry& e : entries)
        if (e.route && e.route == previousRoute && isSubscribed(e.subscriber))
            e.subscriber->didPopNext();
}
