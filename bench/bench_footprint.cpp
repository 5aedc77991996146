// Drawing the satellites' footprints: 50 rings of 4321 points each, as the map redraws them for
// fifty followed satellites at every position update.
#include "grid_locator/controllers/utils/coordinate_utils.h"

#include <benchmark/benchmark.h>

#include <QList>

namespace {

void BM_FiftyFootprints(benchmark::State& state) {
    QList<LatLng> centres;
    for (int i = 0; i < 50; ++i)
        centres.append({-75.0 + 3.0 * i, -170.0 + 6.8 * i});
    for (auto _ : state) {
        for (const LatLng& centre : centres) {
            QList<LatLng> ring = CoordinateUtils::generateSatelliteFootprint(centre, 408.0);
            benchmark::DoNotOptimize(ring.constData());
        }
    }
    state.SetItemsProcessed(state.iterations() * 50);
}

} // namespace

BENCHMARK(BM_FiftyFootprints)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
