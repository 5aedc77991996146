// The one test program that owns org.freedesktop.Notifications on the test session bus: every
// other test uses FakeAlertScheduler and never touches the bus.
#include "platform/alert_scheduler.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "support/test_main.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace {
// The fixed base time, 10:00 UTC, that init sets Clock to. at(m) is m minutes later.
const QString kService = "org.freedesktop.Notifications";
const QString kPath = "/org/freedesktop/Notifications";
const QDateTime kT(QDate(2025, 3, 5), QTime(10, 0), Qt::UTC);

QDateTime at(int minutes) {
    return kT.addSecs(minutes * 60);
}

// Minutes count from kT, so alert(1, 10, 15, "ISS") falls due at 10:10 and expires at 10:15. Body
// and expandedText carry distinct prefixes so a test can tell which text reached the server. The
// payload embeds the title.
AlertRequest alert(int id, int fireMin, int expiresMin, const QString& title) {
    AlertRequest a;
    a.id = id;
    a.fireAt = at(fireMin);
    a.expiresAt = at(expiresMin);
    a.title = title;
    a.body = "short " + title;
    a.expandedText = "long " + title;
    a.payload = QString(R"({"satelliteName":"%1"})").arg(title);
    return a;
}
} // namespace

// A notification server as the desktop runs one, recording what it was asked to show.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // The arguments of one Notify call as received.
    struct Shown {
        QString appName;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout;
    };
    QList<Shown> shown;
    QList<uint> ids;
    // Advertises body-markup by default; init restores this list because one test narrows it.
    QStringList capabilities{"body", "body-markup", "actions", "sound"};

    QStringList summaries() const {
        QStringList s;
        for (const Shown& n : shown)
            s << n.summary;
        return s;
    }

public slots:
    // Ignores the replaces id and answers 100 plus the number shown so far, so the first
    // notification gets 101. ids runs parallel to shown, which lets a test send ActionInvoked for
    // a given notification.
    uint Notify(const QString& appName, uint, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout) {
        shown << Shown{appName, icon, summary, body, actions, hints, timeout};
        ids << uint(100 + shown.size());
        return ids.last();
    }
    QStringList GetCapabilities() { return capabilities; }
    // The out parameters become extra return values in the D-Bus reply.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = "Skelvor tests";
        version = "1";
        specVersion = "1.2";
        return "fake-server";
    }
    void CloseNotification(uint) {}
};

class tst_AlertScheduler : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void withoutAServerSchedulingAnswersFalse();
    void deliversThroughTheNotificationServer();
    void dueAlertFiresFromItsOwnTimer();
    void alertThatExpiresAsItFallsDueIsShownOnTime();
    void dueAlertWaitsForAServerUntilItsPassBegins();
    void sameIdReplacesAndCancelsAreKept();
    void queueIsReArmedAfterARestart();
    void unreadableQueueIsKeptAside();
    void withoutADataFolderTheQueueLivesInMemory();

private:
    bool serverUp(bool up);
    std::optional<bool> schedule(AlertScheduler& s, const AlertRequest& a);
    // Lives in the per-test temporary folder, so each test starts without a queue on disk.
    QString queueFile() const { return m_dir->filePath("data/alert_queue.json"); }

    FakeNotificationServer m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Every test needs the bus, so all skip without one. The object stays exported for the whole run,
// and serverUp only takes or drops the well-known name.
void tst_AlertScheduler::initTestCase() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        QSKIP("needs a session bus: run the tests through scripts/test (dbus-run-session)");
    QVERIFY(bus.registerObject(kPath, &m_server, QDBusConnection::ExportAllSlots));
}

// Each test gets a fresh folder, empty records, the default capabilities, Clock fixed at kT and a
// server that owns the name.
void tst_AlertScheduler::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_server.shown.clear();
    m_server.ids.clear();
    m_server.capabilities = {"body", "body-markup", "actions", "sound"};
    Clock::setFixed(kT);
    QVERIFY(serverUp(true));
}

// Clock goes back to real time before the folder and its queue file are deleted.
void tst_AlertScheduler::cleanup() {
    Clock::reset();
    m_dir.reset();
}

// Returns true at once when the name is already in the wanted state. Otherwise it takes or
// releases the name, so that alerts find a server only while this test process owns it.
bool tst_AlertScheduler::serverUp(bool up) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const bool owned = bus.interface()->isServiceRegistered(kService);
    if (up == owned)
        return true;
    return up ? bus.registerService(kService) : bus.unregisterService(kService);
}

// Waits up to 5 s for the callback and returns nullopt when none came, so a missing answer fails
// the comparisons with std::optional(true) or std::optional(false).
std::optional<bool> tst_AlertScheduler::schedule(AlertScheduler& s, const AlertRequest& a) {
    std::optional<bool> result;
    s.schedule(a, this, [&](bool ok) { result = ok; });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 5000);
    return result;
}

