// Frame times of the map view under the load the map page draws: 50 translucent footprints and
// two coverage circles of 4,321 points each, a 540-point ground track, 500 grid lines and 120
// markers over a 1280 x 800 view of cached tiles.
#include "platform/map/map_view.h"
#include "platform/map/tile_loader.h"
#include "support/map_fixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kWidth = 1280, kHeight = 800;
const LatLng kHome{45.0, 10.0};
// Zoom used by both the view and the naive benchmark's camera.
constexpr double kZoom = 3.0;

// The five lists that one frame draws; layers() wraps them behind the tile layer in a fixed order:
// grid, circles, track, footprints and markers.
struct Load {
    QList<MapPolyline> grid;
    QList<MapPolygon> circles;
    QList<MapPolyline> track;
    QList<MapPolygon> footprints;
    QList<MapMarker> markers;

    std::vector<MapLayer> layers(const TileLayerOptions& tiles) const {
        return {TileLayer{tiles},     PolylineLayer{grid},      PolygonLayer{circles},
                PolylineLayer{track}, PolygonLayer{footprints}, MarkerLayer{markers}};
    }
};

// Every call makes new lists, so the view cannot recognise any of them.
Load makeLoad(double phase) {
    Load load;
    // Field borders every 2 degrees of latitude and 4 of longitude across the view: 500 lines.
    const QColor red(244, 67, 54, 204);
    // 250 passes give 250 meridians 1.44 degrees apart from -180 and 250 parallels 0.672 degrees
    // apart from -84, 500 lines in all.
    for (int i = 0; i < 250; ++i) {
        const double lon = -180.0 + i * 1.44;
        load.grid.append(MapPolyline{{{-85, lon}, {85, lon}}, red, 2.0});
        const double lat = -84.0 + i * 0.672;
        load.grid.append(MapPolyline{{{lat, -180}, {lat, 180}}, red, 2.0});
    }
    // The rings round kHome and the grid do not depend on phase; the track, footprints and markers
    // do.
    load.circles.append(MapPolygon{geodesicRing(kHome, 6000e3), QColor(0x40, 0x97, 0x43, 26),
                                   QColor(0x40, 0x97, 0x43, 128), 0.3});
    load.circles.append(MapPolygon{geodesicRing(kHome, 7000e3), QColor(0xFF, 0xBA, 0x3B, 13),
                                   QColor(0xFF, 0xBA, 0x3B, 102), 0.3});
    QList<LatLng> track;
    for (int i = 0; i < 540; ++i) {
        const double t = i / 540.0 * 2 * M_PI;
        // 540 points from -170 eastward in steps of 340/540 degrees, the last at about 169.4.
        // Latitude swings within ±51.6, shifted by phase.
        track.append({51.6 * std::sin(t + phase), -170.0 + i * (340.0 / 540.0)});
    }
    load.track.append(MapPolyline{track, QColor(33, 150, 243, 178), 2.5});
    for (int i = 0; i < 50; ++i) {
        // Fifty centres with latitude within ±60 and longitude every 7 degrees from -170. Each
        // colour is filled at 15 % opacity with a border at 50 %.
        const LatLng c{60.0 * std::sin(i * 1.3 + phase), -170.0 + i * 7.0};
        const QColor colour = QColor::fromHsv((i * 47) % 360, 200, 230);
        QColor fill = colour, border = colour;
        fill.setAlphaF(0.15);
        border.setAlphaF(0.5);
        load.footprints.append(MapPolygon{geodesicRing(c, 2222.94e3), fill, border, 0.3});
    }
    QFont font;
    font.setPixelSize(14);
    font.setBold(true);
    for (int i = 0; i < 120; ++i) {
        // Two letters from the index: i = 119 gives LG.
        const QString text =
            QStringLiteral("%1%2").arg(QChar('A' + i % 18)).arg(QChar('A' + i / 18));
        // The lambda copies text and font, so the marker can still paint after makeLoad returns.
        const MarkerPainter label([text, font](QPainter& p, const QRectF& box) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(211, 47, 47, 26), 0));
            p.setBrush(QColor(255, 255, 255, 51));
            p.drawRoundedRect(box, 4, 4);
            p.setFont(font);
            p.setPen(QColor(211, 47, 47));
            p.drawText(box, Qt::AlignCenter, text);
        });
        // Ten rows of twelve: latitude from -55 every 11 degrees, and longitude from -105 every
        // 20, shifted by phase.
        const LatLng at{-55.0 + (i / 12) * 11.0, -105.0 + (i % 12) * 20.0 + phase};
        load.markers.append(MapMarker{at, QSizeF(80, 20), label, {}});
    }
    return load;
}

