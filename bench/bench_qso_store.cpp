// The QSO log's whole-file operations on generated logs of about 260 bytes per record: reading
// and sorting, a save (read and rewrite), and merging an import.
#include "platform/json_file.h"
#include "qso/qso_storage_manager.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The callsign holds both i and salt, so logs made with different salts share no callsign: i = 1
// and salt 99 give AB1CD99. The dates step by day, then month, then year. For example, i = 400
// gives day 9, month 3 and year 2001, and years repeat every 8,400 records.
QsoRecord generated(int i, int salt) {
    const int day = i % 28 + 1;
    const int month = i / 28 % 12 + 1;
    const int year = 2000 + i / 336 % 25;
    return QsoRecord(QStringLiteral("AB%1CD%2").arg(i).arg(salt), QStringLiteral("SO-50"),
                     QStringLiteral("%1%2%3")
                         .arg(year)
                         .arg(month, 2, 10, QLatin1Char('0'))
                         .arg(day, 2, 10, QLatin1Char('0')),
                     QStringLiteral("%1:%2:00")
                         .arg(i % 24, 2, 10, QLatin1Char('0'))
                         .arg(i % 60, 2, 10, QLatin1Char('0')),
                     QStringLiteral("FM"), QStringLiteral("JN46ab"), QStringLiteral("2M"),
                     QStringLiteral("145.850"), QStringLiteral("70CM"), QStringLiteral("436.795"),
                     QStringLiteral("QX7ZRV"), QStringLiteral("JN45"),
                     QsoTimestamp(year, month, day, 12, 0, 5, i % 1000 * 1000));
}

QList<QsoRecord> generatedLog(int count, int salt = 0) {
    QList<QsoRecord> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i)
        records.append(generated(i, salt));
    return records;
}

// dir is declared before storage on purpose. Members are built in declaration order, and storage
// needs dir.path().
struct LogFolder {
    QTemporaryDir dir;
    QsoStorageManager storage{dir.path()};
    QByteArray bytes;
    explicit LogFolder(int count) {
        // The log is encoded once, and every reset writes these same bytes again.
        bytes = QsoStorageManager::encode(generatedLog(count));
        reset();
    }
    // Truncating and rewriting undoes the previous iteration's save or import, so each timed call
    // starts from the same record count.
    void reset() {
        QFile file(storage._getQsoFile());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }
};

void BM_LoadQsos(benchmark::State& state) {
    LogFolder log(int(state.range(0)));
    for (auto _ : state) {
        QList<QsoRecord> records = log.storage.loadQsos();
        benchmark::DoNotOptimize(records);
    }
    // The file size divided by the record count, for example about 260 bytes for each record.
    state.counters["bytes_per_record"] = double(log.bytes.size()) / double(state.range(0));
}
BENCHMARK(BM_LoadQsos)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SaveQso(benchmark::State& state) {
    LogFolder log(int(state.range(0)));
    // Salt 99 gives a callsign that the salt-0 log does not contain.
    const QsoRecord record = generated(1, 99);
    for (auto _ : state) {
        state.PauseTiming();
        log.reset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(log.storage.saveQso(record));
    }
}
BENCHMARK(BM_SaveQso)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ImportQsos(benchmark::State& state) {
    LogFolder log(int(state.range(0)));
    // Salt 1 makes every incoming callsign new to the log, for example AB5CD1 against AB5CD0,
    // while the dates overlap.
    const QList<QsoRecord> incoming = generatedLog(10000, 1);
    for (auto _ : state) {
        state.PauseTiming();
        log.reset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(log.storage.importQsos(incoming));
    }
}
BENCHMARK(BM_ImportQsos)->Arg(100000)->Unit(benchmark::kMillisecond);

// The parts of a save, for reading the figures above.
void BM_EncodeLog(benchmark::State& state) {
    const QList<QsoRecord> records = generatedLog(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(QsoStorageManager::encode(records));
}
BENCHMARK(BM_EncodeLog)->Arg(100000)->Unit(benchmark::kMillisecond);

// Rewrites the same bytes to the same path each time, so only JsonFile::write is timed.
void BM_WriteLogFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray bytes = QsoStorageManager::encode(generatedLog(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(JsonFile::write(dir.filePath("qso_log.json"), bytes));
}
BENCHMARK(BM_WriteLogFile)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
