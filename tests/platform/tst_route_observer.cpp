/*
 * Checks that RouteObserver tells a subscriber only when its own route is covered or uncovered at
 * the top of the stack. A repeated subscribe counts once, and an unsubscribed subscriber hears
 * nothing more.
 */
#include "platform/route_observer.h"

#include "support/test_main.h"

#include <QStackedWidget>

namespace {
class Subscriber : public RouteAware {
public:
    int pushed = 0;
    int popped = 0;
    void didPushNext() override { ++pushed; }
    void didPopNext() override { ++popped; }
};

} // namespace

class tst_RouteObserver : public QObject {
    Q_OBJECT
private slots:
    void routeObserverTellsTheCoveredRouteOnly();
};

void tst_RouteObserver::routeObserverTellsTheCoveredRouteOnly() {
    QStackedWidget host;
    auto* root = new QWidget;
    Navigator nav(&host, root);
    RouteObserver observer;
    nav.addObserver(&observer);
    Subscriber onRoot, onPushed;
    observer.subscribe(&onRoot, root);
    observer.subscribe(&onRoot, root); // again: no further effect
    auto* page = new QWidget;
    nav.push(page);
    observer.subscribe(&onPushed, page);
    // The root was covered by page once; the duplicate subscription added nothing.
    QCOMPARE(onRoot.pushed, 1);
    nav.push(new QWidget);
    QCOMPARE(onRoot.pushed, 1); // the root was not on top
    QCOMPARE(onPushed.pushed, 1);
    nav.pop();
    QCOMPARE(onPushed.popped, 1);
    QCOMPARE(onRoot.popped, 0);
    observer.unsubscribe(&onPushed);
    nav.pop();
    // Popping back to the root reaches onRoot, while onPushed, now unsubscribed, stays at 1.
    QCOMPARE(onRoot.popped, 1);
    QCOMPARE(onPushed.popped, 1);
}

SKELVOR_TEST_MAIN(tst_RouteObserver)
#include "tst_route_observer.moc"
