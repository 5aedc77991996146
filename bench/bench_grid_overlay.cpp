// The grid overlay's generation for every zoom band over screen-sized views (1920x1080 and
// 3840x2160, at latitudes 0, 60 and 80, north up and turned 45 degrees), and the grid hunters'
// read of the worked squares from QSO logs of 10,000 and 100,000 records.
#include "grid_locator/controllers/services/grid_hunters_manager.h"
#include "grid_locator/grid_lines_generator.h"
#include "qso/qso_storage_manager.h"

#include "platform/map/map_camera.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// One zoom inside each band, from the smallest cells to the largest.
constexpr double kBandZooms[] = {12.5, 9.5, 6.5, 4.0, 2.5, 1.0};

// Arguments come from gridArguments: an index into kBandZooms, nonzero for the 3840x2160 view,
// then latitude and rotation in degrees. The bounds are found once, at longitude 11.5, so only
// generate is timed.
void BM_GenerateGrid(benchmark::State& state) {
    const double zoom = kBandZooms[state.range(0)];
    const QSizeF size = state.range(1) ? QSizeF(3840, 2160) : QSizeF(1920, 1080);
    const double latitude = double(state.range(2));
    const double rotation = double(state.range(3));
    const LatLngBounds bounds =
        MapCamera(LatLng{latitude, 11.5}, zoom, rotation, size).visibleBounds();
    // The counters report the sizes from the last iteration.
    qint64 labels = 0, lines = 0;
    for (auto _ : state) {
        GridLinesGenerator::Result r = GridLinesGenerator::generate(bounds, zoom);
        labels = r.labels.size();
        lines = r.lines.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["lines"] = double(lines);
    state.counters["labels"] = double(labels);
}

// Registers every combination: 6 bands × 2 sizes × 3 latitudes × 2 rotations gives 72 runs.
void gridArguments(benchmark::internal::Benchmark* b) {
    for (int band = 0; band < 6; ++band)
        for (int big : {0, 1})
            for (int latitude : {0, 60, 80})
                for (int rotation : {0, 45})
                    b->Args({band, big, latitude, rotation});
}
BENCHMARK(BM_GenerateGrid)->Apply(gridArguments)->Unit(benchmark::kMicrosecond);

// Squares follow the index in mixed radix and repeat every 32,400 records: i = 4000 gives EG21ab.
// So 10,000 records hold 10,000 different four-character squares, and 100,000 records hold all
// 32,400.
QByteArray generatedLog(int count) {
    QList<QsoRecord> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Squares spread over the whole grid: about 32,400 of them exist.
        const QString grid = QString(QChar('A' + i % 18)) + QChar('A' + i / 18 % 18) +
                             QChar('0' + i / 324 % 10) + QChar('0' + i / 3240 % 10) +
                             QStringLiteral("ab");
        records.append(QsoRecord(
            QStringLiteral("AB%1CD").arg(i), QStringLiteral("SO-50"), QStringLiteral("20240115"),
            QStringLiteral("12:34:56"), QStringLiteral("FM"), grid, QStringLiteral("2M"),
            QStringLiteral("145.850"), QStringLiteral("70CM"), QStringLiteral("436.795"),
            QStringLiteral("QX7ZRV"), QStringLiteral("JN45"), QsoTimestamp(2024, 1, 15, 12, 0, 5)));
    }
    return QsoStorageManager::encode(records);
}

void BM_LoadWorkedGrids(benchmark::State& state) {
    QTemporaryDir dir;
    QsoStorageManager storage(dir.path());
    // The shared instance points at this temporary storage until the end of the function, where it
    // is cleared before storage goes out of scope.
    QsoStorageManager::setInstance(&storage);
    const QByteArray bytes = generatedLog(int(state.range(0)));
    QFile file(storage._getQsoFile());
    // The log is written and closed before the first load, so the whole encoding is on disk when
    // it is read.
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    GridHuntersManager* manager = GridHuntersManager::_instance();
    manager->isEnabled = true;
    for (auto _ : state) {
        // Each iteration reads the whole file again.
        manager->loadWorkedGrids();
        benchmark::DoNotOptimize(manager->workedGrids().size());
    }
    state.counters["bytes"] = double(bytes.size());
    state.counters["squares"] = double(manager->workedGrids().size());
    // The singleton is emptied so the next argument starts without this run's squares.
    manager->clear();
    QsoStorageManager::setInstance(nullptr);
}
BENCHMARK(BM_LoadWorkedGrids)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
