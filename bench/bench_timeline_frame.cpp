// One frame of the pass timeline on screen: a 72-hour window of 50 satellites with 1,000 passes,
// drawn through the zoom-and-pan view into a 1280 x 720 viewport, at scale 1.0 and 0.5.
#include "passes/timeline_painter.h"
#include "platform/zoom_pan_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include <memory>

namespace {

QDateTime windowStart() {
    return QDateTime(QDate(2025, 3, 1), QTime(14, 37), Qt::LocalTime);
}

// The chart as the timeline page shows it: a box of the canvas size painted by the painter,
// only where it is exposed.
class Chart : public QWidget {
public:
    explicit Chart(TimelinePainter painter) : m_painter(std::move(painter)) {
        setFixedSize(m_painter.canvasSize().toSize());
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        m_painter.paint(&p, QRectF(event->rect()));
    }

private:
    TimelinePainter m_painter;
};

TimelinePainter timeline() {
    PassRecordList passes;
    const QDateTime start = windowStart();
    for (int i = 0; i < 1000; ++i) {
        const int satellite = i % 50;
        // 20 passes a satellite, spread over the 72 hours, 4 to 19 minutes long.
        const qint64 from = (i / 50) * 12960 + satellite * 61;
        PassRecord r = PassRecord::object();
        r["satellite_name"] = "SAT-" + std::to_string(satellite);
        r["start"] = start.addSecs(from).toUTC().toString(Qt::ISODate).toStdString();
        r["end"] =
            start.addSecs(from + 240 + (i % 16) * 60).toUTC().toString(Qt::ISODate).toStdString();
        r["max_elevation"] = double((i * 37) % 85 + 2);
        passes << r;
    }
    const TimelineGroups groups = TimelineLayout::organizePassesBySatellite(passes);
    return TimelinePainter(groups.passesBySatellite, groups.satelliteColorMap, start,
                           start.addSecs(72 * 3600), &TimelineLayout::passStartTime,
                           &TimelineLayout::passEndTime, &TimelineLayout::maxElevation);
}

void BM_TimelineFrame(benchmark::State& state) {
    const double scale = state.range(0) / 100.0;
    ZoomPanView view;
    view.resize(1280, 720);
    view.setChild(new Chart(timeline()));
    // The middle of the chart, as after a drag.
    view.setTransform(QTransform(scale, 0, 0, scale, -11050 * scale + 640, -1050 * scale + 360));
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_TimelineFrame)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

// The same frame of the whole chart painted with no regard for what is exposed, for scale.
void BM_TimelineFrameUnculled(benchmark::State& state) {
    const TimelinePainter painter = timeline();
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    const QRectF everything(QPointF(-1e6, -1e6), QSizeF(2e6, 2e6));
    for (auto _ : state) {
        QPainter p(&frame);
        p.setTransform(QTransform(1, 0, 0, 1, -11050 + 640, -1050 + 360));
        painter.paint(&p, everything);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_TimelineFrameUnculled)->Unit(benchmark::kMillisecond);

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
