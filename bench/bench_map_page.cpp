// The map page's 500 ms update cycle at 1280 x 800 over cached tiles: main-thread time from the
// poll to the end of the repaint it causes (the page rendered into an image), with 15 or all 50
// satellites answered from the position buffer while the clock steps 500 ms per update, the
// station selected with its arrow and a 540-point ground track, at zoom 3 and 6, rotation 0 and
// 30 degrees.
#include "app/catalogue/satellite_defaults.h"
#include "app/n2yo/api_hit_counter.h"
#include "app/settings/grid_hunters_notifier.h"
#include "app/settings/preference_keys.h"
#include "grid_locator/controllers/services/satellite_position_fetcher.h"
#include "grid_locator/grid_locator_page.h"
#include "platform/clock.h"
#include "platform/map/map_view.h"
#include "platform/map/tile_loader.h"
#include "qso/qso_storage_manager.h"

#include "support/fake_location_provider.h"
#include "support/fake_n2yo_server.h"
#include "support/temp_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kWidth = 1280, kHeight = 800;
const LatLng kDevice{45.0, 10.0};
// The tiles are put into the loader in advance under this template, and Scene stores the same
// template as the light tile URL, so the URLs match.
const QString kTiles = QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}.png");

// Runs the event loop in slices of at most 5 ms until done holds or ms pass, then checks done once
// more, so a success in the last slice still counts. With a condition that is never true it simply
// pumps events for ms.
bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Holds back the window's own repaints, so that each update is painted once, by the render the
// cycle measures, and not again (or a cycle later) by the window.
class HoldRepaints : public QObject {
public:
    // Installed on the application, the filter sees events for every object, including the
    // window's QWindow; it is removed again when destroyed.
    explicit HoldRepaints(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~HoldRepaints() override { qApp->removeEventFilter(this); }
    int paints = 0; // of the map view

protected:
    // Counts paint events of any MapView and swallows update requests for the page widget or its
    // window handle by returning true; every other event passes through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && qobject_cast<MapView*>(watched))
            ++paints;
        return event->type() == QEvent::UpdateRequest &&
               (watched == m_window || watched == static_cast<QObject*>(m_window->windowHandle()));
    }

private:
    QWidget* m_window;
};

struct Scene {
    TempStore store;
    FakeN2YOServer n2yo;
    FakeLocationProvider location{LocationFix{kDevice.latitude, kDevice.longitude, 100}};
    std::unique_ptr<GridLocatorPage> page;
    QImage frame{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};

