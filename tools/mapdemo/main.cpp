// mapdemo: the map view over a local tile server, with the kinds of layers the map page draws.
//
//   mapdemo [--center LAT,LON] [--zoom Z] [--rotation DEG] [--size WxH] [--screenshot FILE]
//
// With --screenshot it waits for the tiles, saves the view as PNG and quits.
#include "platform/map/map_view.h"
#include "platform/map/tile_loader.h"
#include "support/fake_tile_server.h"
#include "support/map_fixtures.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

// Draws a text label in a box: a half-transparent white rounded rectangle with a 1 px border, and
// bold 12 px text in the same colour.
MarkerPainter label(const QString& text, const QColor& colour) {
    return MarkerPainter([text, colour](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour, 1));
        p.setBrush(QColor(255, 255, 255, 200));
        // Insetting by half a pixel keeps the 1 px border inside the marker box.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        QFont f = p.font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(colour);
        p.drawText(box, Qt::AlignCenter, text);
    });
}

// Draws a round marker filled with the colour at 70% opacity and a half-transparent white rim,
// with short bold 7 px white text in the middle.
MarkerPainter dot(const QColor& colour, const QString& text) {
    return MarkerPainter([colour, text](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = colour;
        fill.setAlphaF(0.7);
        p.setPen(QPen(QColor(255, 255, 255, 128), 2));
        p.setBrush(fill);
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
        QFont f = p.font();
        f.setPixelSize(7);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, text);
    });
}

