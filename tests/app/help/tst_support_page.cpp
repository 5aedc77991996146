/*
 * Tests the support request page pushed onto a navigator over a root widget: it waits for the
 * stored e-mail and callsign to load, checks what the page shows, and sends requests through a
 * fake launcher. The launcher records every mailto link it was asked about and every link it
 * launched. Each test gets a fresh temporary store and launcher from init, and cleanup undoes any
 * fixed clock and language switch so they cannot reach the next test. Messages are read from the
 * snack bar currently shown over the host. Language and scheme changes are made by setting the
 * global flags and then asking the rebuild notifier to rebuild the pages or the whole window.
 */
#include "app/theme/global_flags.h"
#include "app/theme/background.h"
#include "app/settings/preference_keys.h"
#include "app/help/support_page.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/rebuild_notifier.h"
#include "platform/snack_bar.h"
#include "support/fake_uri_launcher.h"
#include "support/temp_store.h"
#include "support/test_main.h"

#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimeZone>
#include <QUrlQuery>

#include <memory>

namespace {

// A window with the main page at the bottom and the support page pushed over it, as the About
// page does it.
struct PushedSupportPage {
    QStackedWidget host;
    QWidget root;
    // Navigator with root as the bottom route, so currentRoute() returns root again once the
    // support page is closed.
    Navigator nav{&host, &root};
    // Held through QPointer because the navigator may delete the page once it is popped; tests
    // check for null to see that it was destroyed.
    QPointer<SupportPage> page = new SupportPage;

    PushedSupportPage() {
        // A fixed size makes layout geometry, such as where the snack bar sits against the
        // buttons, the same on every run.
        host.resize(800, 600);
        nav.push(page);
        host.show();
    }
    // False both while loading and after the page was deleted, so QTRY_VERIFY on it only passes
    // for a live page that has finished loading.
    bool loaded() const { return page && !page->isLoadingData(); }
    QString message() const {
        // const_cast only because SnackBar::current takes a non-const host while message() is
        // const; no bar gives an empty string.
        SnackBar* bar = SnackBar::current(const_cast<QStackedWidget*>(&host));
        return bar ? bar->text() : QString();
    }
};

QString bodyOf(const QUrl& link) {
    // Fully decoded, so tests compare plain text with real line ends instead of percent escapes.
    return QUrlQuery(link).queryItemValue("body", QUrl::FullyDecoded);
}

} // namespace

class tst_SupportPage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void blankRequestBuildsNoLink_data();
    void blankRequestBuildsNoLink();
    void storedDetailsShowAndAreSent_data();
    void storedDetailsShowAndAreSent();
    void unreadableStoreLeavesNotProvided();
    void linkIsExactAndEncoded();
    void utcTimeForm_data();
    void utcTimeForm();
    void handOverThatFailsIsReported_data();
    void handOverThatFailsIsReported();
    void successfulHandOverClosesThePageLater();
    void buttonsAreDisabledWhileSending();
    void cancelClosesThePage();
    void messagesLeaveTheButtonsInSight();
    void titleFollowsLanguage();
    void hintIsFainterThanTypedText();
    void schemeChangeRepaintsTheWholeGround();

private:
    std::unique_ptr<TempStore> m_store;
    std::unique_ptr<FakeUriLauncher> m_launcher;
};

void tst_SupportPage::messagesLeaveTheButtonsInSight() {
    PushedSupportPage w;
    QTRY_VERIFY(w.loaded());
    QTest::mouseClick(w.page->sendButton(), Qt::LeftButton); // a blank request: a message
    SnackBar* bar = SnackBar::current(&w.host);
    QVERIFY(bar);
    // Each button rectangle is mapped into host coordinates before it is tested against the bar's
    // geometry; on failure the message says where the bar ends and where the button begins.
    for (QPushButton* b : {w.page->cancelButton(), w.page->sendButton()}) {
        const QRect button(b->mapTo(&w.host, QPoint()), b->size());
        QVERIFY2(!bar->geometry().intersects(button),
                 qPrintable(QString("the message ends at %1, %2 begins at %3")
                                .arg(bar->geometry().bottom())
                                .arg(b->text())
                                .arg(button.top())));
    }
}