// Skipped when the bus could start a real server on demand. With no owner of the name, scheduling
// answers false, nothing is queued and no queue file is written.
void tst_AlertScheduler::withoutAServerSchedulingAnswersFalse() {
    if (QDBusConnection::sessionBus().interface()->activatableServiceNames().value().contains(
            kService))
        QSKIP("this bus would start a real notification server");
    QVERIFY(serverUp(false));
    DbusAlertScheduler scheduler(queueFile());
    QVERIFY(scheduler.initialise({}));
    QCOMPARE(schedule(scheduler, alert(1, 10, 15, "ISS")), std::optional(false));
    QVERIFY(scheduler.pending().isEmpty());
    QVERIFY(!QFile::exists(queueFile()));
}

// Two alerts fall due at minute 10. Advancing 599 s leaves both pending; one more second makes
// both due. The server advertises body-markup, so the expanded text arrives with <, & and >
// escaped. The loud alert carries a sound name and the quiet one suppress-sound. Both offer the
// default action with timeout -1.
void tst_AlertScheduler::deliversThroughTheNotificationServer() {
    DbusAlertScheduler scheduler(queueFile());
    QString tapped;
    QVERIFY(scheduler.initialise([&](const QString& payload) { tapped = payload; }));

    AlertRequest loud = alert(1, 10, 15, QString::fromUtf8("🛰️ ISS Pass Alert"));
    loud.expandedText = "AOS in 5 min at 10:15\nDuration: <9m & 5s>";
    AlertRequest quiet = alert(2, 10, 15, "quiet");
    quiet.playSound = false;
    QCOMPARE(schedule(scheduler, loud), std::optional(true));
    QCOMPARE(schedule(scheduler, quiet), std::optional(true));
    // Mode 0600: the owner reads and writes, nobody else anything (the "user" bits mirror the
    // owner's for the file's own user).
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther | QFile::ExeOwner;
    // Masks to the owner read and write bits and every group, other and execute bit, then requires
    // exactly owner read and write.
    QCOMPARE(QFile::permissions(queueFile()) & (others | QFile::ReadOwner | QFile::WriteOwner),
             QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(scheduler.nextWakeInMs() > 0);
    QVERIFY(scheduler.nextWakeInMs() <= DbusAlertScheduler::kMaxSleepMs);

    Clock::advance((10 * 60 - 1) * 1000LL);
    scheduler.checkDue();
    QCOMPARE(scheduler.pending().size(), 2); // a second early: nothing is due

    Clock::advance(1000);
    scheduler.checkDue();
    QTRY_COMPARE(m_server.shown.size(), 2);
    QTRY_VERIFY(scheduler.pending().isEmpty()); // once the server has taken them

    const auto& first = m_server.shown[0];
    QCOMPARE(first.appName, QString("Skelvor"));
    QCOMPARE(first.summary, loud.title);
    QCOMPARE(first.body, QString("AOS in 5 min at 10:15\nDuration: &lt;9m &amp; 5s&gt;"));
    QCOMPARE(first.hints.value("desktop-entry").toString(), QString("com.trennavik.vostrel"));
    QCOMPARE(first.hints.value("sound-name").toString(), QString("message-new-instant"));
    QVERIFY(!first.hints.contains("suppress-sound"));
    QVERIFY(first.actions.contains("default"));
    QCOMPARE(first.timeout, -1);
    const auto& second = m_server.shown[1];
    QCOMPARE(second.hints.value("suppress-sound").toBool(), true);
    QVERIFY(!second.hints.contains("sound-name"));

    // A tap on the shown alert hands its payload back.
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, "ActionInvoked");
    // The first notification's id and the "default" action, as a desktop sends them when the alert
    // is clicked.
    signal << m_server.ids[0] << QString("default");
    QVERIFY(QDBusConnection::sessionBus().send(signal));
    QTRY_COMPARE(tapped, loud.payload);

    // A server that reads no markup gets the text as it is.
    m_server.capabilities = {"body"};
    // Once the server drops body-markup, the text arrives unescaped. This alert falls due at
    // minute 11, one minute after the clock's minute 10.
    QCOMPARE(schedule(scheduler, alert(3, 11, 15, "plain & <simple>")), std::optional(true));
    Clock::advance(60 * 1000LL);
    scheduler.checkDue();
    QTRY_COMPARE(m_server.shown.size(), 3);
    QCOMPARE(m_server.shown[2].body, QString("long plain & <simple>"));
}

void tst_AlertScheduler::dueAlertFiresFromItsOwnTimer() {
    DbusAlertScheduler scheduler(queueFile());
    QVERIFY(scheduler.initialise({}));
    // Firing at minute 0 means due at the fixed now, so no checkDue call is needed.
    QCOMPARE(schedule(scheduler, alert(9, 0, 5, "now")), std::optional(true));
    // Nobody pokes the scheduler: its timer, armed from Clock's "now", fires by itself.
    QTRY_COMPARE(m_server.summaries(), QStringList{"now"});
    QTRY_VERIFY(scheduler.pending().isEmpty());
}

