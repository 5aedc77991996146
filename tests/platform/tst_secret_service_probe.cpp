// The Secret Service probe against a stand-in service on a private session bus of this test: the
// real D-Bus question and the real answers of a keyring that is open, locked, not yet created,
// silent or not there at all.

#include "support/fake_secret_bus.h"
#include "support/test_main.h"

#include "platform/secret_service_probe.h"

namespace {

using State = SecretServiceProbe::State;
using Answer = FakeSecretBus::Answer;

struct Outcome {
    int answers = 0;
    SecretServiceProbe::Result result;
};

Outcome ask(SecretServiceProbe& probe, int timeoutMs) {
    Outcome o;
    QObject context;
    probe.check(&context, timeoutMs, [&o](SecretServiceProbe::Result r) {
        ++o.answers;
        o.result = r;
    });
    (void)QTest::qWaitFor([&o] { return o.answers > 0; }, 10000);
    QTest::qWait(20); // a second answer would show here
    return o;
}

} // namespace

Q_DECLARE_METATYPE(FakeSecretBus::Answer)
Q_DECLARE_METATYPE(SecretServiceProbe::State)

class tst_SecretServiceProbe : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void answersHowTheKeyringStands_data();
    void answersHowTheKeyringStands();
    void noBusIsNoKeyring();
    void noAnswerOnceTheContextIsGone();

private:
    FakeSecretBus m_secrets;
};

void tst_SecretServiceProbe::initTestCase() {
    const QString error = m_secrets.start(Answer::Unlocked);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void tst_SecretServiceProbe::cleanupTestCase() {
    m_secrets.stop();
}

void tst_SecretServiceProbe::answersHowTheKeyringStands_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<State>("expected");
    QTest::newRow("open") << Answer::Unlocked << QByteArray() << State::Unlocked;
    QTest::newRow("locked") << Answer::Locked << QByteArray() << State::Locked;
    QTest::newRow("not yet created")
        << Answer::NoDefaultCollection << QByteArray() << State::NoDefaultCollection;
    QTest::newRow("silent") << Answer::Silent << QByteArray() << State::NoAnswer;
    QTest::newRow("no service") << Answer::Absent << QByteArray("GNOME") << State::Missing;
    // On Plasma the credential library uses KWallet, which a missing Secret Service says
    // nothing about: the job is tried.
    QTest::newRow("no service on Plasma") << Answer::Absent << QByteArray("KDE") << State::Unknown;
}

void tst_SecretServiceProbe::answersHowTheKeyringStands() {
    QFETCH(Answer, answer);
    QFETCH(QByteArray, desktop);
    QFETCH(State, expected);
    m_secrets.setAnswer(answer);
    qputenv("XDG_CURRENT_DESKTOP", desktop);
    DbusSecretServiceProbe probe; // the session bus, which the fixture points at its own
    const int callsBefore = m_secrets.calls();
    const Outcome o = ask(probe, 300);
    qunsetenv("XDG_CURRENT_DESKTOP");
    QCOMPARE(o.answers, 1);
    QCOMPARE(o.result.state, expected);
    if (answer != Answer::Absent)
        QCOMPARE(m_secrets.calls(), callsBefore + 1); // one question, to the stand-in
}

void tst_SecretServiceProbe::noBusIsNoKeyring() {
    // A session without a bus (or one that went away) has no keyring to wait for.
    QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/skelvor-bus"), QStringLiteral("no-bus"));
    QVERIFY(!none.isConnected());
    DbusSecretServiceProbe probe(none);
    const Outcome o = ask(probe, 300);
    QCOMPARE(o.answers, 1);
    QCOMPARE(o.result.state, State::Missing);
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

void tst_SecretServiceProbe::noAnswerOnceTheContextIsGone() {
    m_secrets.setAnswer(Answer::Locked);
    DbusSecretServiceProbe probe;
    int answers = 0;
    {
        QObject context;
        probe.check(&context, 300, [&answers](SecretServiceProbe::Result) { ++answers; });
    }
    QTest::qWait(200);
    QCOMPARE(answers, 0);
}

SKELVOR_TEST_MAIN(tst_SecretServiceProbe)
#include "tst_secret_service_probe.moc"
