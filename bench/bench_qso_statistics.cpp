// The yearly statistics of a loaded QSO log: every figure of the card (years, stations, squares,
// furthest square, months) from records already in memory, as the page computes them after each
// load of the log.
#include "qso/qso_statistics.h"

#include <benchmark/benchmark.h>

namespace {

// `years` years of contacts as the form stores them (callsigns upper-cased); callsigns repeat
// every 5,000 records and squares every 1,800, or, with `distinct`, no callsign and no grid
// text occurs twice (squares still repeat).
QList<QsoRecord> generatedLog(int count, int years, bool distinct) {
    QList<QsoRecord> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int year = 2025 - i * years / count;
        const int month = 12 - i / 7 % 12;
        const int day = i % 28 + 1;
        const QString suffix =
            distinct ? QStringLiteral("%1").arg(i, 6, 36, QLatin1Char('0')) : QStringLiteral("ab");
        const QString grid = QStringLiteral("%1%2%3%4%5")
                                 .arg(QChar(u'A' + i % 18))
                                 .arg(QChar(u'A' + i / 18 % 10))
                                 .arg(i / 180 % 10)
                                 .arg(i % 10)
                                 .arg(suffix);
        records.append(QsoRecord(
            QStringLiteral("AB%1CD").arg(distinct ? i : i % 5000), QStringLiteral("SO-50"),
            QStringLiteral("%1%2%3")
                .arg(year)
                .arg(month, 2, 10, QLatin1Char('0'))
                .arg(day, 2, 10, QLatin1Char('0')),
            QStringLiteral("12:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')), QStringLiteral("FM"),
            grid, QStringLiteral("2M"), QStringLiteral("145.850"), QStringLiteral("70CM"),
            QStringLiteral("436.795"), QStringLiteral("QX7ZRV"), QStringLiteral("JN45"),
            QsoTimestamp(year, month, day, 12, 0, 5)));
    }
    return records;
}

// Arguments: records, years they span, whether texts are distinct. With one year every record
// counts in the year shown.
void BM_LoadStatistics(benchmark::State& state) {
    const QList<QsoRecord> records =
        generatedLog(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    for (auto _ : state) {
        QsoStatistics statistics;
        statistics.load(records, 2025);
        benchmark::DoNotOptimize(statistics._uniqueStations);
    }
}
BENCHMARK(BM_LoadStatistics)
    ->Args({100000, 1, 0})
    ->Args({100000, 25, 0})
    ->Args({100000, 1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
