// The timeline's image export: the whole chart at x5, painted band by band and streamed as PNG,
// as the share button writes it. A 6-hour window of 10 satellites (11,500 x 2,500 pixels) and
// the largest window, 72 hours of 50 satellites (110,500 x 10,500 pixels). The bytes go to a
// device that only counts them, so the figures are painting and encoding, not the disk. The
// longest turn of the event loop during the export is reported as "longest_turn_ms".
#include "passes/pass_timeline_page.h"
#include "passes/timeline_painter.h"
#include "platform/banded_png_capture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIODevice>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

QDateTime windowStart() {
    return QDateTime(QDate(2025, 3, 1), QTime(14, 37), Qt::LocalTime);
}

// Counts what is written and keeps nothing.
class CountingDevice : public QIODevice {
public:
    qint64 written = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override {
        written += length;
        return length;
    }
};

// `satellites` rows with passes of 4 to 19 minutes spread over the window, 20 a satellite.
std::shared_ptr<const TimelinePainter> timeline(int hours, int satellites) {
    PassRecordList passes;
    const QDateTime start = windowStart();
    const int count = satellites * 20;
    const qint64 spread = qint64(hours) * 3600 / 20;
    for (int i = 0; i < count; ++i) {
        const int satellite = i % satellites;
        const qint64 from = (i / satellites) * spread + satellite * 61;
        PassRecord r = PassRecord::object();
        r["satellite_name"] = "SAT-" + std::to_string(satellite);
        r["start"] = start.addSecs(from).toUTC().toString(Qt::ISODate).toStdString();
        r["end"] =
            start.addSecs(from + 240 + (i % 16) * 60).toUTC().toString(Qt::ISODate).toStdString();
        r["max_elevation"] = double((i * 37) % 85 + 2);
        passes << r;
    }
    const TimelineGroups groups = TimelineLayout::organizePassesBySatellite(passes);
    return std::make_shared<const TimelinePainter>(
        groups.passesBySatellite, groups.satelliteColorMap, start,
        start.addSecs(qint64(hours) * 3600), &TimelineLayout::passStartTime,
        &TimelineLayout::passEndTime, &TimelineLayout::maxElevation);
}

void BM_TimelineExport(benchmark::State& state) {
    const auto painter = timeline(int(state.range(0)), int(state.range(1)));
    const QSize size = painter->canvasSize().toSize();
    double longestTurnMs = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        CountingDevice device;
        device.open(QIODevice::WriteOnly);
        BandedPngCapture capture(
            size, PassTimelinePage::kPixelRatio,
            [painter](QPainter& p, const QRectF& band) { painter->paint(&p, band); }, false);
        capture.setBandBytes(PassTimelinePage::kExportBandBytes);
        QEventLoop loop;
        QObject::connect(&capture, &BandedPngCapture::finished, &loop, [&](const QString& e) {
            if (!e.isEmpty())
                state.SkipWithError(e.toStdString().c_str());
            loop.quit();
        });
        // A timer of its own on the same loop: the gaps between its ticks are the turns.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longestTurnMs = std::max(longestTurnMs, (now - last) / 1e6);
            last = now;
        });
        tick.start();
        capture.start(&device);
        loop.exec();
        tick.stop();
        bytes = device.written;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["width_px"] = size.width() * PassTimelinePage::kPixelRatio;
    state.counters["height_px"] = size.height() * PassTimelinePage::kPixelRatio;
    state.counters["png_MB"] = bytes / 1e6;
    state.counters["longest_turn_ms"] = longestTurnMs;
}
BENCHMARK(BM_TimelineExport)->Args({6, 10})->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TimelineExport)->Args({72, 50})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