void tst_AlertScheduler::alertThatExpiresAsItFallsDueIsShownOnTime() {
    DbusAlertScheduler scheduler(queueFile());
    QVERIFY(scheduler.initialise({}));
    // No lead time: the alert's moment is the AOS itself.
    QCOMPARE(schedule(scheduler, alert(7, 10, 10, "at AOS")), std::optional(true));
    Clock::advance(10 * 60 * 1000LL);
    scheduler.checkDue();
    QTRY_COMPARE(m_server.summaries(), QStringList{"at AOS"});

    // Fallen due while the application was closed: the pass has begun, so it is dropped.
    QCOMPARE(schedule(scheduler, alert(9, 12, 12, "missed")), std::optional(true));
    // The clock reaches minute 13, past the 12-minute expiry. A scheduler reopened on the same
    // file drops the alert unshown.
    Clock::advance(3 * 60 * 1000LL);
    DbusAlertScheduler after(queueFile());
    QVERIFY(after.initialise({}));
    QVERIFY(after.pending().isEmpty());
    QTest::qWait(50);
    QCOMPARE(m_server.summaries(), QStringList{"at AOS"});
}

// Skipped when the bus could start a real server. With the name released, both due alerts fail to
// show but stay queued on disk, with a retry within kRetryMs. At minute 13 the short pass has
// expired and is dropped, while "ISS", valid until 15, fails once more. When the server returns,
// the retry timer shows "ISS" exactly once and empties the queue on disk.
void tst_AlertScheduler::dueAlertWaitsForAServerUntilItsPassBegins() {
    if (QDBusConnection::sessionBus().interface()->activatableServiceNames().value().contains(
            kService))
        QSKIP("this bus would start a real notification server");
    DbusAlertScheduler scheduler(queueFile());
    QVERIFY(scheduler.initialise({}));
    QCOMPARE(schedule(scheduler, alert(1, 10, 15, "ISS")), std::optional(true));
    QCOMPARE(schedule(scheduler, alert(2, 10, 12, "short pass")), std::optional(true));

    // The desktop's notification server goes away before the alerts fall due.
    QVERIFY(serverUp(false));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Alert 1 could not be shown"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Alert 2 could not be shown"));
    Clock::advance(10 * 60 * 1000LL);
    scheduler.checkDue();
    QTRY_COMPARE(scheduler.deliveriesInFlight(), 0);
    QVERIFY(m_server.shown.isEmpty());
    QCOMPARE(scheduler.pending().size(), 2); // kept, not dropped
    QVERIFY(scheduler.nextWakeInMs() > 0);   // and offered again later
    QVERIFY(scheduler.nextWakeInMs() <= DbusAlertScheduler::kRetryMs);
    {
        // Still queued on disk: a restart meanwhile would not lose them either.
        QFile file(queueFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        QVERIFY(stored.contains("\"ISS\"") && stored.contains("\"short pass\""));
    }

    // The second pass begins before any server is back: its alert is dropped unseen.
    Clock::advance(3 * 60 * 1000LL);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Alert 1 could not be shown"));
    scheduler.checkDue();
    QTRY_COMPARE(scheduler.deliveriesInFlight(), 0);
    QCOMPARE(scheduler.pending().size(), 1);
    QCOMPARE(scheduler.pending()[0].id, 1);

    // A server starts: nobody pokes the scheduler, the waiting alert is shown once.
    QVERIFY(serverUp(true));
    QTRY_COMPARE(m_server.summaries(), QStringList{"ISS"});
    QTRY_VERIFY(scheduler.pending().isEmpty());
    scheduler.checkDue();
    QTest::qWait(50);
    QCOMPARE(m_server.summaries(), QStringList{"ISS"});
    DbusAlertScheduler reopened(queueFile());
    QVERIFY(reopened.initialise({}));
    QVERIFY(reopened.pending().isEmpty());
}

