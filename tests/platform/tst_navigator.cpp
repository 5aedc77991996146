/*
 * Exercises the page stack and the snack bar in real widgets. Navigator shows its routes in a
 * stacked host, root first; push and pop change the current widget and tell each added observer,
 * which RecordingObserver writes down as text for comparison. Back keys and dialogs go through the
 * same pop path. SnackBar messages are found again through the window they were shown in, replace
 * one another, expire, and are placed above widgets registered with keepClear. A last case renders
 * a title bar to check where Arabic text is drawn.
 */
#include "support/test_main.h"

#include "platform/navigator.h"
#include "platform/snack_bar.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
struct RecordingObserver : NavigatorObserver {
    QStringList events;
    void didPush(QWidget* route, QWidget* previous) override {
        // Each event names the route and the one below it by object name.
        events << "push " + route->objectName() + " over " + previous->objectName();
    }
    void didPop(QWidget* route, QWidget* previous) override {
        // A popped route may already be null; it is recorded as <gone> so the test still compares
        // plain text.
        events << "pop " + (route ? route->objectName() : QString("<gone>")) + " to " +
                      previous->objectName();
    }
};

QWidget* named(const QString& name) {
    auto* w = new QWidget;
    w->setObjectName(name);
    // A focusable child, so key tests can send keys from inside the page rather than to the page
    // itself.
    auto* edit = new QLineEdit(w);
    edit->setObjectName(name + "Edit");
    return w;
}
} // namespace

class tst_Navigator : public QObject {
    Q_OBJECT
private slots:
    void pushPopAndObserversInOrder();
    void backKeysPopButNeverTheRoot_data();
    void backKeysPopButNeverTheRoot();
    void dialogIsARouteUntilClosed();
    void snackBarShowsForItsDurationAndIsReplaced();
    void snackBarSitsAboveWhatMustStayClear();
    void arabicTitleKeepsTheLeftToRightLayout();
};

void tst_Navigator::pushPopAndObserversInOrder() {
    QStackedWidget host;
    auto* root = named("root");
    Navigator nav(&host, root);
    RecordingObserver obs;
    nav.addObserver(&obs);
    host.show();

    auto* a = named("a");
    auto* b = named("b");
    nav.push(a);
    nav.push(b);
    QCOMPARE(host.currentWidget(), b);
    QCOMPARE(nav.currentRoute(), b);
    QPointer<QWidget> gone(b);
    QVERIFY(nav.pop());
    QCOMPARE(host.currentWidget(), a);
    QVERIFY(nav.pop());
    QCOMPARE(host.currentWidget(), root);
    // Popping with only the root left returns false and records no event.
    QVERIFY(!nav.pop());
    QCOMPARE(obs.events, QStringList({"push a over root", "push b over a", "pop b to a",
                                      "pop a to root"}));
    // A popped page is disposed.
    QTRY_VERIFY(gone.isNull());
}

void tst_Navigator::backKeysPopButNeverTheRoot_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    // Stored as int in the table and cast back to key and modifiers in the test.
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
}

void tst_Navigator::backKeysPopButNeverTheRoot() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QStackedWidget host;
    auto* root = named("root");
    Navigator nav(&host, root);
    host.show();
    // Key clicks and focus need the window to be really shown.
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto* page = named("page");
    nav.push(page);
    auto* edit = page->findChild<QLineEdit*>();
    edit->setFocus();
    // The key goes to the line edit, so the back key must be caught even when a child of the page
    // has focus.
    QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(host.currentWidget(), root);
    // At the root, the same key leaves exactly one route.
    QTest::keyClick(root, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(host.currentWidget(), root);
    QCOMPARE(nav.routes().size(), 1);
}

void tst_Navigator::dialogIsARouteUntilClosed() {
    QStackedWidget host;
    auto* root = named("root");
    Navigator nav(&host, root);
    RecordingObserver obs;
    nav.addObserver(&obs);
    host.show();
    auto* dialog = new QDialog(&host);
    dialog->setObjectName("dialog");
    QPointer<QDialog> guard(dialog);
    nav.openDialog(dialog);
    QCOMPARE(nav.currentRoute(), dialog);
    // Closing the dialog itself, not a call on the navigator, ends the route.
    dialog->accept();
    QCOMPARE(nav.currentRoute(), root);
    QCOMPARE(obs.events, QStringList({"push dialog over root", "pop dialog to root"}));
    QTRY_VERIFY(guard.isNull());
}