struct Scene {
    // The loader is declared before view, so it is built first and destroyed after the view that
    // holds its address.
    TileLoader loader{QString()};
    TileLayerOptions tiles;
    std::unique_ptr<MapView> view;
    QImage frame{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};

    Scene() {
        tiles.urlTemplate = "http://127.0.0.1:1/{z}/{x}/{y}.png";
        // Every tile the view shows is in memory, as after the first visit.
        for (int z = 2; z <= 4; ++z)
            for (int x = 0; x < (1 << z); ++x)
                for (int y = 0; y < (1 << z); ++y) {
                    QImage tile(256, 256, QImage::Format_RGB32);
                    tile.fill(QColor::fromHsv((x * 40 + y * 90) % 360, 40, 240));
                    QPainter p(&tile);
                    p.setPen(Qt::gray);
                    p.drawRect(0, 0, 255, 255);
                    p.drawText(10, 20, QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y));
                    loader.insertTile(tileUrl(tiles, z, x, y), tile);
                }
        view = std::make_unique<MapView>(nullptr, &loader);
        view->setZoomLimits(0.5, 15);
        view->move(kHome, kZoom);
        view->resize(kWidth, kHeight);
        view->show();
        // One pass of the event loop, so show and resize are handled before the first render.
        QCoreApplication::processEvents();
    }
    void render() {
        view->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
};

// Made on first use and gone before the application object is.
std::unique_ptr<Scene> g_scene;

// All benchmarks share one scene, so any benchmark that rotates or moves the view puts it back to
// 0 degrees, or to kHome at kZoom, afterwards.
Scene& scene() {
    if (!g_scene)
        g_scene = std::make_unique<Scene>();
    return *g_scene;
}

void BM_FrameUnchangedLayers(benchmark::State& state) {
    Scene& s = scene();
    const Load load = makeLoad(0.0);
    s.view->setLayers(load.layers(s.tiles));
    // One render before counting, so the layers are built before the baseline is taken; any
    // rebuild during the loop marks the result as an error.
    s.render();
    const int before = s.view->layerRebuildCount();
    for (auto _ : state)
        s.render();
    if (s.view->layerRebuildCount() != before)
        state.SkipWithError("the layers were drawn anew");
}
BENCHMARK(BM_FrameUnchangedLayers)->Unit(benchmark::kMillisecond);

void BM_FrameAfterAllLayersChanged(benchmark::State& state) {
    Scene& s = scene();
    // Two prebuilt loads taken in turn, so every iteration hands setLayers a layer set unlike the
    // last one.
    const Load loads[2] = {makeLoad(0.0), makeLoad(0.5)};
    int i = 0;
    QElapsedTimer t;
    qint64 set = 0, draw = 0;
    for (auto _ : state) {
        t.start();
        s.view->setLayers(loads[i++ % 2].layers(s.tiles));
        set += t.nsecsElapsed();
        t.start();
        s.render();
        draw += t.nsecsElapsed();
    }
    // i equals the number of iterations, so these are mean milliseconds per call of each step.
    state.counters["setLayers_ms"] = set / 1e6 / i;
    state.counters["render_ms"] = draw / 1e6 / i;
}
BENCHMARK(BM_FrameAfterAllLayersChanged)->Unit(benchmark::kMillisecond);

// The same with the map turned: no line lies along the pixel grid any more.
void BM_FrameAfterAllLayersChangedRotated(benchmark::State& state) {
    Scene& s = scene();
    const Load loads[2] = {makeLoad(0.0), makeLoad(0.5)};
    // Turned back to 0 after the loop, for the benchmarks that follow on the shared view.
    s.view->rotate(30);
    int i = 0;
    for (auto _ : state) {
        s.view->setLayers(loads[i++ % 2].layers(s.tiles));
        s.render();
    }
    s.view->rotate(0);
}
BENCHMARK(BM_FrameAfterAllLayersChangedRotated)->Unit(benchmark::kMillisecond);