void tst_SupportPage::init() {
    // A fresh store and launcher for each test: the page reads preferences from the store and
    // hands links to the launcher, so nothing from one data row reaches another.
    m_store = std::make_unique<TempStore>();
    m_launcher = std::make_unique<FakeUriLauncher>();
    isEnglish = true;
    isDarkMode = false;
}

void tst_SupportPage::cleanup() {
    // Released in the reverse order of creation; Clock::reset then undoes any Clock::setFixed a
    // test made.
    m_launcher.reset();
    m_store.reset();
    Clock::reset();
    isEnglish = true;
}

void tst_SupportPage::blankRequestBuildsNoLink_data() {
    QTest::addColumn<QString>("request");
    // Every row holds only whitespace, so each must be treated as no request at all.
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "    ";
    QTest::newRow("line ends and tabs") << "\n\t  \n  ";
}

void tst_SupportPage::blankRequestBuildsNoLink() {
    QFETCH(QString, request);
    PushedSupportPage w;
    QTRY_VERIFY(w.loaded());
    w.page->messageField()->setPlainText(request);
    QTest::mouseClick(w.page->sendButton(), Qt::LeftButton);
    // Lets any deferred work run, so a launch scheduled by the click would already show up in the
    // launcher before the empty checks below.
    QCoreApplication::processEvents();

    QCOMPARE(w.message(), QString("Please enter your support request details"));
    // The prompt stays for 2000 ms, and the page is neither sending nor closed.
    QCOMPARE(SnackBar::current(&w.host)->options().durationMs, 2000);
    QVERIFY(m_launcher->asked.isEmpty());
    QVERIFY(m_launcher->launched.isEmpty());
    QVERIFY(!w.page->isSending());
    QCOMPARE(w.nav.currentRoute(), w.page.data());
}

void tst_SupportPage::storedDetailsShowAndAreSent_data() {
    QTest::addColumn<bool>("storeEmail");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("storeCallsign");
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<QString>("shownEmail");
    QTest::addColumn<QString>("shownCallsign");
    // Rows tell an absent key from a key saved as an empty string: absent shows "Not provided",
    // while a saved empty e-mail is shown and sent as empty.
    QTest::newRow("nothing stored") << false << "" << false << ""
                                    << "Not provided"
                                    << "Not provided";
    QTest::newRow("empty e-mail saved") << true << "" << true << "QX7ZRV"
                                        << ""
                                        << "QX7ZRV";
    QTest::newRow("only a callsign") << false << "" << true << "AB1CD"
                                     << "Not provided"
                                     << "AB1CD";
    QTest::newRow("both") << true << "op@example.org" << true << "QX7ZRV"
                          << "op@example.org"
                          << "QX7ZRV";
}

void tst_SupportPage::storedDetailsShowAndAreSent() {
    QFETCH(bool, storeEmail);
    QFETCH(QString, email);
    QFETCH(bool, storeCallsign);
    QFETCH(QString, callsign);
    QFETCH(QString, shownEmail);
    QFETCH(QString, shownCallsign);
    if (storeEmail)
        m_store->prefs()->setString(PrefKeys::defaultEmail, email);
    if (storeCallsign)
        m_store->prefs()->setString(PrefKeys::defaultCallsign, callsign);
    // A fixed clock makes the third detail value a known timestamp.
    Clock::setFixed(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2), QTimeZone::utc()));

    PushedSupportPage w;
    // Still loading right after the push, before any event is processed, so the stored details
    // only arrive once the event loop runs.
    QVERIFY(w.page->isLoadingData());
    QTRY_VERIFY(w.loaded());
    QCOMPARE(w.page->userEmail(), shownEmail);
    QCOMPARE(w.page->userCallsign(), shownCallsign);
    QCOMPARE(w.page->detailValues(),
             QStringList({shownEmail, shownCallsign, "2025-03-07 09:05:02 UTC"}));

    w.page->messageField()->setPlainText("Help");
    // The send slot is called directly instead of clicking; the decoded body must hold the e-mail
    // and callsign lines framed by line ends exactly as shown.
    w.page->_sendSupportRequest();
    QTRY_COMPARE(m_launcher->launched.size(), 1);
    const QString body = bodyOf(m_launcher->launched.first());
    QVERIFY2(body.contains("\nEmail: " + shownEmail + "\nCallsign: " + shownCallsign + "\n"),
             qPrintable(body));
}