    // Clock, preferences, fake server and tiles are all set up before the page is made, which
    // happens last.
    explicit Scene(int satellites) {
        Clock::setFixed(QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC));
        SatellitePositionFetcher::resetForTesting();
        ApiHitCounter::resetInMemoryState();
        n2yo.start();
        store.credentials()->values.insert(PrefKeys::n2yoApiKey, "KEY");
        store.prefs()->setString(PrefKeys::devTileUrlLight, kTiles);
        store.prefs()->setString(PrefKeys::devN2yoBaseUrl, n2yo.baseUrl());
        // Enables the first satellites entries of supportedSatellites and disables the rest: 15
        // turns on indices 0 to 14.
        for (int i = 0; i < supportedSatellites.size(); ++i)
            store.prefs()->setBool(PrefKeys::satPrefix + supportedSatellites[i], i < satellites);
        // Spread over the globe; each moves east a little every second.
        n2yo.setHandler(FakeN2YOServer::kPositionsPrefix, [](const FakeN2YOServer::Request& r) {
            // Reads the id and the count of seconds from elements 5 and 9 of the target split at
            // slashes. Id 25544 is placed at 40, 14; the others get a latitude and longitude
            // derived from id % 50.
            const QList<QByteArray> parts = r.target.split('/');
            const int id = parts.value(5).toInt();
            const int seconds = parts.value(9).toInt();
            const int k = int(id % 50);
            const double lat = id == 25544 ? 40.0 : 60.0 * std::sin(k * 1.3);
            const double lon = id == 25544 ? 14.0 : -170.0 + k * 7.0;
            QList<FakeN2YOServer::Position> out;
            const qint64 first = Clock::now().toSecsSinceEpoch();
            for (int i = 0; i < seconds; ++i) {
                FakeN2YOServer::Position p;
                // Requests for more than 60 seconds get a sine latitude with a 5400 s period.
                // Shorter ones keep the start latitude and drift 0.06 degrees a second.
                p.satlatitude = seconds > 60 ? 51.6 * std::sin(i / 5400.0 * 2 * M_PI) : lat;
                const double l = lon + (seconds > 60 ? 0.0667 : 0.06) * i;
                // Wraps into -180 to 180: 190 gives 730 mod 360 = 10, and 10 minus 180 gives -170.
                p.satlongitude = std::fmod(l + 540.0, 360.0) - 180.0;
                p.sataltitude = 420;
                p.timestamp = first + i;
                out << p;
            }
            return FakeN2YOServer::Reply::json(FakeN2YOServer::positionsBody(id, "SAT", out));
        });
        // Every tile the view shows at zoom 3 and 6 around the device is in memory.
        TileLoader* loader = TileLoader::instance();
        TileLayerOptions o;
        o.urlTemplate = kTiles;
        for (int z : {3, 6}) {
            const int n = 1 << z;
            // Tile column under the device. At zoom 6 this is int(190 / 360 × 64) = 33, so columns
            // 24 to 42 and rows 16 to 30 are filled, 285 tiles. At zoom 3 span equals n, so every
            // column is covered.
            const int cx = int((kDevice.longitude + 180) / 360 * n);
            const int span = z == 3 ? n : 9;
            for (int dx = -span; dx <= span; ++dx)
                for (int y = 0; y < n; ++y) {
                    // Wraps negative columns round: at zoom 3, cx = 4 and dx = -8 give -4, and (-4
                    // % 8 + 8) % 8 = 4.
                    const int x = ((cx + dx) % n + n) % n;
                    if (z == 6 && std::abs(y - 23) > 7)
                        continue;
                    QImage tile(256, 256, QImage::Format_RGB32);
                    tile.fill(QColor::fromHsv((x * 40 + y * 90) % 360, 40, 240));
                    loader->insertTile(tileUrl(o, z, x, y), tile);
                }
        }
        page = std::make_unique<GridLocatorPage>(true);
        page->resize(kWidth, kHeight);
        page->show();
        waitFor([this] { return page->isMapReady(); }, 5000);
        waitFor([] { return false; }, 150); // the move to the device after ready
        page->_toggleISS();
        // The wait ends only once positions exist and no update is running; the ground track is
        // then turned on and awaited the same way.
        waitFor([this] { return !page->satellitePositions().isEmpty() && !page->isUpdating(); },
                5000);
        page->toggleGroundTrack();
        waitFor([this] { return page->groundTrack().has_value(); }, 5000);
    }
    ~Scene() {
        // The page goes first, before the fetcher's state and the clock are reset.
        page.reset();
        SatellitePositionFetcher::resetForTesting();
        Clock::reset();
    }
};

void BM_UpdateCycle(benchmark::State& state) {
    const int satellites = int(state.range(0));
    const double zoom = double(state.range(1));
    const double rotation = double(state.range(2));
    Scene s(satellites);
    // The view is set and one frame rendered before HoldRepaints exists, so the paint counter
    // starts after the scene's own first paints.
    s.page->mapController()->moveAndRotate(kDevice, zoom, rotation);
    s.page->refresh();
    QPainter painter(&s.frame);
    s.page->render(&painter);
    HoldRepaints hold(s.page.get());
    // Skips when any expected part is missing: a position for each enabled satellite, ground track
    // lines or the direction arrow.
    if (s.page->satellitePositions().size() != satellites || s.page->groundTrackLines().isEmpty() ||
        s.page->directionArrow().isEmpty()) {
        state.SkipWithError("the scene is not complete");
        return;
    }
    // The buffer hands out one position a second: every other update moves every satellite.
    double moved = 0, kept = 0;
    int movedCount = 0, keptCount = 0;
    for (auto _ : state) {
        // The fixed clock steps 500 ms before each poll. The measured time covers the poll, the
        // wait for the update to end and one render.
        Clock::advance(500);
        const LatLng before = s.page->satellitePositions().first().position.position();
        QElapsedTimer t;
        t.start();
        s.page->_updateSatellitePositions();
        waitFor([&] { return !s.page->isUpdating(); }, 5000);
        s.page->render(&painter);
        const double ms = t.nsecsElapsed() / 1e6;
        // Given in seconds, as UseManualTime in the registration requires.
        state.SetIterationTime(ms / 1e3);
        // Only the first satellite is compared, and its change sorts the whole cycle into moved or
        // unchanged.
        if (s.page->satellitePositions().first().position.position() != before) {
            moved += ms;
            ++movedCount;
        } else {
            kept += ms;
            ++keptCount;
        }
    }
    // Averages per kind; a kind that never occurred reports 0 rather than dividing by zero.
    state.counters["moved_ms"] = movedCount ? moved / movedCount : 0;
    state.counters["unchanged_ms"] = keptCount ? kept / keptCount : 0;
    state.counters["map_paints"] = hold.paints; // one per update
}

