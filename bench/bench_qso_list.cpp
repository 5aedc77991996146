// The QSO list on 100,000 generated records: one filter keystroke (the filter, the model's reset
// and the layout of a 1280×800 view, offscreen), the CSV and JSON texts; and the image of 10,000
// records at ratio 2 written band by band, with the longest turn of the event loop.
#include "capture_run.h"
#include "platform/banded_png_capture.h"
#include "platform/clock.h"
#include "qso/qso_exports.h"
#include "qso/qso_list_page.h"
#include "qso/qso_sheet_painter.h"
#include "qso/qso_storage_manager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const QDateTime kNow = QDateTime::fromString("2025-03-01T12:00:00Z", Qt::ISODate);

// Record i gets the callsign "K" + i%10 + "AB" + i%977, the date 2024 with month 1+i%12 and day
// 1+i%28, and the time i%24:i%60. For example, i = 1234 gives K4AB257, 20241103, 10:34:00 and SSB,
// since 1234 is even.
QList<QsoRecord> generated(int n) {
    const QStringList satellites{"ISS", "AO-91", "SO-50", "RS-44", "AO-7", "FO-29"};
    QList<QsoRecord> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out << QsoRecord(
            QString("K%1AB%2").arg(i % 10).arg(i % 977), satellites.at(i % 6),
            QString("2024%1%2")
                .arg(1 + i % 12, 2, 10, QChar('0'))
                .arg(1 + i % 28, 2, 10, QChar('0')),
            QString("%1:%2:00").arg(i % 24, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')),
            i % 2 ? "FM" : "SSB", "JN45", "2M", "145.990", "70CM", "437.800", "QX7ZRV", "JN46",
            QsoTimestamp(2024, 3, 15, 14, 31, i % 60));
    return out;
}

void BM_FilterKeystroke100k(benchmark::State& state) {
    QTemporaryDir dir;
    QsoStorageManager storage(dir.path());
    QFile log(dir.filePath("qso_log.json"));
    log.open(QIODevice::WriteOnly);
    // The log file is written before the page exists, so the page loads 100,000 records from disk.
    log.write(QsoStorageManager::encode(generated(100000)));
    log.close();
    QsoStorageManager::setInstance(&storage);
    MyQsoListPage page;
    page.resize(1280, 800);
    page.show();
    // Waits for the page's load to finish, handing the event loop at most 50 ms per pass, so no
    // loading work falls inside the timing.
    while (page.isLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Each keystroke narrows or widens the list: "k1", "k1a", back to "k1".
    const QStringList texts{"k1", "k1a", "k1ab9", "k1a", "k", ""};
    int i = 0;
    for (auto _ : state) {
        // Cycles through the six texts with i % 6. The empty text at the end clears the filter, so
        // one keystroke in six lists all 100,000 records.
        page.callsignFilter()->setText(texts.at(i++ % texts.size()));
        // Forces the view's layout at once, and then delivers queued events, so the time covers
        // the layout and not only the filter.
        page.listView()->doItemsLayout();
        QCoreApplication::sendPostedEvents();
    }
    // Clears the global pointer before storage is destroyed at the end of the scope.
    QsoStorageManager::setInstance(nullptr);
}
BENCHMARK(BM_FilterKeystroke100k)->Unit(benchmark::kMillisecond);

void BM_Csv100k(benchmark::State& state) {
    const auto records = generated(100000);
    for (auto _ : state)
        benchmark::DoNotOptimize(QsoExports::_generateCsvContent(records).toUtf8());
}
BENCHMARK(BM_Csv100k)->Unit(benchmark::kMillisecond);

void BM_Json100k(benchmark::State& state) {
    const auto records = generated(100000);
    for (auto _ : state)
        benchmark::DoNotOptimize(QsoExports::jsonText(records));
}
BENCHMARK(BM_Json100k)->Unit(benchmark::kMillisecond);

// The argument is the number of records. Each size runs once, with the band size set to the
// export's own kImageBandBytes.
void BM_Image(benchmark::State& state) {
    Clock::setFixed(kNow);
    const auto records = generated(int(state.range(0)));
    QTemporaryDir dir;
    double longestTurnMs = 0;
    for (auto _ : state) {
        QsoSheetPainter sheet(records, Clock::now());
        QSaveFile file(dir.filePath("sheet.png"));
        file.open(QIODevice::WriteOnly);
        BandedPngCapture capture(
            sheet.size(), QsoExports::kImagePixelRatio,
            [&sheet](QPainter& p, const QRectF& band) { sheet.paint(p, band); }, true);
        capture.setBandBytes(QsoExports::kImageBandBytes);
        const benchsupport::CaptureRun run = benchsupport::runCapture(capture, file, false);
        longestTurnMs = std::max(longestTurnMs, run.longestTurnMs);
        if (!run.error.isEmpty() || !file.commit()) {
            state.SkipWithError("capture failed");
            break;
        }
        state.counters["png_MB"] = QFileInfo(dir.filePath("sheet.png")).size() / 1e6;
        // Height in device pixels at ratio 2.
        state.counters["rows"] = sheet.size().height() * 2;
    }
    state.counters["longest_turn_ms"] = longestTurnMs;
    Clock::reset();
}
BENCHMARK(BM_Image)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Puts the standard locations into Qt's test mode, so the list page does not use the user's
    // real folders.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
