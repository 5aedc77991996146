// The pass exports' own work: the image of a 300-pass Many-Sats sheet at ×3 written band by band
// (with the longest turn of the event loop and the memory above the start), the CSV text of
// 1,000 passes, and the sweep of a temporary folder of 10,000 entries of which 200 are due.
#include "app/export/stale_file_sweep.h"
#include "capture_run.h"
#include "passes/pass_exports.h"
#include "passes/pass_sheet_painter.h"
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

#include <memory>

namespace {

// A fixed instant shared by all three benchmarks: the sheet and CSV set it through
// Clock::setFixed, and the sweep takes it as its current time, so pass times, file ages and the
// cut-off are the same on every run.
const QDateTime kNow = QDateTime::fromString("2025-03-01T12:00:00Z", Qt::ISODate);

// Builds a Many-Sats context of n passes that cycle through the five names, so 300 passes give
// each name 60. Pass i starts 3600 + 840·i seconds after kNow. Pass 0 starts one hour in, and pass
// 299 starts 254,760 s in, about 70.8 hours, inside the 72-hour duration.
PassExports::Context manySats(int n) {
    PassExports::Context c;
    c.page = PassExports::Page::ManySats;
    c.grid = "JO62";
    c.date = "01-03-2025";
    c.time = "13:00";
    c.durationHours = 72;
    const QStringList names{"ISS", "AO-91", "SO-50", "RS-44", "NoPresetSat"};
    for (int i = 0; i < n; ++i) {
        // Every record is parsed from the same JSON, with one three-point azimuth and elevation
        // track, and then gets its own name and times.
        PassRecord r =
            PassRecord::parse(R"({"pass": {"az_el_time": [[312.7,0],[35.4,48.2],[128.3,0]]}})");
        r["satellite_name"] = names.at(i % names.size()).toStdString();
        const QDateTime aos = kNow.addSecs(3600 + qint64(i) * 840);
        // The start is written with milliseconds and the end without them, so both ISO forms reach
        // the code under test.
        r["start"] = aos.toString(Qt::ISODateWithMs).toStdString();
        // Each pass lasts ten minutes and starts fourteen minutes after the one before, so no two
        // passes overlap.
        r["end"] = aos.addSecs(600).toString(Qt::ISODate).toStdString();
        c.passes << r;
    }
    return c;
}

void BM_Sheet300AtTimesThree(benchmark::State& state) {
    Clock::setFixed(kNow);
    const auto context = manySats(300);
    QTemporaryDir dir;
    double longestTurnMs = 0;
    double peakAboveMb = 0;
    for (auto _ : state) {
        // Resident memory is sampled before the painter exists, so the peak above it covers the
        // sheet, the capture and the encoder.
        const qint64 before = benchsupport::residentKb();
        PassSheetPainter sheet(context, Clock::now());
        // QSaveFile writes to a temporary file and replaces sheet.png only on commit. A failed
        // commit counts as a failed capture.
        QSaveFile file(dir.filePath("sheet.png"));
        file.open(QIODevice::WriteOnly);
        BandedPngCapture capture(
            sheet.size(), PassSheetPainter::kPixelRatio,
            [&sheet](QPainter& p, const QRectF& band) { sheet.paint(p, band); }, false);
        const benchsupport::CaptureRun run = benchsupport::runCapture(capture, file, true);
        longestTurnMs = std::max(longestTurnMs, run.longestTurnMs);
        // If the run reports an error, commit is not called because of the short-circuit, and the
        // benchmark stops at the first failure.
        if (!run.error.isEmpty() || !file.commit()) {
            state.SkipWithError("capture failed");
            break;
        }
        // Taking the larger of the peak and the start keeps the figure from going negative. For
        // example, a start of 200,000 kB and a peak of 450,000 kB give 250,000 / 1024 = 244.1 MB.
        peakAboveMb = std::max(peakAboveMb, (std::max(run.peakKb, before) - before) / 1024.0);
        state.counters["png_MB"] = QFileInfo(dir.filePath("sheet.png")).size() / 1e6;
        // Height in device pixels at ratio 3: a sheet 5,000 pixels high gives 15,000 rows.
        state.counters["rows"] = sheet.size().height() * 3;
    }
    // The longest turn and the memory figure are reported once, as the worst seen across the three
    // iterations.
    state.counters["longest_turn_ms"] = longestTurnMs;
    state.counters["rss_above_MB"] = peakAboveMb;
    Clock::reset();
}
BENCHMARK(BM_Sheet300AtTimesThree)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PassCsv1000(benchmark::State& state) {
    Clock::setFixed(kNow);
    auto context = manySats(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(PassExports::_generatePassPredictionsCsv(context));
    Clock::reset();
}
BENCHMARK(BM_PassCsv1000)->Unit(benchmark::kMillisecond);

// Creates or overwrites a one-byte file and then backdates it. The flush comes before setFileTime,
// so no pending write can bump the modification time after it has been set.
void touch(const QString& path, const QDateTime& modified) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
    file.flush();
    file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// The 9,800 lasting entries are made once, outside the timing. Every iteration recreates 200 files
// two hours old with the timer paused, so each timed sweep sees 10,000 entries.
void BM_Sweep10000With200Due(benchmark::State& state) {
    QTemporaryDir dir;
    const auto pattern = PassExports::sweepPattern(PassExports::Page::OneSat);
    // 9,800 entries that stay: fresh exports, other pages' files and the JSON exports.
    for (int i = 0; i < 9800; ++i) {
        const QString name = i % 3 == 0   ? QString("ISS_Pass_Predictions_fresh_%1.png").arg(i)
                             : i % 3 == 1 ? QString("qso_log_%1.csv").arg(i)
                                          : QString("Pass_Timeline_%1.png").arg(i);
        touch(dir.filePath(name), kNow.addSecs(-600));
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 200; ++i)
            touch(dir.filePath(QString("ISS_Pass_Predictions_old_%1.csv").arg(i)),
                  kNow.addSecs(-7200));
        state.ResumeTiming();
        const int deleted = StaleFileSweep::sweep(dir.path(), pattern, kNow);
        // The error is recorded, but the loop is not left.
        if (deleted != 200)
            state.SkipWithError("the sweep did not delete the 200 due files");
    }
}
BENCHMARK(BM_Sweep10000With200Due)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used only when the caller has chosen none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Fixes the logical DPI at 96, so the sheet's sizes in pixels do not depend on the host's
    // screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    benchmark::Initialize(&argc, argv);
    // Unknown command-line arguments end the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
