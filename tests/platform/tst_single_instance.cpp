/*
 * Tests SingleInstance, where the first process to acquire a lock owns a local socket. Later
 * processes fail acquire and call requestActivation, which makes the owner emit
 * activationRequested. The cases cover repeated requests, a request with no owner, stray bytes
 * sent to the socket, and a leftover socket file from a crashed run.
 */
#include "platform/single_instance.h"
#include "support/test_main.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

class tst_SingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondStartAsksTheFirstForItsWindow();
    void noRunningInstanceAnswersFalse();
    void anythingButTheRequestIsIgnored();
    void socketLeftByADeadInstanceIsTakenOver();
};

void tst_SingleInstance::secondStartAsksTheFirstForItsWindow() {
    QTemporaryDir dir;
    const QString lock = dir.filePath("app.lock");
    SingleInstance first(lock);
    QVERIFY(first.acquire());
    // The spy is attached before any request so the first signal cannot be missed.
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    SingleInstance second(lock);
    QVERIFY(!second.acquire());
    QVERIFY(second.requestActivation());
    QTRY_COMPARE(asked.count(), 1);
    // Only the owner may reach the socket.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // All group and other read and write bits must be clear on the socket file.
    QCOMPARE(QFile::permissions(first.socketPath()) & others, QFileDevice::Permissions());

    SingleInstance third(lock);
    QVERIFY(!third.acquire());
    QVERIFY(third.requestActivation());
    QTRY_COMPARE(asked.count(), 2);
}

void tst_SingleInstance::noRunningInstanceAnswersFalse() {
    QTemporaryDir dir;
    SingleInstance lone(dir.filePath("app.lock"));
    // With no owner, a 200 ms wait ends in false plus a warning containing "did not answer"; the
    // warning must appear but does not fail the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer"));
    QVERIFY(!lone.requestActivation(200));
}

void tst_SingleInstance::anythingButTheRequestIsIgnored() {
    QTemporaryDir dir;
    SingleInstance first(dir.filePath("app.lock"));
    QVERIFY(first.acquire());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    // A text line, 4096 bytes of 'x' and an empty write each connect, send and disconnect; none of
    // them may count as an activation request.
    for (const QByteArray& junk : {QByteArray("hello\n"), QByteArray(4096, 'x'), QByteArray()}) {
        QLocalSocket socket;
        socket.connectToServer(first.socketPath());
        QVERIFY(socket.waitForConnected(1000));
        socket.write(junk);
        socket.flush();
        QTest::qWait(20);
        socket.disconnectFromServer();
    }
    QTest::qWait(100);
    QCOMPARE(asked.count(), 0);
}

void tst_SingleInstance::socketLeftByADeadInstanceIsTakenOver() {
    QTemporaryDir dir;
    const QString lock = dir.filePath("app.lock");
    {
        // A crashed instance leaves a file where its socket was.
        QFile stale(lock + ".socket");
        QVERIFY(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance first(lock);
    QVERIFY(first.acquire());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    SingleInstance second(lock);
    QVERIFY(second.requestActivation());
    QTRY_COMPARE(asked.count(), 1);
}

SKELVOR_TEST_MAIN(tst_SingleInstance)
#include "tst_single_instance.moc"
