// The Many-Sats search's own work once all its replies are in: 50 replies holding 300 passes
// decoded into records, kept by the window and the elevation filter, named after the satellite
// asked for, and sorted by AOS. The requests themselves are left out: they wait on the network.
#include "app/catalogue/satellite_defaults.h"
#include "app/n2yo/n2yo_service.h"
#include "passes/pass_search.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDateTime>

#include <vector>

namespace {

constexpr int kSatellites = 50;
constexpr int kPassesPerReply = 6;
constexpr qint64 kWindowStart = 1740834000; // 2025-03-01T13:00:00Z
constexpr qint64 kWindowHours = 72;

struct Reply {
    QString name;
    QByteArray body;
};

// Passes of each satellite spread over the window and a little beyond it, at elevations from the
// horizon up, so that both filters have work to do.
std::vector<Reply> replies() {
    std::vector<Reply> all;
    for (int s = 0; s < kSatellites; ++s) {
        nlohmann::ordered_json passes = nlohmann::ordered_json::array();
        for (int p = 0; p < kPassesPerReply; ++p) {
            const qint64 start =
                kWindowStart - 3600 + (qint64(p) * 13 + s) * 3600 % (78 * 3600) + s * 37;
            passes.push_back({{"startAz", 312.75 - p * 11},
                              {"startAzCompass", "NW"},
                              {"startUTC", start},
                              {"maxAz", 35.4 + s % 40},
                              {"maxAzCompass", "NE"},
                              {"maxEl", 2.0 + ((s * 7 + p * 13) % 85)},
                              {"maxUTC", start + 300},
                              {"endAz", 118.2},
                              {"endAzCompass", "ESE"},
                              {"endUTC", start + 610}});
        }
        const QString name = supportedSatellites.at(s);
        nlohmann::ordered_json reply = {{"info",
                                         {{"satid", SatelliteData::getNoradId(name).value_or(0)},
                                          {"satname", name.toStdString()},
                                          {"transactionscount", 12},
                                          {"passescount", kPassesPerReply}}},
                                        {"passes", passes}};
        all.push_back({name, QByteArray::fromStdString(reply.dump())});
    }
    return all;
}

void BM_ManySatsSearchWork(benchmark::State& state) {
    const std::vector<Reply> bodies = replies();
    const QDateTime start = QDateTime::fromSecsSinceEpoch(kWindowStart).toLocalTime();
    const QDateTime end = start.addSecs(kWindowHours * 3600);
    const double minAngle = 10.0;
    qsizetype kept = 0;
    for (auto _ : state) {
        PassRecordList results;
        for (const Reply& reply : bodies) {
            const PassRecordList received =
                N2YOService::decodeRadioPassesReply(reply.body, reply.name);
            ManySatsSearch::keepPasses(received, reply.name, start, end, minAngle, results);
        }
        ManySatsSearch::sortByAos(results);
        kept = results.size();
        benchmark::DoNotOptimize(results);
    }
    state.counters["kept"] = double(kept);
    state.SetItemsProcessed(state.iterations() * kSatellites * kPassesPerReply);
}
BENCHMARK(BM_ManySatsSearchWork)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
