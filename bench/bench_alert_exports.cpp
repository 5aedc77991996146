// The scheduled-alert list's exports: the image sheet of 300 alerts at ×3 written band by band
// (with the longest turn of the event loop and the memory above the start), and the CSV and JSON
// texts of 1,000 alerts.
#include "capture_run.h"
#include "passes/alert_list_exports.h"
#include "passes/alert_sheet_painter.h"
#include "platform/banded_png_capture.h"
#include "platform/clock.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Fixed local-time instant that main also hands to Clock::setFixed, so the alerts built from it
// and anything reading the clock agree on the same now.
const QDateTime kNow(QDate(2025, 3, 5), QTime(9, 0), Qt::LocalTime);

// Builds n alerts from the index alone, so every run sees the same data: ids from 1000, the five
// names in turn, AOS an hour after kNow and then every 840 s, notification 300 s before AOS. For i
// = 7 this gives id 1007, SO-50, elevation 19.5 and azimuths 259 and 11.
QList<ScheduledNotification> alerts(int n) {
    const QStringList names{"ISS", "AO-91", "SO-50", "RS-44", "NoPresetSat"};
    QList<ScheduledNotification> list;
    for (int i = 0; i < n; ++i) {
        ScheduledNotification a;
        a.id = QString::number(1000 + i);
        a.satelliteName = names.at(i % names.size());
        a.aosTime = kNow.addSecs(3600 + qint64(i) * 840);
        a.notificationTime = a.aosTime.addSecs(-300);
        a.maxElevation = 12.5 + (i % 60);
        a.aosAzimuth = (i * 37) % 360;
        a.losAzimuth = (i * 53) % 360;
        a.duration = "9m 5s";
        a.minutesBefore = 5;
        list << a;
    }
    return list;
}

void BM_AlertSheet300AtTimesThree(benchmark::State& state) {
    const auto list = alerts(300);
    QTemporaryDir dir;
    double longestTurnMs = 0;
    double peakAboveMb = 0;
    for (auto _ : state) {
        // Resident memory before this iteration's sheet exists; the peak the capture reports is
        // measured against it.
        const qint64 before = benchsupport::residentKb();
        AlertSheetPainter sheet(list, kNow);
        QSaveFile file(dir.filePath("sheet.png"));
        file.open(QIODevice::WriteOnly);
        // The paint lambda holds sheet by reference, so sheet must be declared before capture and
        // outlive it, as it does here.
        BandedPngCapture capture(
            sheet.size(), AlertSheetPainter::kPixelRatio,
            [&sheet](QPainter& p, const QRectF& band) { sheet.paint(p, band); }, false);
        capture.setBandBytes(AlertSheetPainter::kBandBytes);
        const benchsupport::CaptureRun run = benchsupport::runCapture(capture, file, true);
        longestTurnMs = std::max(longestTurnMs, run.longestTurnMs);
        // On a capture error commit is never called, and the uncommitted save file is discarded;
        // the loop stops at the first failure.
        if (!run.error.isEmpty() || !file.commit()) {
            state.SkipWithError("capture failed");
            break;
        }
        // Clamped at zero when the peak is below the start: a start of 200000 KB and a peak of
        // 251200 KB give 50 MB.
        peakAboveMb = std::max(peakAboveMb, (std::max(run.peakKb, before) - before) / 1024.0);
        // Overwritten each iteration, so it reports the last file written, in decimal megabytes,
        // unlike the memory counter.
        state.counters["png_MB"] = QFileInfo(dir.filePath("sheet.png")).size() / 1e6;
        state.counters["rows"] = sheet.size().height() * 3;
    }
    // Set after the loop, so they report the worst of the three iterations.
    state.counters["longest_turn_ms"] = longestTurnMs;
    state.counters["rss_above_MB"] = peakAboveMb;
}
BENCHMARK(BM_AlertSheet300AtTimesThree)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AlertCsv1000(benchmark::State& state) {
    const auto list = alerts(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(AlertListExports::_generateCsvContent(list));
}
BENCHMARK(BM_AlertCsv1000)->Unit(benchmark::kMillisecond);

void BM_AlertJson1000(benchmark::State& state) {
    const auto list = alerts(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(AlertListExports::_generateJsonContent(list));
}
BENCHMARK(BM_AlertJson1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless the caller chose a platform, so the benchmark runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    Clock::setFixed(kNow);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