void tst_Navigator::snackBarShowsForItsDurationAndIsReplaced() {
    QWidget window;
    window.resize(400, 300);
    window.show();
    auto* child = new QWidget(&window);
    // Shown from a child, yet the bar belongs to the child's window, as current(&window) shows.
    SnackBar* first = SnackBar::showMessage(child, "first", 300, QColor(Qt::red));
    QVERIFY(first);
    QCOMPARE(SnackBar::current(&window), first);
    QCOMPARE(first->text(), QString("first"));
    QCOMPARE(first->options().background, QColor(Qt::red));
    // At the window's foot, full width when not floating.
    QCOMPARE(first->geometry().bottom(), window.rect().bottom());
    QCOMPARE(first->width(), window.width());

    SnackBarOptions floating;
    floating.durationMs = 300;
    floating.floating = true;
    SnackBar* second = SnackBar::showMessage(child, "second", floating);
    QCOMPARE(SnackBar::current(&window), second);
    // A floating bar is inset 16 pixels from the left edge.
    QCOMPARE(second->geometry().left(), 16);
    QCOMPARE(SnackBar::showMessage(nullptr, "nowhere"), nullptr);

    // At 150 ms the second bar, with its 300 ms duration, is still the current one.
    QTest::qWait(150);
    QCOMPARE(SnackBar::current(&window), second);
    // Within 2 s the bar expires and the window has none.
    QTRY_COMPARE_WITH_TIMEOUT(SnackBar::current(&window), nullptr, 2000);
    QCOMPARE(SnackBarOptions().durationMs, 4000);
}

void tst_Navigator::snackBarSitsAboveWhatMustStayClear() {
    QWidget window;
    window.resize(400, 300);
    auto* bottomBar = new QWidget(&window);
    bottomBar->setGeometry(0, 240, 400, 60);
    auto* hiddenRow = new QWidget(&window); // another page's buttons, not shown now
    hiddenRow->setGeometry(0, 100, 400, 40);
    hiddenRow->hide();
    SnackBar::keepClear(bottomBar);
    SnackBar::keepClear(hiddenRow);
    window.show();

    SnackBar* full = SnackBar::showMessage(&window, "full width", 1000);
    // The full bar lies above the bottom bar's top at 240 and below the hidden row's bottom at
    // 139, so a hidden widget is left out of the clear area.
    QVERIFY(full->geometry().bottom() < bottomBar->geometry().top());
    QVERIFY(full->geometry().top() > hiddenRow->geometry().bottom());
    SnackBarOptions floating;
    floating.floating = true;
    SnackBar* inset = SnackBar::showMessage(&window, "floating", floating);
    QVERIFY(inset->geometry().bottom() < bottomBar->geometry().top());

    // The clear area follows the layout: shown, the row lifts the bar above itself; a resized
    // window moves it along with the bottom bar.
    hiddenRow->show();
    SnackBar* lifted = SnackBar::showMessage(&window, "lifted", 1000);
    QVERIFY(lifted->geometry().bottom() < hiddenRow->geometry().top());
    hiddenRow->hide();
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    bottomBar->setFixedHeight(60);
    layout->addWidget(bottomBar);
    SnackBar* bar = SnackBar::showMessage(&window, "follows", 1000);
    window.resize(400, 500);
    // With the window 500 high, the layout puts the 60 high bar at 500 − 60 = 440.
    QTRY_COMPARE(bottomBar->geometry().top(), 440);
    QVERIFY(bar->geometry().bottom() < 440);
    // Being below 300 shows the bar moved down with the resize; before it, the bar sat above 240.
    QVERIFY(bar->geometry().bottom() > 300);
}

void tst_Navigator::arabicTitleKeepsTheLeftToRightLayout() {
    PageTopBar bar;
    bar.resize(800, 56);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    for (const QString& title : {QString("User Manual"), QString("دليل المستخدم")}) {
        bar.setTitle(title);
        QLabel* label = bar.titleLabel();
        QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Starts at the full width; the inner loop stops at the best column found so far, so
        // leftmost ends as the smallest column with any visible pixel.
        int leftmost = image.width();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < leftmost; ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    leftmost = x;
        // Right-to-left text changes the words, never the layout: the title stays by the back
        // button.
        QVERIFY2(leftmost < label->width() / 4, qPrintable(title));
    }
}

SKELVOR_TEST_MAIN(tst_Navigator)
#include "tst_navigator.moc"
