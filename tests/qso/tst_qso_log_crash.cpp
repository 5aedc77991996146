// A save killed at any moment leaves the whole old log or the whole new one, never a part.
#include "qso_fixtures.h"
#include "support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

using namespace QsoFixtures;

class tst_QsoLogCrash : public QObject {
    Q_OBJECT
private slots:
    void aKilledSaveLeavesTheOldOrTheNewLog();
};

namespace {

constexpr int kRecords = 20000;
constexpr int kRuns = 50;

QList<QsoRecord> generatedLog() {
    QList<QsoRecord> records;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        const QsoTimestamp day = *QsoTimestamp::fromFieldsWithCarry(2024, 12, 31 - i / 40, 0, 0, 0);
        const QString date = day.date().toString("yyyyMMdd");
        const QString time = QString("%1:%2:00")
                                 .arg(23 - i % 40 / 2, 2, 10, QChar('0'))
                                 .arg(i % 60, 2, 10, QChar('0'));
        records.append(QsoRecord(QString("AB%1CD").arg(i), "SO-50", date, time, "FM", "JN46", "2M",
                                 "145.850", "70CM", "436.795", "QX7ZRV", "JN45",
                                 QsoTimestamp(2025, 1, 1, 0, 0, 0, i)));
    }
    return records;
}

// Runs the saver; kills it `killAfterMs` after its start (never when negative). Answers the
// milliseconds from the start to the end.
qint64 runSaver(const QString& folder, qint64 killAfterMs) {
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(SKELVOR_QSO_SAVE_CHILD), {folder});
    if (!process.waitForStarted(10000))
        return -1;
    if (killAfterMs >= 0) {
        const qint64 left = killAfterMs - clock.elapsed();
        if (left <= 0 || !process.waitForFinished(int(left)))
            process.kill(); // SIGKILL: no handler, no flush, no clean-up of any kind
    }
    process.waitForFinished(30000);
    return clock.elapsed();
}

void clearLeftovers(const QString& folder) {
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        if (name != QLatin1String("qso_log.json"))
            dir.remove(name);
}

} // namespace

void tst_QsoLogCrash::aKilledSaveLeavesTheOldOrTheNewLog() {
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString path = folder + "/qso_log.json";
    const QByteArray before = QsoStorageManager::encode(generatedLog());
    QVERIFY(writeBytes(path, before));

    // A whole run gives the new log; the slowest of three is the run time to spread the kills over.
    qint64 runMs = 0;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(writeBytes(path, before));
        const qint64 ms = runSaver(folder, -1);
        QVERIFY(ms >= 0);
        runMs = std::max(runMs, ms);
    }
    const QByteArray after = readBytes(path);
    // The saver's contact first, then the old log in its loaded order.
    QVERIFY(writeBytes(path, before));
    QList<QsoRecord> expected = QsoStorageManager(folder).loadQsos();
    expected.prepend(QsoRecord("CR4SH", "ISS", "20250101", "12:00:00", "FM", "JN46", "2M",
                               "145.990", "70CM", "437.800", "QX7ZRV", "JN45",
                               QsoTimestamp(2025, 1, 1, 12, 0, 5)));
    QCOMPARE(after, QsoStorageManager::encode(expected));

    int old = 0, fresh = 0;
    for (int run = 0; run < kRuns; ++run) {
        QVERIFY(writeBytes(path, before));
        clearLeftovers(folder);
        const qint64 killAt = runMs * 12 * run / (10 * (kRuns - 1));
        runSaver(folder, killAt);
        const QByteArray found = readBytes(path);
        if (found == before)
            ++old;
        else if (found == after)
            ++fresh;
        else
            QFAIL(qPrintable(
                QString("Killed after %1 ms: the log is neither the old nor the new one (%2 bytes)")
                    .arg(killAt)
                    .arg(found.size())));
    }
    qInfo("run %lld ms; old log after %d kills, new log after %d", runMs, old, fresh);
    QVERIFY(old > 0);
    QVERIFY(fresh > 0);
}

SKELVOR_TEST_MAIN(tst_QsoLogCrash)
#include "tst_qso_log_crash.moc"
