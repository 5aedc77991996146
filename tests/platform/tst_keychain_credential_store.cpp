// The real store against a real Secret Service: the test command runs every test inside a private
// D-Bus session with an unlocked GNOME Keyring. Entries are written under names of this test only
// and deleted again, so a run against a developer's own keyring leaves nothing behind.

#include "support/test_main.h"

#include "platform/app_paths.h"
#include "platform/credential_store.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QUuid>
#include <qt6keychain/keychain.h>

namespace {

// What one read delivered. answers counts callback runs, so a test can tell no answer (0) from a
// repeated one (above 1); an empty value means the entry does not exist.
struct ReadResult {
    int answers = 0;
    std::optional<QString> value;
    QString error;
};

} // namespace

class tst_KeychainCredentialStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void roundTrip_data();
    void roundTrip();
    void missingEntryReadsAsNothing();

private:
    ReadResult read(const QString& name);
    QString write(const QString& name, const QString& value);

    // The second argument is the job time-out in milliseconds, as the silent-service test uses it;
    // the 15000 ms waits in read and write outlast it.
    KeychainCredentialStore m_store{nullptr, 10000};
    // Every name written, recorded before the write starts so that a failed write is still cleaned
    // up.
    QStringList m_written;
};

void tst_KeychainCredentialStore::initTestCase() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A skip in initTestCase skips every test of the class.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered("org.freedesktop.secrets"))
        QSKIP("No Secret Service on the session bus (the test command starts one)");
}

void tst_KeychainCredentialStore::cleanupTestCase() {
    for (const QString& name : std::as_const(m_written)) {
        auto* job = new QKeychain::DeletePasswordJob(QString::fromLatin1(AppPaths::kAppId));
        job->setKey(name);
        QSignalSpy done(job, &QKeychain::Job::finished);
        job->start();
        done.wait(10000);
    }
}

ReadResult tst_KeychainCredentialStore::read(const QString& name) {
    ReadResult r;
    QObject context;
    // The callback is tied to context, which lives only until this method returns, so an answer
    // arriving after the wait gives up cannot write into the dead r.
    m_store.readText(name, &context, [&r](std::optional<QString> value, QString error) {
        ++r.answers;
        r.value = value;
        r.error = error;
    });
    (void)QTest::qWaitFor([&r] { return r.answers > 0; }, 15000);
    return r;
}

QString tst_KeychainCredentialStore::write(const QString& name, const QString& value) {
    // Starts non-empty so that a write which never answers fails the caller's comparison with an
    // empty string.
    QString error = "no answer";
    int answers = 0;
    QObject context;
    m_written << name;
    m_store.writeText(name, value, &context, [&](QString e) {
        ++answers;
        error = e;
    });
    (void)QTest::qWaitFor([&answers] { return answers > 0; }, 15000);
    return error;
}

void tst_KeychainCredentialStore::roundTrip_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("plain key, then replaced") << "ABCD-1234-EFGH-5678"
                                              << "WXYZ-9876";
    QTest::newRow("non-ASCII text") << QString::fromUtf8("clé ключ 鍵") << "x";
    QTest::newRow("replaced by the empty key") << "ABCD-1234"
                                               << "";
}

void tst_KeychainCredentialStore::roundTrip() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    // A fresh name per row keeps runs apart and limits cleanup to this test's own entries.
    const QString name = "skelvor_test_" + QUuid::createUuid().toString(QUuid::WithoutBraces);

    QCOMPARE(write(name, first), QString());
    ReadResult r = read(name);
    // Each read must answer exactly once.
    QCOMPARE(r.answers, 1);
    QCOMPARE(r.error, QString());
    QCOMPARE(r.value, std::optional<QString>(first));

    // A second write replaces the first rather than adding an entry beside it.
    QCOMPARE(write(name, second), QString());
    r = read(name);
    QCOMPARE(r.error, QString());
    QCOMPARE(r.value, std::optional<QString>(second));

    // A store made later (the next start of the application) finds the same text.
    KeychainCredentialStore later;
    int answers = 0;
    std::optional<QString> value;
    QObject context;
    later.readText(name, &context, [&](std::optional<QString> v, QString) {
        ++answers;
        value = v;
    });
    QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 15000);
    QCOMPARE(value, std::optional<QString>(second));
}

void tst_KeychainCredentialStore::missingEntryReadsAsNothing() {
    const ReadResult r =
        read("skelvor_test_absent_" + QUuid::createUuid().toString(QUuid::WithoutBraces));
    QCOMPARE(r.answers, 1);
    QCOMPARE(r.error, QString());
    QVERIFY(!r.value.has_value());
}

SKELVOR_TEST_MAIN(tst_KeychainCredentialStore)
#include "tst_keychain_credential_store.moc"