void tst_AlertScheduler::sameIdReplacesAndCancelsAreKept() {
    DbusAlertScheduler scheduler(queueFile());
    QVERIFY(scheduler.initialise({}));
    QCOMPARE(schedule(scheduler, alert(5, 10, 15, "first")), std::optional(true));
    QCOMPARE(schedule(scheduler, alert(5, 12, 15, "second")), std::optional(true));
    QCOMPARE(schedule(scheduler, alert(6, 20, 25, "other")), std::optional(true));
    // Id 5 was scheduled twice, so only the later version, at minute 12, is kept beside id 6.
    QCOMPARE(scheduler.pending().size(), 2);
    QCOMPARE(scheduler.pending()[0].title, QString("second"));
    QCOMPARE(scheduler.pending()[0].fireAt, at(12));

    QVERIFY(scheduler.cancel(5));
    // Cancelling an unknown id succeeds, and the reopened scheduler shows the cancel of id 5 was
    // written to disk.
    QVERIFY(scheduler.cancel(42)); // nothing under that id: not a failure
    {
        DbusAlertScheduler reopened(queueFile());
        QVERIFY(reopened.initialise({}));
        QCOMPARE(reopened.pending().size(), 1);
        QCOMPARE(reopened.pending()[0].id, 6);
        QCOMPARE(reopened.pending()[0].payload, alert(6, 20, 25, "other").payload);
    }

    QVERIFY(scheduler.cancelAll());
    QVERIFY(scheduler.pending().isEmpty());
    // -1 means no wake is armed once the queue is empty.
    QCOMPARE(scheduler.nextWakeInMs(), -1);
    DbusAlertScheduler reopened(queueFile());
    QVERIFY(reopened.initialise({}));
    QVERIFY(reopened.pending().isEmpty());
}

void tst_AlertScheduler::queueIsReArmedAfterARestart() {
    {
        DbusAlertScheduler before(queueFile());
        QVERIFY(before.initialise({}));
        QCOMPARE(schedule(before, alert(1, 10, 15, "A later")), std::optional(true));
        QCOMPARE(schedule(before, alert(2, 2, 4, "B pass begun")), std::optional(true));
        QCOMPARE(schedule(before, alert(3, 3, 20, "C pass ahead")), std::optional(true));
    } // the application quits

    // At minute 5, B has expired at minute 4 and is dropped. C is due but valid until 20, so the
    // restarted scheduler shows it at once. A stays pending until minute 10.
    Clock::advance(5 * 60 * 1000LL); // closed for five minutes: B and C fell due meanwhile
    DbusAlertScheduler after(queueFile());
    QVERIFY(after.initialise({}));
    QTRY_COMPARE(m_server.summaries(), QStringList{"C pass ahead"});
    QTRY_COMPARE(after.pending().size(), 1);
    // Waiting five minutes for A, it still wakes within a minute.
    QVERIFY(after.nextWakeInMs() > 0);
    // The wake is capped at kMaxSleepMs even though A is five minutes away.
    QVERIFY(after.nextWakeInMs() <= DbusAlertScheduler::kMaxSleepMs);

    Clock::advance(5 * 60 * 1000LL);
    after.checkDue();
    QTRY_COMPARE(m_server.summaries(), (QStringList{"C pass ahead", "A later"}));
    QTRY_VERIFY(after.pending().isEmpty());
}

// A file that is not JSON is moved aside under a ".corrupt" suffix. The scheduler then starts with
// an empty queue and still accepts alerts.
void tst_AlertScheduler::unreadableQueueIsKeptAside() {
    QVERIFY(QDir().mkpath(QFileInfo(queueFile()).absolutePath()));
    QFile file(queueFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{not json");
    file.close();

    DbusAlertScheduler scheduler(queueFile());
    QVERIFY(scheduler.initialise({}));
    QVERIFY(QFile::exists(queueFile() + ".corrupt"));
    QCOMPARE(schedule(scheduler, alert(1, 10, 15, "ISS")), std::optional(true));
    QCOMPARE(scheduler.pending().size(), 1);
}

void tst_AlertScheduler::withoutADataFolderTheQueueLivesInMemory() {
    const QString folder = AppPaths::appDataFolderPath();
    QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
    {
        // A plain file at the data folder's path makes the folder impossible to create.
        QFile blocker(folder); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be created"));
    // defaultQueueFile warns and returns an empty path. A scheduler given that path keeps its
    // queue in memory, still delivers, and writes nothing at the filesystem root.
    const QString queue = DbusAlertScheduler::defaultQueueFile();
    QVERIFY2(queue.isEmpty(), qPrintable(queue)); // never "/alert_queue.json"
    DbusAlertScheduler scheduler(queue);
    QVERIFY(scheduler.initialise({}));
    QCOMPARE(schedule(scheduler, alert(1, 10, 15, "ISS")), std::optional(true));
    QCOMPARE(scheduler.pending().size(), 1);
    Clock::advance(10 * 60 * 1000LL);
    scheduler.checkDue();
    QTRY_COMPARE(m_server.summaries(), QStringList{"ISS"});
    QTRY_VERIFY(scheduler.pending().isEmpty());
    QVERIFY(QFileInfo(folder).isFile());
    QVERIFY(!QFile::exists("/alert_queue.json"));
    // Removes the blocking file so later runs can create the data folder.
    QFile::remove(folder);
}

SKELVOR_TEST_MAIN(tst_AlertScheduler)
#include "tst_alert_scheduler.moc"
