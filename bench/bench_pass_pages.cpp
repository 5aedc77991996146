// The Many-Sats page with a large result: 300 passes of 50 satellites put on the page and laid
// out (summary, the list's scroll range, the cards in view of a 1100 × 780 window), and one 1 s
// tick of the countdown with 1,000 passes shown. Records are put on the page as a finished search
// puts them, so the figures hold the page's own work only.
#include "app/catalogue/satellite_defaults.h"
#include "app/settings/preference_keys.h"
#include "app/shell/master_page.h"
#include "app/shell/my_app.h"
#include "app/shell/startup.h"
#include "passes/many_sats_page.h"
#include "passes/pass_results_view.h"
#include "passes/pass_search.h"
#include "platform/credential_store.h"
#include "platform/preferences.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

PrepareFieldTripPage* g_page = nullptr;

PassRecordList passes(int count) {
    PassRecordList list;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        const qint64 start = now + 600 + qint64(i) * 240;
        nlohmann::ordered_json pass = {
            {"startAz", 20.0 + i % 300}, {"startUTC", start},     {"maxAz", 90.0},
            {"maxEl", 5.0 + i % 80},     {"maxUTC", start + 300}, {"endAz", 200.0},
            {"endUTC", start + 600},     {"duration", 600}};
        list << N2YOService::transformN2YOPass(pass,
                                               supportedSatellites[i % supportedSatellites.size()]);
    }
    return list;
}

void settle() {
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
}

void BM_PutAndLayOut300(benchmark::State& state) {
    const PassRecordList list = passes(300);
    for (auto _ : state) {
        state.PauseTiming();
        g_page->search()->putPasses({});
        settle();
        state.ResumeTiming();
        g_page->search()->putPasses(list);
        settle();
    }
    state.counters["cards_built"] = g_page->resultsView()->builtCardCount();
    state.counters["scroll_range_px"] = g_page->resultsView()->contentHeight();
}

void BM_CountdownTick1000(benchmark::State& state) {
    g_page->search()->putPasses(passes(1000));
    settle();
    for (auto _ : state) {
        emit g_page->search()->countdownTick();
    }
    state.counters["cards_built"] = g_page->resultsView()->builtCardCount();
}

} // namespace

int main(int argc, char** argv) {
    // A home of its own, so the run never touches a real user's settings or keyring.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    Startup::prepareApplication(app);
    MemoryCredentialStore credentials;
    CredentialStore::setInstance(&credentials);
    Preferences::instance()->setBool(PrefKeys::firstTimeLaunch, false);

    MyApp root;
    root.resize(1100, 780);
    root.show();
    root.masterPage()->selectTab(MasterPage::ManySats);
    QApplication::processEvents();
    g_page = static_cast<PrepareFieldTripPage*>(root.masterPage()->page(MasterPage::ManySats));
    settle();

    benchmark::RegisterBenchmark("BM_PutAndLayOut300", BM_PutAndLayOut300)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CountdownTick1000", BM_CountdownTick1000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_page = nullptr;
    CredentialStore::setInstance(nullptr);
    return 0;
}