void tst_SupportPage::unreadableStoreLeavesNotProvided() {
    // The e-mail reads fine, the callsign holds a value of another type: neither is taken.
    m_store->prefs()->setString(PrefKeys::defaultEmail, "op@example.org");
    m_store->prefs()->setInt(PrefKeys::defaultCallsign, 7);
    PushedSupportPage w;
    QTRY_VERIFY(w.loaded());
    QCOMPARE(w.page->userEmail(), QString("Not provided"));
    QCOMPARE(w.page->userCallsign(), QString("Not provided"));
    // The order of detailValues is e-mail, callsign, time; only the first two are checked because
    // the clock is not fixed here.
    QCOMPARE(w.page->detailValues().mid(0, 2), QStringList({"Not provided", "Not provided"}));
}

void tst_SupportPage::linkIsExactAndEncoded() {
    // The "+" and "@" in the address must come out percent-encoded as %2B and %40 in the expected
    // link below.
    m_store->prefs()->setString(PrefKeys::defaultEmail, "op+sat@example.org");
    m_store->prefs()->setString(PrefKeys::defaultCallsign, "QX7ZRV");
    Clock::setFixed(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2), QTimeZone::utc()));
    PushedSupportPage w;
    QTRY_VERIFY(w.loaded());
    // Blanks and line ends around the request are trimmed, while the inner empty line survives as
    // %0A%0A in the expected body.
    w.page->messageField()->setPlainText("  \nPass at 10:00 & no audio?\n\nTried 100% (twice)\n  ");
    w.page->_sendSupportRequest();
    QTRY_COMPARE(m_launcher->launched.size(), 1);

    // Compared byte for byte with toEncoded(); the support address macro is a string literal
    // joined to the rest at compile time, and the parentheses stay unencoded while ":", "&", "?"
    // and "%" are escaped.
    const QByteArray expected =
        "mailto:" SKELVOR_SUPPORT_EMAIL "?subject=Support%20Request%20from%20Skelvor%20App"
        "&body=Support%20Request%20from%20Skelvor%20App%0A%0A"
        "User%20Information%3A%0A"
        "Email%3A%20op%2Bsat%40example.org%0A"
        "Callsign%3A%20QX7ZRV%0A"
        "Date%20and%20Time%3A%202025-03-07%2009%3A05%3A02%20UTC%0A%0A"
        "Support%20Request%20Details%3A%0A"
        "Pass%20at%2010%3A00%20%26%20no%20audio%3F%0A%0ATried%20100%25%20(twice)";
    // The link is both asked about and launched, each once and identical.
    QCOMPARE(m_launcher->asked.size(), 1);
    QCOMPARE(m_launcher->asked.first().toEncoded(), expected);
    QCOMPARE(m_launcher->launched.first().toEncoded(), expected);
    // The typed "&" and "?" cannot add fields: the link has exactly its two.
    const QUrlQuery query(m_launcher->launched.first());
    QCOMPARE(query.queryItems().size(), 2);
    QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded),
             QString("Support Request from Skelvor App"));
    // Success is reported with this message; the page itself is closed later, as another test
    // checks.
    QCOMPARE(w.message(), QString("Opening email app..."));
}