std::vector<MapLayer> demoLayers(const TileLayerOptions& tiles, const LatLng& home,
                                 const std::function<void(const QString&)>& onTap) {
    // Field borders every 20 by 10 degrees, the grid of the map page at zoom 3.
    QList<MapPolyline> grid;
    const QColor red(244, 67, 54, 204);
    // 19 meridians from -180 to 180 and 17 parallels from -80 to 80. The meridians stop at ±85
    // degrees latitude.
    for (int lon = -180; lon <= 180; lon += 20)
        grid.append(MapPolyline{{{-85, double(lon)}, {85, double(lon)}}, red, 1.5});
    for (int lat = -80; lat <= 80; lat += 10)
        grid.append(MapPolyline{{{double(lat), -180}, {double(lat), 180}}, red, 1.5});

    // Coverage circles around home: the 6,000 km one runs over the North Pole.
    QList<MapPolygon> circles{
        {geodesicRing(home, 6000e3), QColor(0x40, 0x97, 0x43, 26), QColor(0x40, 0x97, 0x43, 128),
         0.5},
        {geodesicRing(home, 7000e3), QColor(0xFF, 0xBA, 0x3B, 13), QColor(0xFF, 0xBA, 0x3B, 102),
         0.5},
    };

    // A ground track across the date line, cut where it jumps.
    QList<MapPolyline> track;
    QList<LatLng> piece;
    double previous = NAN;
    // 541 points, one full sine period of latitude between ±51.6, with longitude advancing 360/540
    // of a degree per step from 120.
    for (int i = 0; i <= 540; ++i) {
        const double t = i / 540.0 * 2 * M_PI;
        // Wraps longitude into [-180, 180): i = 89 gives 179.33, and i = 90 gives fmod(360, 360) -
        // 180 = -180.
        double lon = std::fmod(120.0 + i * (360.0 / 540.0) + 180.0, 360.0) - 180.0;
        // A jump of more than 180 degrees between neighbours closes the current piece. Here that
        // happens once, at i = 90, so the track is two polylines.
        if (!std::isnan(previous) && std::abs(lon - previous) > 180 && !piece.isEmpty()) {
            track.append(MapPolyline{piece, QColor(0, 188, 212, 178), 2.5});
            piece.clear();
        }
        piece.append({51.6 * std::sin(t), lon});
        previous = lon;
    }
    // The last piece is appended after the loop, ending back at longitude 120.
    track.append(MapPolyline{piece, QColor(0, 188, 212, 178), 2.5});

    // Footprints: one over the North Pole, one across the date line, one over Europe.
    QList<MapPolygon> footprints;
    const struct {
        LatLng at;
        QColor colour;
    } sats[] = {{{78, -40}, QColor(156, 39, 176)},
                {{12, 178}, QColor(33, 150, 243)},
                {{44, 20}, QColor(255, 87, 34)}};
    for (const auto& s : sats) {
        QColor fill = s.colour, border = s.colour;
        fill.setAlphaF(0.15);
        border.setAlphaF(0.5);
        // The ring radius is given in metres, like the 6000e3 and 7000e3 coverage circles.
        footprints.append(MapPolygon{geodesicRing(s.at, 2222.94e3), fill, border, 0.5});
    }

    QList<MapMarker> markers;
    // 9 longitudes (-160 to 160) by 7 latitudes (-55 to 65), so 63 field labels.
    for (int lon = -160; lon < 180; lon += 40)
        for (int lat = -55; lat <= 75; lat += 20) {
            // The letters are cell indices: lon -160 gives (20)/20 = 1, which is B, and lat -55
            // gives 35/10 = 3, which is D, so "BD", placed at -50, -150.
            const QString field = QStringLiteral("%1%2")
                                      .arg(QChar('A' + (lon + 180) / 20))
                                      .arg(QChar('A' + (lat + 90) / 10));
            markers.append(MapMarker{
                {lat + 5.0, lon + 10.0}, QSizeF(80, 20), label(field, QColor(211, 47, 47)), {}});
        }
    for (const auto& s : sats)
        markers.append(MapMarker{
            s.at, QSizeF(28, 28), dot(s.colour, "SAT"), [onTap, s] {
                onTap(QStringLiteral("satellite at %1, %2").arg(s.at.latitude).arg(s.at.longitude));
            }});
    // Home is fixed by the caller and does not follow --center.
    markers.append(MapMarker{home, QSizeF(20, 20), dot(QColor(244, 67, 54), "QTH"), {}});

    return {TileLayer{tiles},     PolylineLayer{grid},      PolygonLayer{circles},
            PolylineLayer{track}, PolygonLayer{footprints}, MarkerLayer{markers}};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("mapdemo");
    QCommandLineParser args;
    args.addHelpOption();
    // Each option has a default except screenshot, so value() always yields parseable text for the
    // others.
    args.addOption({"center", "Centre of the view.", "lat,lon", "45,10"});
    args.addOption({"zoom", "Zoom.", "z", "3"});
    args.addOption({"rotation", "Rotation in degrees, clockwise.", "deg", "0"});
    args.addOption({"size", "Window size.", "WxH", "1280x800"});
    args.addOption(
        {"screenshot", "Save the view as PNG once the tiles are in, then quit.", "file"});
    args.process(app);

    FakeTileServer server;
    server.setStyle(FakeTileServer::Style::Map);
    if (!server.listen()) {
        std::fprintf(stderr, "mapdemo: cannot listen on 127.0.0.1\n");
        return 1;
    }
    TileLoader loader{QString()}; // no disk cache: the server's port changes every run
    loader.network()->setProxy(QNetworkProxy::NoProxy);

    const QStringList c = args.value("center").split(',');
    const LatLng centre{c.value(0).toDouble(), c.value(1).toDouble()};
    const QStringList size = args.value("size").split('x');

    MapView view(nullptr, &loader);
    MapController controller;
    view.setController(&controller);
    view.setWindowTitle("Skelvor map view demo");
    view.setZoomLimits(0.5, 15);
    view.setBackgroundColor(QColor(0x21, 0x96, 0xF3));
    view.setAttribution("Demo tiles from the local test server");
    TileLayerOptions tiles;
    tiles.urlTemplate = server.urlTemplate();
    tiles.subdomains = {"a", "b", "c"};
    tiles.userAgent = "SkelvorMapView (com.trennavik.vostrel)";

    auto* status = new QLabel(&view);
    status->setStyleSheet("background: rgba(255,255,255,210); padding: 3px; color: #222;");
    status->move(6, 6);
    auto show = [status](const QString& text) {
        status->setText(text);
        status->adjustSize();
    };
    auto describe = [&](const MapCamera& cam, const QString& what) {
        const LatLngBounds b = cam.visibleBounds();
        show(QStringLiteral("%1 · zoom %2 · centre %3, %4 · %5° · bounds %6..%7 E, %8..%9 N")
                 .arg(what)
                 .arg(cam.zoom(), 0, 'f', 2)
                 .arg(cam.center().latitude, 0, 'f', 2)
                 .arg(cam.center().longitude, 0, 'f', 2)
                 .arg(cam.rotation(), 0, 'f', 0)
                 .arg(b.west, 0, 'f', 1)
                 .arg(b.east, 0, 'f', 1)
                 .arg(b.south, 0, 'f', 1)
                 .arg(b.north, 0, 'f', 1));
    };
    // The tap callback only sets the status label text, prefixed with "tapped".
    view.setLayers(demoLayers(tiles, {45, 10}, [show](const QString& t) { show("tapped " + t); }));
    // The view starts at the position given on the command line; MoveEnd and ready events below
    // then update the status line.
    controller.moveAndRotate(centre, args.value("zoom").toDouble(),
                             args.value("rotation").toDouble());
    QObject::connect(&view, &MapView::mapEvent, &view, [&](const MapEvent& e) {
        if (e.type == MapEvent::Type::MoveEnd)
            describe(e.camera, "move ended");
        else if (e.type == MapEvent::Type::DoubleTapZoomEnd)
            describe(e.camera, "double-tap zoom ended");
    });
    QObject::connect(&view, &MapView::tapped, &view, [show](const QPointF&, const LatLng& p) {
        show(
            QStringLiteral("tap at %1, %2").arg(p.latitude, 0, 'f', 4).arg(p.longitude, 0, 'f', 4));
    });
    QObject::connect(&view, &MapView::ready, &view,
                     [&] { describe(*controller.camera(), "ready"); });
    // A malformed size such as "800" gives a height of 0.
    view.resize(size.value(0).toInt(), size.value(1).toInt());
    view.show();

    const QString shot = args.value("screenshot");
    if (!shot.isEmpty()) {
        // Done once no tile has come in for a while (and the last one has faded in).
        auto* quiet = new QTimer(&view);
        quiet->setSingleShot(true);
        quiet->setInterval(600);
        // Each tile that arrives restarts the 600 ms wait, so the grab happens only after 600 ms
        // without new tiles.
        QObject::connect(&loader, &TileLoader::tileLoaded, quiet, qOverload<>(&QTimer::start));
        QObject::connect(quiet, &QTimer::timeout, &view, [&] {
            if (!view.grab().save(shot)) {
                std::fprintf(stderr, "mapdemo: cannot write %s\n", qPrintable(shot));
                // Exit code 1 for a file that cannot be written, the same code as a server that
                // cannot listen.
                app.exit(1);
                return;
            }
            app.quit();
        });
        // Started once up front, so a view that loads no tiles at all is still saved after 600 ms.
        quiet->start();
        // If tiles keep arriving, the run gives up after 20 s with exit code 2.
        QTimer::singleShot(20000, &app, [&] { app.exit(2); });
    }
    return app.exec();
}