// What the 500 ms satellite poll does: new footprints and markers, the rest kept.
void BM_FrameAfterFootprintsChanged(benchmark::State& state) {
    Scene& s = scene();
    Load a = makeLoad(0.0);
    // b starts as a copy of a and takes its footprints and markers from phase 0.5; its grid,
    // circles and track are a's lists.
    Load b = a;
    b.footprints = makeLoad(0.5).footprints;
    b.markers = makeLoad(0.5).markers;
    int i = 0;
    for (auto _ : state) {
        s.view->setLayers((i++ % 2 ? b : a).layers(s.tiles));
        s.render();
    }
}
BENCHMARK(BM_FrameAfterFootprintsChanged)->Unit(benchmark::kMillisecond);

// A frame in the middle of a drag: tiles drawn, the layers' image carried along.
void BM_FrameDuringDrag(benchmark::State& state) {
    Scene& s = scene();
    const Load load = makeLoad(0.0);
    s.view->setLayers(load.layers(s.tiles));
    s.render();
    const QPointF start(600, 400);
    // The press is sent once before the loop and the release after it, so every measured frame
    // falls inside one drag.
    QMouseEvent press(QEvent::MouseButtonPress, start, s.view->mapToGlobal(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.view.get(), &press);
    int i = 0;
    for (auto _ : state) {
        // Offsets cycle within 10 to 127 pixels across and 0 to 38 down: i = 45 moves to (625,
        // 410).
        const QPointF at = start + QPointF(10 + (i % 40) * 3, (i % 20) * 2);
        ++i;
        QMouseEvent move(QEvent::MouseMove, at, s.view->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers synchronously, so the move is handled before the render.
        QApplication::sendEvent(s.view.get(), &move);
        s.render();
    }
    QMouseEvent release(QEvent::MouseButtonRelease, start, s.view->mapToGlobal(start),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(s.view.get(), &release);
    s.view->move(kHome, kZoom);
}
BENCHMARK(BM_FrameDuringDrag)->Unit(benchmark::kMillisecond);

// A frame in the middle of a wheel zoom: the layers' image scaled into place.
void BM_FrameDuringWheelZoom(benchmark::State& state) {
    Scene& s = scene();
    const Load load = makeLoad(0.0);
    s.view->setLayers(load.layers(s.tiles));
    s.render();
    const QPointF at(500, 300);
    int i = 0;
    for (auto _ : state) {
        // The wheel direction alternates, so the zoom goes in and out instead of drifting.
        QWheelEvent wheel(at, s.view->mapToGlobal(at), QPoint(), QPoint(0, i++ % 2 ? 12 : -12),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s.view.get(), &wheel);
        s.render();
    }
    // Moved back home, whatever zoom the last wheel step left.
    s.view->move(kHome, kZoom);
}
BENCHMARK(BM_FrameDuringWheelZoom)->Unit(benchmark::kMillisecond);

// For comparison: every point projected and every shape drawn whole, each frame.
void BM_NaiveVectorFrame(benchmark::State& state) {
    Scene& s = scene();
    const Load load = makeLoad(0.0);
    // Fixed camera at home, zoom 3, north up. No tiles are drawn, only the vector load.
    const MapCamera camera(kHome, kZoom, 0, QSizeF(kWidth, kHeight));
    for (auto _ : state) {
        s.frame.fill(Qt::white);
        QPainter p(&s.frame);
        p.setRenderHint(QPainter::Antialiasing);
        // Projects every point on every frame; nothing is kept between frames.
        auto polygonOf = [&](const QList<LatLng>& points) {
            QPolygonF out;
            for (const LatLng& q : points)
                out.append(camera.latLngToScreenPoint(q));
            return out;
        };
        for (const MapPolyline& l : load.grid + load.track) {
            p.setPen(QPen(l.color, l.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(polygonOf(l.points));
        }
        for (const MapPolygon& g : load.circles + load.footprints) {
            p.setPen(QPen(g.borderColor, g.borderWidth));
            p.setBrush(g.fillColor);
            p.drawPolygon(polygonOf(g.points));
        }
        for (const MapMarker& m : load.markers) {
            const QPointF c = camera.latLngToScreenPoint(m.point);
            p.save();
            // The box centres the 80 × 20 marker on its point, since the offset is half its size.
            // save and restore undo the pen, brush, font and hints the marker painter sets.
            m.painter(p, QRectF(c - QPointF(40, 10), m.size));
            p.restore();
        }
    }
}
BENCHMARK(BM_NaiveVectorFrame)->Unit(benchmark::kMillisecond);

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
    // Destroyed here, while app is still alive, since app is a local that ends at return.
    g_scene.reset();
    return 0;
}