void tst_SupportPage::utcTimeForm_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("text");
    // Already UTC: the text repeats the clock as it is.
    QTest::newRow("utc") << QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2), QTimeZone::utc())
                         << "2025-03-07 09:05:02 UTC";
    // 10:05:02 at UTC+1 becomes 09:05:02 UTC.
    QTest::newRow("local clock ahead of utc")
        << QDateTime(QDate(2025, 3, 7), QTime(10, 5, 2), QTimeZone(3600))
        << "2025-03-07 09:05:02 UTC";
    // 00:30 on 1 January at UTC+1 is 23:30 on 31 December of the year before, so the date as well
    // as the hour must come from the UTC conversion.
    QTest::newRow("utc still in the old year")
        << QDateTime(QDate(2025, 1, 1), QTime(0, 30, 0), QTimeZone(3600))
        << "2024-12-31 23:30:00 UTC";
    QTest::newRow("late evening") << QDateTime(QDate(2031, 11, 28), QTime(23, 59, 59),
                                               QTimeZone::utc())
                                  << "2031-11-28 23:59:59 UTC";
}

void tst_SupportPage::utcTimeForm() {
    QFETCH(QDateTime, now);
    QFETCH(QString, text);
    Clock::setFixed(now);
    // Static: the timestamp is read through Clock, so no page is needed.
    QCOMPARE(SupportPage::_getCurrentUTCDateTime(), text);
}

void tst_SupportPage::handOverThatFailsIsReported_data() {
    QTest::addColumn<bool>("canOpen");
    QTest::addColumn<bool>("opens");
    // One row fails the check before launching, the other fails the launch itself; both must give
    // the same report.
    QTest::newRow("no e-mail program") << false << true;
    QTest::newRow("e-mail program refuses the link") << true << false;
}

void tst_SupportPage::handOverThatFailsIsReported() {
    QFETCH(bool, canOpen);
    QFETCH(bool, opens);
    m_launcher->canOpen = canOpen;
    m_launcher->opens = opens;
    PushedSupportPage w;
    QTRY_VERIFY(w.loaded());
    w.page->messageField()->setPlainText("My request");
    w.page->_sendSupportRequest();
    // Waits until the send has finished whichever way it failed.
    QTRY_VERIFY(!w.page->isSending());

    QCOMPARE(m_launcher->asked.size(), 1);
    QCOMPARE(w.message(), QString("Could not open email app"));
    QCOMPARE(SnackBar::current(&w.host)->options().durationMs, 2000);
    // The send button is enabled again and the typed text is kept, so the user can try again.
    QVERIFY(w.page->sendButton()->isEnabled());
    QCOMPARE(w.page->messageField()->toPlainText(), QString("My request"));
    // The page stays: nothing was handed over.
    QTest::qWait(1200);
    QVERIFY(w.page);
    QCOMPARE(w.nav.currentRoute(), w.page.data());
}

void tst_SupportPage::successfulHandOverClosesThePageLater() {
    PushedSupportPage w;
    QTRY_VERIFY(w.loaded());
    w.page->messageField()->setPlainText("My request");
    QTest::mouseClick(w.page->sendButton(), Qt::LeftButton);
    QTRY_COMPARE(w.message(), QString("Opening email app..."));
    // Still shown right after the message; gone a second later.
    QCOMPARE(w.nav.currentRoute(), w.page.data());
    QTRY_COMPARE(w.nav.currentRoute(), &w.root);
    // The page pointer turns null when the navigator deletes the popped page.
    QTRY_VERIFY(!w.page);
}

