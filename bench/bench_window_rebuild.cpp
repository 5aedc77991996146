// The whole-window rebuild that the language flag and the dark-mode box force, 1,000 times in a
// row, language and scheme alternating, each one painted before the next. Reports the time of one
// rebuild and how much the heap grows per rebuild once the first 50 have warmed every cache, and
// how much the resident set grew over the run. Under Xvfb: QT_QPA_PLATFORM=xcb xvfb-run -a ...
#include "app/settings/preference_keys.h"
#include "app/settings/settings_page.h"
#include "app/shell/master_page.h"
#include "app/shell/my_app.h"
#include "app/shell/startup.h"
#include "platform/credential_store.h"
#include "platform/preferences.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <malloc.h>

namespace {

MyApp* g_root = nullptr;

struct Split {
    qint64 rebuildNs = 0;
    qint64 paintNs = 0;
};

void rebuildOnce(int n, QImage& frame, Split* split = nullptr) {
    QElapsedTimer clock;
    clock.start();
    MasterPage* master = g_root->masterPage();
    if (n % 2 == 0)
        master->languageButton()->click();
    else
        static_cast<SettingsPage*>(master->page(4))->darkModeBox()->click();
    QApplication::processEvents();
    const qint64 rebuilt = clock.nsecsElapsed();
    QPainter p(&frame);
    g_root->render(&p);
    p.end();
    if (split) {
        split->rebuildNs += rebuilt;
        split->paintNs += clock.nsecsElapsed() - rebuilt;
    }
}

// The resident set in KiB, as the kernel counts it.
double residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_WholeWindowRebuild(benchmark::State& state) {
    QImage frame(g_root->size(), QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    for (; n < 50; ++n)
        rebuildOnce(n, frame);
    malloc_trim(0);
    const size_t before = heapInUse();
    const double residentBefore = residentKiB();
    Split split;
    for (auto _ : state)
        rebuildOnce(n++, frame, &split);
    malloc_trim(0);
    const double growth = double(heapInUse()) - double(before);
    const double count = double(state.iterations());
    state.counters["resident_growth_kib"] = residentKiB() - residentBefore;
    state.counters["heap_growth_bytes_per_rebuild"] = growth / count;
    // Wall time of the two halves: re-applying state to the widgets, and painting the window.
    state.counters["rebuild_ms"] = double(split.rebuildNs) / 1e6 / count;
    state.counters["paint_ms"] = double(split.paintNs) / 1e6 / count;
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
    g_root = &root;
    root.resize(1100, 780);
    root.show();
    root.masterPage()->selectTab(4);
    for (int i = 0; i < 6; ++i)
        root.masterPage()->page(i);
    QApplication::processEvents();

    // SKELVOR_REBUILDS shortens the run for a heap profiler.
    const int rebuilds = qEnvironmentVariableIntValue("SKELVOR_REBUILDS");
    benchmark::RegisterBenchmark("BM_WholeWindowRebuild", BM_WholeWindowRebuild)
        ->Iterations(rebuilds > 0 ? rebuilds : 1000)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_root = nullptr;
    CredentialStore::setInstance(nullptr);
    return 0;
}