BENCHMARK(BM_UpdateCycle)
    ->ArgNames({"sats", "zoom", "rot"})
    ->ArgsProduct({{15, 50}, {3, 6}, {0, 30}})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same cycle with the grid overlay on (lines and labels), both reach circles round a home at
// 51.5 degrees north, 1,000 worked-grid dots and the details panel over the map.
void BM_UpdateCycleWithGrid(benchmark::State& state) {
    const double zoom = double(state.range(0));
    const double rotation = double(state.range(1));
    Scene s(15);
    QTemporaryDir logFolder;
    QsoStorageManager log(logFolder.path());
    // The log storage becomes the shared instance and is cleared on both exits, the skip included,
    // since log dies when the function returns.
    QsoStorageManager::setInstance(&log);
    QList<QsoRecord> records;
    for (int i = 0; i < 1000; ++i) {
        // Squares from the index: i = 500 gives OJ10. Below 3,240 the four characters fix the
        // index, so all 1,000 squares differ.
        const QString grid = QString(QChar('A' + i % 18)) + QChar('A' + i / 18 % 18) +
                             QChar('0' + i / 324 % 10) + QChar('0' + i % 10);
        records.append(QsoRecord("AB1CD", "ISS", "20250301", "12:00:00", "FM", grid, "2M",
                                 "145.990", "70CM", "437.800", "QX7ZRV", "JN45",
                                 QsoTimestamp(2025, 3, 1, 12, 0, 0)));
    }
    QFile file(log._getQsoFile());
    file.open(QIODevice::WriteOnly);
    file.write(QsoStorageManager::encode(records));
    file.close();
    for (const char* key : {PrefKeys::gridHuntingEnabled, PrefKeys::placeWorkedGrids,
                            PrefKeys::placeCoverageCircles, PrefKeys::placeGridLines})
        s.store.prefs()->setBool(key, true);
    s.store.prefs()->setString(PrefKeys::defaultGridLocation, "51.5,-0.1");
    // The notifier's listeners are told after the preferences change, before the view is moved and
    // the grid turned on.
    GridHuntersNotifier::_instance()->notifyListeners();
    s.page->mapController()->moveAndRotate(kDevice, zoom, rotation);
    s.page->refresh();
    s.page->_toggleGrid();
    QPainter painter(&s.frame);
    s.page->render(&painter);
    HoldRepaints hold(s.page.get());
    // Skips unless dots, both coverage circles, grid labels and all 15 positions are present.
    if (s.page->workedGridDots().size() < 990 || s.page->coverageCircles().size() != 2 ||
        s.page->gridLabels().isEmpty() || s.page->satellitePositions().size() != 15) {
        state.SkipWithError("the scene is not complete");
        QsoStorageManager::setInstance(nullptr);
        return;
    }
    for (auto _ : state) {
        Clock::advance(500);
        QElapsedTimer t;
        t.start();
        s.page->_updateSatellitePositions();
        waitFor([&] { return !s.page->isUpdating(); }, 5000);
        s.page->render(&painter);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    state.counters["labels"] = double(s.page->gridLabels().size());
    state.counters["map_paints"] = hold.paints; // one per update
    state.counters["dots"] = double(s.page->workedGridDots().size());
    QsoStorageManager::setInstance(nullptr);
}

BENCHMARK(BM_UpdateCycleWithGrid)
    ->ArgNames({"zoom", "rot"})
    ->ArgsProduct({{3, 6}, {0, 30}})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Test mode sends the standard paths to test locations, away from the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