void tst_SupportPage::buttonsAreDisabledWhileSending() {
    PushedSupportPage w;
    QTRY_VERIFY(w.loaded());
    w.page->messageField()->setPlainText("My request");
    // Called directly so that the state can be read before the event loop gets to run the launch.
    w.page->_sendSupportRequest();
    QVERIFY(w.page->isSending());
    QVERIFY(!w.page->sendButton()->isEnabled());
    QVERIFY(!w.page->cancelButton()->isEnabled());
    QVERIFY(w.page->sendButton()->text().isEmpty());
    // A second press while the first runs makes no second link.
    w.page->_sendSupportRequest();
    QTRY_VERIFY(!w.page->isSending());
    QCOMPARE(m_launcher->launched.size(), 1);
    // Once sending ends, the button text is back to "Send" and only one link was launched.
    QCOMPARE(w.page->sendButton()->text(), QString("Send"));
}

void tst_SupportPage::cancelClosesThePage() {
    PushedSupportPage w;
    QTRY_VERIFY(w.loaded());
    w.page->messageField()->setPlainText("Never mind");
    // Cancel closes at once: currentRoute is root right after the click without waiting, and the
    // typed text is never sent.
    QTest::mouseClick(w.page->cancelButton(), Qt::LeftButton);
    QCOMPARE(w.nav.currentRoute(), &w.root);
    QVERIFY(m_launcher->asked.isEmpty());
}

void tst_SupportPage::titleFollowsLanguage() {
    PushedSupportPage w;
    QTRY_VERIFY(w.loaded());
    QCOMPARE(w.page->topBar()->title(), QString("Support Page"));
    w.page->messageField()->setPlainText("Half a request");
    // The flag alone changes nothing; rebuildPages makes the page read it again and retitle itself
    // in the other language.
    isEnglish = false;
    RebuildNotifier::instance()->rebuildPages();
    QCOMPARE(w.page->topBar()->title(), QString("الدعم الفني"));
    // A rebuild, of the language or of the whole window, keeps what the user typed.
    isDarkMode = true;
    RebuildNotifier::instance()->forceRebuildWindow();
    QCOMPARE(w.page->messageField()->toPlainText(), QString("Half a request"));
    // The three detail values are still there after the window rebuild.
    QCOMPARE(w.page->detailValues().size(), 3);
    isDarkMode = false;
}

void tst_SupportPage::hintIsFainterThanTypedText() {
    PushedSupportPage w;
    // Runs for both schemes, rebuilding the window after each flag change so the palette is set
    // again.
    for (bool dark : {false, true}) {
        isDarkMode = dark;
        RebuildNotifier::instance()->forceRebuildWindow();
        const QPalette p = w.page->messageField()->palette();
        // An empty field must not look as if a request were already written in it.
        QVERIFY(p.color(QPalette::PlaceholderText).alpha() < 255);
        // rgb() ignores alpha, so the hint has the same colour as typed text and differs only by
        // being partly transparent.
        QCOMPARE(p.color(QPalette::PlaceholderText).rgb(), p.color(QPalette::Text).rgb());
    }
    isDarkMode = false;
}

namespace {
// Collects the area that a widget repaints.
struct PaintRecorder : QObject {
    QRegion painted;
    // Adds up every region in the paint events the widget receives.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // Returning false lets the widget still handle and draw each paint event.
        return false;
    }
};
} // namespace

void tst_SupportPage::schemeChangeRepaintsTheWholeGround() {
    PushedSupportPage w;
    // Paint events are only delivered to an exposed window.
    QVERIFY(QTest::qWaitForWindowExposed(&w.host));
    QTRY_VERIFY(w.loaded());
    auto* ground = w.page->findChild<Background*>();
    QVERIFY(ground);
    // Lets the first paints settle before recording, so only repaints caused by the scheme change
    // are counted.
    QTest::qWait(200);
    PaintRecorder recorder;
    ground->installEventFilter(&recorder);
    isDarkMode = true;
    RebuildNotifier::instance()->forceRebuildWindow();
    // Not only the strips under the restyled widgets: the whole gradient changes colour.
    QTRY_VERIFY((QRegion(ground->rect()) - recorder.painted).isEmpty());
    isDarkMode = false;
}

SKELVOR_TEST_MAIN(tst_SupportPage)
#include "tst_support_page.moc"
