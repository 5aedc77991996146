/*
 * Tests the MapView widget end to end: a shown view with its own TileLoader and a MapController,
 * covering camera readiness, moves made from code, tile requests to a local FakeTileServer, input
 * gestures turned into taps and map events, and how tile, polyline, polygon and marker layers and
 * breaks are drawn, kept and redrawn. Most checks grab the widget into an image and read pixels at
 * points projected through the view's camera, so they rely on the white background Fixture sets.
 * Readiness, tile loads and tap decisions arrive later through the event loop, hence the QTRY
 * checks and waits.
 */
#include "platform/map/map_view.h"
#include "platform/map/tile_loader.h"
#include "support/fake_tile_server.h"
#include "support/map_fixtures.h"
#include "support/test_main.h"

#include <QNativeGestureEvent>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

// Lets QList<LatLng> serve as a QTest data column in ringAroundAPoleIsACap_data.
Q_DECLARE_METATYPE(QList<LatLng>)

namespace {

// Default view size; the rotation check in gesturesReportTheirEnd turns around its middle,
// 256,200.
const QSize kViewSize(512, 400);

// One point per step from -180 up to, not including, 180: with a step of 5 that is 72 points, the
// last at 175.
QList<LatLng> parallel(double lat, double step = 5.0) {
    QList<LatLng> out;
    for (double lon = -180.0; lon < 180.0; lon += step)
        out.append({lat, lon});
    return out;
}

// Fills the whole box it is given, so any pixel inside a marker's box reads as that colour.
MarkerPainter solidBox(const QColor& colour) {
    return MarkerPainter([colour](QPainter& p, const QRectF& box) { p.fillRect(box, colour); });
}

// A shown map view with a loader of its own, so no test sees another's tiles.
struct Fixture {
    // Member order matters: the cache exists before the loader reads its path, and the loader
    // before the view takes its address.
    QTemporaryDir cache;
    TileLoader loader{cache.path()};
    MapView view{nullptr, &loader};
    MapController controller;

    explicit Fixture(const LatLng& centre = {0, 0}, double zoom = 3, QSize size = kViewSize) {
        // No proxy, so requests to the local fake server go straight to it.
        loader.network()->setProxy(QNetworkProxy::NoProxy);
        view.setController(&controller);
        // The "not filled" and "outside" checks compare against this white.
        view.setBackgroundColor(Qt::white);
        // The clamping in movesFromCodeTakeEffectAtOnceAndReportNoEnd (20 to 15, 0.1 to 0.5) comes
        // from these limits.
        view.setZoomLimits(0.5, 15);
        // Made before the view is laid out; it takes effect once the view is shown.
        view.move(centre, zoom);
        view.resize(size);
        view.show();
    }
    bool waitReady() {
        // The camera stays empty until the view has a size and has been shown.
        return QTest::qWaitFor([this] { return view.camera().has_value(); });
    }
    QImage image() { return view.grab().toImage(); }
    QRgb pixelAt(const QImage& image, const LatLng& p) const {
        const QPointF s = view.camera()->latLngToScreenPoint(p);
        // Subtracting 0.5 before rounding picks the pixel whose square holds the point: s = 10.3
        // and s = 10.7 both give pixel 10.
        return image.pixel(qRound(s.x() - 0.5), qRound(s.y() - 0.5));
    }
};

// The MapEvent type of each emission, in the order emitted.
QList<MapEvent::Type> typesOf(const QSignalSpy& spy) {
    QList<MapEvent::Type> out;
    for (const QList<QVariant>& args : spy)
        out.append(args.at(0).value<MapEvent>().type);
    return out;
}

} // namespace

class tst_MapView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cameraIsEmptyUntilLaidOutAndReadyComesOnce();
    void movesFromCodeTakeEffectAtOnceAndReportNoEnd();
    void tileUrlsForAKnownView_data();
    void tileUrlsForAKnownView();
    void parentTileStandsInWhileATileLoads();
    void tapOnlyForAPlainClick_data();
    void tapOnlyForAPlainClick();
    void gesturesReportTheirEnd_data();
    void gesturesReportTheirEnd();
    void theViewAnswersAfterADragEndsOrIsCutOff_data();
    void theViewAnswersAfterADragEndsOrIsCutOff();
    void ringAroundAPoleIsACap_data();
    void ringAroundAPoleIsACap();
    void layersRepeatOnEveryWorldCopyAndMarkersStayUpright();
    void unchangedLayersAreNotDrawnAgain();
    void aBreakStartsARunOfItsOwn();
    void runsOverTheTilesShowEachChange();
    void renderedIntoAnImageOfTwiceThePixels();
    void overlappingTranslucentShapesBlend();
    void turnedTilesUnderChangingLayersLookAsDrawnDirectly();
    void aPathThatTurnsBackKeepsItsFarEnd();
    void unusablePointsAndSizesAreSkipped();
};

void tst_MapView::initTestCase() {
    // QSignalSpy stores arguments as QVariant, which needs MapEvent registered.
    qRegisterMetaType<MapEvent>();
    // Taps wait for a possible second click; keep that short.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(120);
}

void tst_MapView::cameraIsEmptyUntilLaidOutAndReadyComesOnce() {
    QTemporaryDir cache;
    TileLoader loader(cache.path());
    MapController controller;
    QVERIFY(!controller.camera());
    // With no view attached the controller refuses the move.
    QVERIFY(!controller.move({10, 20}, 4)); // no view yet

    MapView view(nullptr, &loader);
    view.setController(&controller);
    QSignalSpy ready(&view, &MapView::ready);
    QSignalSpy events(&view, &MapView::mapEvent);
    // With a view that is not laid out the move is accepted but no camera exists yet; it is kept
    // for the layout.
    QVERIFY(controller.move({10, 20}, 4));
    QVERIFY(!controller.camera());
    QVERIFY(!view.isReady());

    view.resize(kViewSize);
    view.show();
    // Readiness comes from the layout, and the kept move sets the camera's centre and zoom.
    QTRY_COMPARE(ready.count(), 1);
    QVERIFY(controller.camera());
    QCOMPARE(controller.camera()->center(), LatLng({10, 20}));
    QCOMPARE(controller.camera()->zoom(), 4.0);
    QCOMPARE(controller.camera()->size(), QSizeF(kViewSize));
    QCOMPARE(events.count(), 0); // the move before the layout reported nothing

    // A later resize updates the camera's size but emits no second ready; 20 ms let the resize be
    // handled.
    view.resize(300, 200);
    QTest::qWait(20);
    QCOMPARE(ready.count(), 1);
    QCOMPARE(controller.camera()->size(), QSizeF(300, 200));
}

void tst_MapView::movesFromCodeTakeEffectAtOnceAndReportNoEnd() {
    Fixture f;
    QVERIFY(f.waitReady());
    QSignalSpy events(&f.view, &MapView::mapEvent);

    QVERIFY(f.controller.move({48.1, 11.6}, 10));
    QCOMPARE(f.controller.camera()->center(), LatLng({48.1, 11.6}));
    QCOMPARE(f.controller.camera()->zoom(), 10.0);
    QVERIFY(f.controller.moveAndRotate({-33.9, 151.2}, 6.5, 30));
    const MapCamera camera = *f.controller.camera();
    QCOMPARE(camera.center(), LatLng({-33.9, 151.2}));
    QCOMPARE(camera.zoom(), 6.5);
    QCOMPARE(camera.rotation(), 30.0);
    QCOMPARE(camera.visibleBounds(), f.view.camera()->visibleBounds());
    // An identical moveAndRotate changes nothing and returns false.
    QVERIFY(!f.controller.moveAndRotate({-33.9, 151.2}, 6.5, 30)); // nothing changed

    // The limits hold for moves too; a centre past the date line is the same place.
    f.controller.move({0, 200}, 20);
    QCOMPARE(f.controller.camera()->zoom(), 15.0);
    QCOMPARE(f.controller.camera()->center().longitude, -160.0);
    f.controller.move({0, 0}, 0.1);
    QCOMPARE(f.controller.camera()->zoom(), 0.5);
    // A NaN centre is refused.
    QVERIFY(!f.controller.move({std::nan(""), 0}, 3));

    QTest::qWait(50);
    for (const QList<QVariant>& args : events) {
        const MapEvent e = args.at(0).value<MapEvent>();
        QCOMPARE(e.type, MapEvent::Type::Move);
        QCOMPARE(e.source, MapEvent::Source::Code);
    }
    // One Move from Code for each of the four accepted moves; refused moves emit nothing, and no
    // move reports an end.
    QCOMPARE(events.count(), 4);
}

void tst_MapView::tileUrlsForAKnownView_data() {
    QTest::addColumn<LatLng>("centre");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QList<QByteArray>>("paths");
    // 400 x 300 px; sub-domains a, b, c at (x + y) mod 3.
    QTest::newRow("zoom 2 at 0,0")
        << LatLng{0, 0} << 2.0
        << QList<QByteArray>{"/c/2/1/1.png", "/a/2/2/1.png", "/a/2/1/2.png", "/b/2/2/2.png"};
    // Centred on x 1024, the view covers 824..1224, so column 4 wraps to 0; the sub-domain uses
    // the wrapped column: (0 + 1) mod 3 = 1, that is b.
    QTest::newRow("across the date line")
        << LatLng{0, 180} << 2.0
        << QList<QByteArray>{"/b/2/3/1.png", "/b/2/0/1.png", "/c/2/3/2.png", "/c/2/0/2.png"};
    // 2.6 rounds to tile zoom 3; the world is 256 * 2^2.6 ≈ 1552 px, so each tile is drawn about
    // 194 px wide. The view covers x 576..976 and y 626..926, which is columns 2..5 and rows 3..4:
    // eight tiles.
    QTest::newRow("zoom 2.6 takes zoom-3 tiles")
        << LatLng{0, 0} << 2.6
        << QList<QByteArray>{"/c/3/2/3.png", "/a/3/3/3.png", "/b/3/4/3.png", "/c/3/5/3.png",
                             "/a/3/2/4.png", "/b/3/3/4.png", "/c/3/4/4.png", "/a/3/5/4.png"};
}

void tst_MapView::tileUrlsForAKnownView() {
    QFETCH(LatLng, centre);
    QFETCH(double, zoom);
    QFETCH(QList<QByteArray>, paths);
    FakeTileServer server;
    QVERIFY(server.listen());
    Fixture f(centre, zoom, QSize(400, 300));
    TileLayerOptions tiles;
    tiles.urlTemplate = server.urlTemplate();
    tiles.subdomains = {"a", "b", "c"};
    tiles.userAgent = "SkelvorMapView (com.trennavik.vostrel)";
    f.view.setLayers({TileLayer{tiles}});
    // Waits for all expected requests, then 50 ms more, so a repeated request would push the count
    // past them.
    QTRY_COMPARE(server.requestCount(), paths.size());
    QTest::qWait(50);
    QCOMPARE(server.requestCount(), paths.size()); // and no tile twice
    QList<QByteArray> got = server.paths();
    // Request order is not checked, so both lists are sorted first.
    std::sort(got.begin(), got.end());
    std::sort(paths.begin(), paths.end());
    QCOMPARE(got, paths);
    for (const FakeTileServer::Request& r : server.requests())
        QCOMPARE(r.userAgent, tiles.userAgent);

    // Once in, the tiles are drawn (each tile is one colour).
    // Just south-east of the centre lies tile (2^(z-1), 2^(z-1)) (column 0 across the date line).
    const int z = static_cast<int>(std::lround(zoom));
    // lround gives the same tile zoom the view uses, 2.6 to 3.
    const int column = (centre.longitude == 180 ? 0 : 1 << (z - 1));
    const QPoint probe = f.view.camera()->latLngToScreenPoint(centre).toPoint() + QPoint(5, 5);
    QTRY_COMPARE(f.image().pixel(probe),
                 FakeTileServer::defaultColor(z, column, 1 << (z - 1)).rgb());
}

void tst_MapView::parentTileStandsInWhileATileLoads() {
    FakeTileServer server;
    QVERIFY(server.listen());
    // A 300 ms delay keeps the zoom-2 tiles pending while the first frame is grabbed.
    server.setDelay(300);
    Fixture f({0, 0}, 2, QSize(400, 300));
    TileLayerOptions tiles;
    tiles.urlTemplate = server.urlTemplate();
    tiles.subdomains = {"a"};
    // The zoom-1 tile south-east of 0,0 is already known, in a colour of its own.
    QImage parent(256, 256, QImage::Format_RGB32);
    parent.fill(QColor(10, 200, 30));
    // The zoom-1 tile 1,1 covers the south-east quarter of the world, which holds zoom-2 tile 2,2.
    f.loader.insertTile(tileUrl(tiles, 1, 1, 1), parent);
    f.view.setLayers({TileLayer{tiles}});
    QTRY_VERIFY(server.requestCount() > 0);
    const QPoint probe(210, 160); // in tile 2/2/2
    // Before its own tile arrives, tile 2,2's area shows the parent, scaled; the parent is one
    // colour, so any pixel of it matches.
    QCOMPARE(f.image().pixel(probe), parent.pixel(0, 0));

    QTRY_VERIFY(f.loader.hasTile(tileUrl(tiles, 2, 2, 2)));
    QTRY_COMPARE(f.image().pixel(probe), FakeTileServer::defaultColor(2, 2, 2).rgb());
}

void tst_MapView::tapOnlyForAPlainClick_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("taps");
    QTest::addColumn<int>("markerTaps");
    QTest::newRow("click") << "click" << 1 << 0;
    QTest::newRow("drag") << "drag" << 0 << 0;
    QTest::newRow("double-click") << "double-click" << 0 << 0;
    QTest::newRow("right click") << "right click" << 0 << 0;
    QTest::newRow("drag while panning is off") << "drag, panning off" << 0 << 0;
    QTest::newRow("click on a tappable marker") << "marker" << 0 << 1;
    QTest::newRow("click on a marker that is not tappable") << "plain marker" << 1 << 0;
}

void tst_MapView::tapOnlyForAPlainClick() {
    QFETCH(QString, gesture);
    QFETCH(int, taps);
    QFETCH(int, markerTaps);
    Fixture f({45, 10}, 5);
    QVERIFY(f.waitReady());
    const QPoint at(300, 120);
    const LatLng under = f.view.camera()->screenPointToLatLng(at);
    int markerTapped = 0;
    // A 30 x 30 marker centred on the clicked point; its onTap is empty except in the "marker"
    // row.
    MapMarker marker{under, QSizeF(30, 30), solidBox(Qt::red), {}};
    if (gesture == "marker")
        marker.onTap = [&markerTapped] { ++markerTapped; };
    f.view.setLayers({MarkerLayer{{marker}}});
    QSignalSpy tapped(&f.view, &MapView::tapped);
    const double zoomBefore = f.view.camera()->zoom();

    if (gesture == "click" || gesture == "marker" || gesture == "plain marker") {
        QTest::mouseClick(&f.view, Qt::LeftButton, {}, at);
    } else if (gesture == "right click") {
        QTest::mouseClick(&f.view, Qt::RightButton, {}, at);
    } else if (gesture == "drag" || gesture == "drag, panning off") {
        if (gesture == "drag, panning off")
            f.view.setInteractions(MapView::Interactions(MapView::AllInteractions) &
                                   ~MapView::Interactions(MapView::Drag));
        QTest::mousePress(&f.view, Qt::LeftButton, {}, at);
        QTest::mouseMove(&f.view, at + QPoint(30, 10));
        QTest::mouseRelease(&f.view, Qt::LeftButton, {}, at + QPoint(30, 10));
    } else if (gesture == "double-click") {
        QTest::mouseClick(&f.view, Qt::LeftButton, {}, at);
        QTest::mouseDClick(&f.view, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&f.view, Qt::LeftButton, {}, at);
    }
    // A tap is decided only after the double-click interval passes without a second click, so this
    // waits past it.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 150);
    QTRY_COMPARE(tapped.count(), taps);
    QCOMPARE(markerTapped, markerTaps);
    if (taps) {
        // tapped carries the screen point first and the lat/lng under it second.
        QCOMPARE(tapped.at(0).at(0).toPointF(), QPointF(at));
        const LatLng p = tapped.at(0).at(1).value<LatLng>();
        QVERIFY(std::abs(p.latitude - under.latitude) < 1e-9);
        QVERIFY(std::abs(p.longitude - under.longitude) < 1e-9);
    }
    if (gesture == "double-click") // it zoomed in instead, one level, around the click
        QTRY_COMPARE(f.view.camera()->zoom(), zoomBefore + 1);
}

void tst_MapView::gesturesReportTheirEnd_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("endType");
    QTest::addColumn<int>("endSource");
    QTest::newRow("drag") << "drag" << int(MapEvent::Type::MoveEnd) << int(MapEvent::Source::Drag);
    QTest::newRow("wheel") << "wheel" << int(MapEvent::Type::MoveEnd)
                           << int(MapEvent::Source::ScrollWheel);
    QTest::newRow("right-drag rotates")
        << "rotate" << int(MapEvent::Type::MoveEnd) << int(MapEvent::Source::Rotate);
    QTest::newRow("ctrl-drag rotates")
        << "ctrl-drag" << int(MapEvent::Type::MoveEnd) << int(MapEvent::Source::Rotate);
    QTest::newRow("double-click") << "double-click" << int(MapEvent::Type::DoubleTapZoomEnd)
                                  << int(MapEvent::Source::DoubleTap);
    QTest::newRow("touchpad pinch")
        << "pinch" << int(MapEvent::Type::MoveEnd) << int(MapEvent::Source::Pinch);
}

void tst_MapView::gesturesReportTheirEnd() {
    QFETCH(QString, gesture);
    QFETCH(int, endType);
    QFETCH(int, endSource);
    Fixture f({30, 40}, 4);
    QVERIFY(f.waitReady());
    QSignalSpy events(&f.view, &MapView::mapEvent);
    const MapCamera before = *f.view.camera();
    const QPoint from(200, 200), to(320, 140);
    LatLng underCursor = before.screenPointToLatLng(from);

    if (gesture == "drag" || gesture == "rotate" || gesture == "ctrl-drag") {
        const Qt::MouseButton button = gesture == "rotate" ? Qt::RightButton : Qt::LeftButton;
        const Qt::KeyboardModifiers mods =
            gesture == "ctrl-drag" ? Qt::ControlModifier : Qt::NoModifier;
        QTest::mousePress(&f.view, button, mods, from);
        // Four moves, each a quarter of the way from "from" to "to".
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(&f.view, from + (to - from) * i / 4);
        QVERIFY(!typesOf(events).contains(MapEvent::Type::MoveEnd)); // not before the release
        QTest::mouseRelease(&f.view, button, mods, to);
    } else if (gesture == "wheel") {
        for (int i = 0; i < 3; ++i) {
            // One wheel notch of 120 on the vertical axis.
            QWheelEvent wheel(QPointF(from), f.view.mapToGlobal(QPointF(from)), QPoint(),
                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(&f.view, &wheel);
        }
        QVERIFY(!typesOf(events).contains(MapEvent::Type::MoveEnd)); // not until a pause
    } else if (gesture == "double-click") {
        QTest::mouseDClick(&f.view, Qt::LeftButton, {}, from);
        QTest::mouseRelease(&f.view, Qt::LeftButton, {}, from);
    } else if (gesture == "pinch") {
        // Two-finger native gestures; for ZoomNativeGesture the value is a scale step.
        auto send = [&](Qt::NativeGestureType type, double value) {
            QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(from),
                                  QPointF(from), f.view.mapToGlobal(QPointF(from)), value,
                                  QPointF());
            QApplication::sendEvent(&f.view, &e);
        };
        send(Qt::BeginNativeGesture, 0);
        send(Qt::ZoomNativeGesture, 0.5);
        send(Qt::ZoomNativeGesture, 1.0);
        QVERIFY(!typesOf(events).contains(MapEvent::Type::MoveEnd));
        send(Qt::EndNativeGesture, 0);
    }
    // Exactly one end, and after 50 ms still only one.
    QTRY_COMPARE(typesOf(events).count(MapEvent::Type(endType)), 1);
    QTest::qWait(50);
    QCOMPARE(typesOf(events).count(MapEvent::Type(endType)), 1);
    const MapEvent end = events.last().at(0).value<MapEvent>();
    QCOMPARE(int(end.type), endType);
    QCOMPARE(int(end.source), endSource);
    // The end event carries the camera the gesture left behind.
    QCOMPARE(end.camera, *f.view.camera()); // the end carries the camera it left
    const MapEvent first = events.first().at(0).value<MapEvent>();
    QCOMPARE(first.type, endType == int(MapEvent::Type::DoubleTapZoomEnd)
                             ? MapEvent::Type::DoubleTapZoomStart
                             : MapEvent::Type::MoveStart);

    const MapCamera after = end.camera;
    if (gesture == "drag") { // what was under the cursor followed it
        const LatLng p = after.screenPointToLatLng(to);
        QVERIFY(std::abs(p.latitude - underCursor.latitude) < 1e-6);
        QVERIFY(std::abs(p.longitude - underCursor.longitude) < 1e-6);
        QCOMPARE(after.zoom(), before.zoom());
    } else if (gesture == "pinch") { // scaled by 1.5, then by 2, around the fingers
        // Steps of 0.5 and 1.0 scale by 1.5 and then 2, 3 in all, so zoom rises by log2 3 ≈ 1.585.
        QVERIFY(std::abs(after.zoom() - (before.zoom() + std::log2(3.0))) < 1e-9);
        const LatLng p = after.screenPointToLatLng(from);
        QVERIFY(std::abs(p.latitude - underCursor.latitude) < 1e-6);
        QVERIFY(std::abs(p.longitude - underCursor.longitude) < 1e-6);
    } else if (gesture == "wheel") {
        // Three notches of 0.5 each.
        QCOMPARE(after.zoom(), before.zoom() + 1.5);
        const LatLng p = after.screenPointToLatLng(from);
        QVERIFY(std::abs(p.latitude - underCursor.latitude) < 1e-6);
        QVERIFY(std::abs(p.longitude - underCursor.longitude) < 1e-6);
    } else if (gesture == "double-click") {
        QCOMPARE(after.zoom(), before.zoom() + 1);
        const LatLng p = after.screenPointToLatLng(from);
        QVERIFY(std::abs(p.latitude - underCursor.latitude) < 1e-6);
    } else { // turned, by the angle swept around the middle
        QVERIFY(after.rotation() != 0.0);
        QCOMPARE(after.center(), before.center());
        const QPointF c(kViewSize.width() / 2.0, kViewSize.height() / 2.0);
        // Around the middle 256,200, "from" (200,200) lies at 180 degrees and "to" (320,140) at
        // about -43.2, so the sweep is about -223.2, which equals 136.8 modulo 360; remainder
        // compares modulo 360.
        const double swept = (std::atan2(to.y() - c.y(), to.x() - c.x()) -
                              std::atan2(from.y() - c.y(), from.x() - c.x())) *
                             180.0 / M_PI;
        QVERIFY(std::abs(std::remainder(after.rotation() - swept, 360.0)) < 1e-6);
    }
}

void tst_MapView::theViewAnswersAfterADragEndsOrIsCutOff_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("released") << "released";
    // The map is hidden mid-drag (another page comes over it): the release goes elsewhere.
    QTest::newRow("hidden before the release") << "hidden";
    // The release was lost on the way (a grab taken elsewhere): the next press shows it.
    QTest::newRow("pressed again without a release") << "pressed again";
}

void tst_MapView::theViewAnswersAfterADragEndsOrIsCutOff() {
    QFETCH(QString, end);
    Fixture f({30, 40}, 4);
    QVERIFY(f.waitReady());
    QSignalSpy events(&f.view, &MapView::mapEvent);
    QSignalSpy tapped(&f.view, &MapView::tapped);
    // Sends events directly; a move names no button but lists the buttons held.
    auto send = [&f](QEvent::Type type, const QPoint& at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), f.view.mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(&f.view, &e);
    };
    send(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(160, 130), Qt::LeftButton);
    if (end == "released") {
        send(QEvent::MouseButtonRelease, QPoint(160, 130), Qt::NoButton);
    } else if (end == "hidden") {
        // Hidden and shown again mid-drag; no release reaches the view.
        f.view.hide();
        f.view.show();
    }
    auto dragEnds = [&events] {
        int n = 0;
        for (const QList<QVariant>& args : events) {
            const MapEvent e = args.at(0).value<MapEvent>();
            n += e.type == MapEvent::Type::MoveEnd && e.source == MapEvent::Source::Drag;
        }
        return n;
    };
    // One notch must zoom by 0.5 at once, which holds only if the view is no longer dragging.
    auto wheelZooms = [&f] {
        const QPointF at(200, 150);
        const double zoom = f.view.camera()->zoom();
        QWheelEvent wheel(at, f.view.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&f.view, &wheel);
        return f.view.camera()->zoom() == zoom + 0.5;
    };
    if (end != "pressed again") { // the drag is over, and said so, before anything else happens
        QCOMPARE(dragEnds(), 1);
        QVERIFY(wheelZooms());
    }

    // A click now is a tap, and the drag's end is reported once.
    const QPoint at(250, 200);
    // In the "pressed again" row this press is the first event after the lost release: it must end
    // the old drag and start a click.
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    QTRY_COMPARE(tapped.count(), 1);
    QCOMPARE(tapped.at(0).at(0).toPointF(), QPointF(at));
    QCOMPARE(dragEnds(), 1);
    QVERIFY(wheelZooms());
}

void tst_MapView::ringAroundAPoleIsACap_data() {
    QTest::addColumn<QList<LatLng>>("ring");
    QTest::addColumn<LatLng>("centre");
    QTest::addColumn<QList<LatLng>>("inside");
    QTest::addColumn<QList<LatLng>>("outside");
    // A ring along a parallel is filled as the cap over the pole: 80 N at every longitude, both
    // sides of the date line included, is inside; 72 N and further south is outside.
    QTest::newRow("parallel 75 N")
        << parallel(75) << LatLng{55, 0}
        << QList<LatLng>{{80, 0}, {80, 179.5}, {80, -179.5}, {78, 90}, {83, -100}}
        << QList<LatLng>{{72, 0}, {72, 179.5}, {40, 0}, {0, 179}};
    // The same parallel running the other way must give the same cap.
    QTest::newRow("parallel 70 S, running west")
        <<
        [] {
            QList<LatLng> r = parallel(-70);
            std::reverse(r.begin(), r.end());
            return r;
        }()
        << LatLng{-55, 0} << QList<LatLng>{{-75, 0}, {-75, 179.5}, {-75, -179.5}, {-80, 60}}
        << QList<LatLng>{{-66, 0}, {-66, -179.5}, {-30, 0}};
    // 2500 km around 80 N 30 E: reaches 57.5 N at 30 E and 77.5 N at 150 W.
    QTest::newRow("footprint over the North Pole")
        << geodesicRing({80, 30}, 2500e3) << LatLng{55, 0}
        << QList<LatLng>{{84, -150}, {84, 30}, {65, 30}, {80, 179.5}, {80, -179.5}}
        << QList<LatLng>{{74, -150}, {52, 30}, {30, 100}};
    // Not around a pole, but across the date line: one shape on both sides of it.
    QTest::newRow("footprint across the date line")
        << geodesicRing({0, 178}, 1500e3) << LatLng{10, 0}
        << QList<LatLng>{{0, 179.5}, {0, -179.5}, {5, 170}, {-5, -172}}
        << QList<LatLng>{{0, 160}, {0, -160}, {40, 178}, {0, 0}};
}

void tst_MapView::ringAroundAPoleIsACap() {
    QFETCH(QList<LatLng>, ring);
    QFETCH(LatLng, centre);
    QFETCH(QList<LatLng>, inside);
    QFETCH(QList<LatLng>, outside);
    // Zoom 1 in 512 px: exactly one world across, the date line at both edges... and shifted
    // by the centre, so it runs through the picture.
    Fixture f(centre, 1.0);
    QVERIFY(f.waitReady());
    // Red fill with a 1 px blue outline; probes inside must read the fill and probes outside the
    // white background.
    f.view.setLayers({PolygonLayer{{MapPolygon{ring, QColor(255, 0, 0), QColor(0, 0, 255), 1}}}});
    const QImage image = f.image();
    for (const LatLng& p : inside)
        QVERIFY2(f.pixelAt(image, p) == qRgb(255, 0, 0),
                 qPrintable(QString("%1, %2 not filled").arg(p.latitude).arg(p.longitude)));
    for (const LatLng& p : outside)
        QVERIFY2(f.pixelAt(image, p) == qRgb(255, 255, 255),
                 qPrintable(QString("%1, %2 filled").arg(p.latitude).arg(p.longitude)));
}

void tst_MapView::layersRepeatOnEveryWorldCopyAndMarkersStayUpright() {
    // Zoom 1 is 512 px wide: a 1024 px view shows two worlds.
    Fixture f({0, 0}, 1.0, QSize(1024, 300));
    QVERIFY(f.waitReady());
    const QColor blue(0, 0, 255), green(0, 160, 0);
    // Runs from 170 to 190 across the date line; 175 lies on it.
    const MapPolyline line{{{20, 170}, {20, 190}}, green, 4};
    const MapMarker marker{{-20, 90}, QSizeF(40, 10), solidBox(blue), {}};
    f.view.setLayers({PolylineLayer{{line}}, MarkerLayer{{marker}}});
    QImage image = f.image();
    const QPointF m = f.view.camera()->latLngToScreenPoint(marker.point);
    const QPointF l = f.view.camera()->latLngToScreenPoint({20, 175});
    // Each point and the same point 512 px left, one world copy over, must both be drawn.
    for (double shift : {0.0, -512.0}) {
        QCOMPARE(image.pixel((m + QPointF(shift, 0)).toPoint()), blue.rgb());
        QCOMPARE(image.pixel((l + QPointF(shift, 0)).toPoint()), green.rgb());
    }

    // Turned a quarter: the marker's box stays wide and low.
    f.view.rotate(90);
    image = f.image();
    const QPointF r = f.view.camera()->latLngToScreenPoint(marker.point);
    QCOMPARE(image.pixel((r + QPointF(15, 0)).toPoint()), blue.rgb());
    QCOMPARE(image.pixel((r + QPointF(-15, 0)).toPoint()), blue.rgb());
    // The 40 x 10 box is still drawn wide: 15 px sideways is blue, 15 px down is background.
    QCOMPARE(image.pixel((r + QPointF(0, 15)).toPoint()), qRgb(255, 255, 255));
}

void tst_MapView::aBreakStartsARunOfItsOwn() {
    Fixture f({20, 0}, 3);
    QVERIFY(f.waitReady());
    const QList<MapPolygon> polygons{
        MapPolygon{geodesicRing({20, 0}, 2000e3), QColor(255, 0, 0, 60), QColor(255, 0, 0), 0.5}};
    const MarkerPainter painter = solidBox(Qt::blue);
    const QList<MapMarker> markers{{{20, 0}, QSizeF(20, 20), painter, {}}};
    // The break splits the layers into two runs, each kept as its own image.
    f.view.setLayers({PolygonLayer{polygons}, LayerBreak{}, MarkerLayer{markers}});
    f.image();
    const int built = f.view.layerRebuildCount();
    QCOMPARE(built, 2); // two runs, two images

    // A moved marker redraws its own run only; the polygon's image is kept.
    const QList<MapMarker> moved{{{25, 5}, QSizeF(20, 20), painter, {}}};
    f.view.setLayers({PolygonLayer{polygons}, LayerBreak{}, MarkerLayer{moved}});
    const QImage image = f.image();
    // Only the marker run is drawn again.
    QCOMPARE(f.view.layerRebuildCount(), built + 1);
    QCOMPARE(image.pixel(f.view.camera()->latLngToScreenPoint({25, 5}).toPoint()),
             QColor(Qt::blue).rgb());
}

void tst_MapView::runsOverTheTilesShowEachChange() {
    // Over tiles the view keeps the tiles and the runs drawn over them as pictures of their own:
    // a change to any run, the lowest or the highest, and a reused marker image, must show.
    Fixture f({20, 0}, 3);
    QVERIFY(f.waitReady());
    TileLayerOptions tiles;
    // Every zoom-3 tile (8 x 8) is put into the loader below, so the view draws from it.
    tiles.urlTemplate = QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}.png");
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            QImage tile(256, 256, QImage::Format_RGB32);
            tile.fill(QColor(200, 200, 200));
            f.loader.insertTile(tileUrl(tiles, 3, x, y), tile);
        }
    auto ring = [](const QColor& colour) {
        return QList<MapPolygon>{
            MapPolygon{geodesicRing({20, 0}, 1500e3), colour, QColor(0, 0, 0, 0), 0}};
    };
    const MarkerPainter box =
        MarkerPainter::reusable([](QPainter& p, const QRectF& r) { p.fillRect(r, Qt::blue); });
    const QList<MapMarker> none;
    // Tiles and the ring form the lowest run, an empty marker list the middle one, and the single
    // marker the top one.
    auto layers = [&](const QColor& colour, const LatLng& marker) {
        return std::vector<MapLayer>{
            TileLayer{tiles}, PolygonLayer{ring(colour)},
            LayerBreak{},     MarkerLayer{none}, // a run that draws nothing
            LayerBreak{},     MarkerLayer{{{marker, QSizeF(20, 20), box, {}}}}};
    };
    // "near" lies about 840 km from the ring's centre, inside its 1500 km, so the marker is drawn
    // over the ring; "away" lies outside it, over plain tile grey.
    const LatLng inside{20, 0}, near{20, 8}, away{-5, -40};
    auto at = [&](const QImage& image, const LatLng& p) { return QColor(f.pixelAt(image, p)); };

    f.view.setLayers(layers(Qt::red, near));
    QImage frame = f.image();
    QCOMPARE(at(frame, inside), QColor(Qt::red));
    QCOMPARE(at(frame, near), QColor(Qt::blue));
    QCOMPARE(at(frame, away), QColor(200, 200, 200));

    // The lowest run changes; the marker above stays.
    f.view.setLayers(layers(Qt::green, near));
    frame = f.image();
    QCOMPARE(at(frame, inside), QColor(Qt::green));
    QCOMPARE(at(frame, near), QColor(Qt::blue));

    // The highest run changes: the marker's image is laid down at its new place only.
    f.view.setLayers(layers(Qt::green, away));
    frame = f.image();
    QCOMPARE(at(frame, away), QColor(Qt::blue));
    // The old marker place shows the ring again, not a left-over marker.
    QVERIFY(at(frame, near) != QColor(Qt::blue));
    QCOMPARE(at(frame, inside), QColor(Qt::green));

    // And back: nothing of an earlier picture stands in.
    f.view.setLayers(layers(Qt::red, near));
    frame = f.image();
    QCOMPARE(at(frame, inside), QColor(Qt::red));
    QCOMPARE(at(frame, near), QColor(Qt::blue));
    QCOMPARE(at(frame, away), QColor(200, 200, 200));
}

void tst_MapView::renderedIntoAnImageOfTwiceThePixels() {
    // A render into an image of twice the pixels (as a saved picture may be) scales what the view
    // keeps at its own ratio, so it draws past its kept pictures: each piece lands where it
    // belongs, the first time and again.
    Fixture f({20, 0}, 3);
    QVERIFY(f.waitReady());
    TileLayerOptions tiles;
    tiles.urlTemplate = QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}.png");
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            QImage tile(256, 256, QImage::Format_RGB32);
            tile.fill(QColor(200, 200, 200));
            f.loader.insertTile(tileUrl(tiles, 3, x, y), tile);
        }
    const MarkerPainter box =
        MarkerPainter::reusable([](QPainter& p, const QRectF& r) { p.fillRect(r, Qt::blue); });
    const LatLng ringAt{20, 0}, markerAt{-5, -30};
    f.view.setLayers(
        {TileLayer{tiles},
         PolygonLayer{{MapPolygon{geodesicRing(ringAt, 1000e3), Qt::red, QColor(0, 0, 0, 0), 0}}},
         LayerBreak{}, MarkerLayer{{{markerAt, QSizeF(20, 20), box, {}}}}});
    auto frame = [&] {
        // Twice the view's pixels at a device pixel ratio of 2.
        QImage image(f.view.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::black);
        QPainter p(&image);
        f.view.render(&p);
        return image;
    };
    auto at = [&](const QImage& image, const LatLng& point, QPointF offset = {}) {
        // Screen points are doubled to address the larger image.
        const QPointF s = (f.view.camera()->latLngToScreenPoint(point) + offset) * 2;
        return QColor(image.pixel(s.toPoint()));
    };
    for (int round = 0; round < 2; ++round) { // drawn, then the kept pictures again
        const QImage image = frame();
        QCOMPARE(at(image, ringAt), QColor(Qt::red));
        QCOMPARE(at(image, markerAt), QColor(Qt::blue));
        // The 20 x 20 box is centred on its point: 9 px off stays inside it, 12 px off falls on
        // the tile.
        QCOMPARE(at(image, markerAt, QPointF(9, 9)), QColor(Qt::blue));
        QCOMPARE(at(image, markerAt, QPointF(12, 12)), QColor(200, 200, 200));
        QCOMPARE(at(image, {-5, 30}), QColor(200, 200, 200));
    }
}

void tst_MapView::overlappingTranslucentShapesBlend() {
    // Where translucent shapes overlap each lies over the one before; where one lies alone, over
    // the map only. Also after a line and a marker image were laid into the same picture.
    Fixture f({0, 0}, 3);
    QVERIFY(f.waitReady());
    const QColor red(255, 0, 0, 90), blue(0, 0, 255, 90), green(0, 160, 0, 90);
    auto ring = [](const LatLng& c, const QColor& colour) {
        return MapPolygon{geodesicRing(c, 1200e3), colour, QColor(0, 0, 0, 0), 0};
    };
    const MarkerPainter box = MarkerPainter::reusable(
        [](QPainter& p, const QRectF& r) { p.fillRect(r, QColor(255, 255, 0, 128)); });
    f.view.setLayers({PolylineLayer{{MapPolyline{{{-20, 30}, {20, 30}}, QColor(0, 0, 0, 100), 12}}},
                      PolygonLayer{{ring({0, 0}, red), ring({0, 8}, blue), ring({0, -25}, green),
                                    ring({0, 30}, red)}},
                      MarkerLayer{{{{-25, -25}, QSizeF(30, 30), box, {}}}},
                      PolygonLayer{{ring({-25, -25}, blue)}}});
    const QImage frame = f.image();
    // Builds the expected colour by painting each colour in order over white in a 1 x 1 image.
    auto over = [](std::initializer_list<QColor> layers) {
        QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
        one.fill(Qt::white);
        QPainter p(&one);
        for (const QColor& c : layers)
            p.fillRect(0, 0, 1, 1, c);
        p.end();
        return QColor(one.pixel(0, 0));
    };
    // Three per channel allows for rounding in the blend.
    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3;
    };
    // Rings of 1200 km: centres 8 degrees apart on the equator (about 890 km) overlap at longitude
    // 4; 14 E is about 670 km from the blue centre and 1560 km from the red, so it is blue alone.
    // -25,-15 is about 1000 km from the blue ring's centre and 10 degrees (about 57 px at zoom 3)
    // from the 30 px marker, so it is blue only.
    const struct {
        LatLng at;
        QColor expected;
    } cases[] = {
        {{0, -4}, over({red})},
        {{0, 4}, over({red, blue})},
        {{0, 14}, over({blue})},
        {{0, -25}, over({green})},
        {{0, 30}, over({QColor(0, 0, 0, 100), red})},
        {{-25, -25}, over({QColor(255, 255, 0, 128), blue})},
        {{-25, -15}, over({blue})},
    };
    for (const auto& c : cases) {
        const QColor got(f.pixelAt(frame, c.at));
        QVERIFY2(near(got, c.expected), qPrintable(QStringLiteral("at %1,%2: %3, not %4")
                                                       .arg(c.at.latitude)
                                                       .arg(c.at.longitude)
                                                       .arg(got.name(), c.expected.name())));
    }
}

void tst_MapView::turnedTilesUnderChangingLayersLookAsDrawnDirectly() {
    // Near the pole and turned, so the background shows above the world's edge; between two
    // native zooms, so the tiles are scaled through the turn.
    Fixture f({80, 10}, 2.3);
    QVERIFY(f.waitReady());
    f.view.rotate(30);
    TileLayerOptions tiles;
    tiles.urlTemplate = QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}.png");
    tiles.maxNativeZoom = 2;
    QHash<QPoint, QImage> images;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) {
            QImage tile(256, 256, QImage::Format_RGB32);
            // A pattern that differs per pixel and per tile, so a shift, a wrong scale or a wrong
            // tile changes pixels.
            for (int j = 0; j < 256; ++j)
                for (int i = 0; i < 256; ++i)
                    tile.setPixel(i, j,
                                  qRgb((i * 7 + x * 60) % 256, (j * 5 + y * 60) % 256,
                                       ((i ^ j) + 40 * x * y) % 256));
            images.insert(QPoint(x, y), tile);
            f.loader.insertTile(tileUrl(tiles, 2, x, y), tile);
        }
    // Each tile drawn straight onto the frame through the camera's turn and scale.
    auto direct = [&](const QColor& background) {
        const MapCamera camera = *f.view.camera();
        QImage out(f.view.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(background);
        QPainter p(&out);
        p.setTransform(camera.worldToScreen());
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // A tile's side in world pixels at the camera's zoom: 256 * 2^0.3 ≈ 315.2.
        const double span = 256 * std::exp2(camera.zoom() - 2);
        const QRectF visible = camera.visibleWorldRect();
        // Columns wrap by (x % 4 + 4) % 4 so copies left of the world map to 0..3; rows stop at
        // 0..3, so past the poles the background shows.
        for (int x = int(std::floor(visible.left() / span)); x * span < visible.right(); ++x)
            for (int y = std::max(0, int(std::floor(visible.top() / span)));
                 y < 4 && y * span < visible.bottom(); ++y)
                p.drawImage(QRectF(x * span, y * span, span, span), images[{(x % 4 + 4) % 4, y}]);
        return out;
    };
    // Pixels that differ, away from the marker boxes.
    auto differences = [&](const QImage& frame, const QImage& expected,
                           const QList<LatLng>& markers) {
        QList<QRect> skip;
        for (const LatLng& m : markers)
            skip.append(QRect(f.view.camera()->latLngToScreenPoint(m).toPoint() - QPoint(12, 12),
                              QSize(24, 24)));
        const QImage a = frame.convertToFormat(QImage::Format_RGB32);
        const QImage b = expected.convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y) &&
                    std::none_of(skip.begin(), skip.end(),
                                 [&](const QRect& r) { return r.contains(x, y); }))
                    ++n;
        return n;
    };

    const MarkerPainter painter = solidBox(Qt::blue);
    const LatLng a{80, 10}, b{82, 20};
    f.view.setLayers({TileLayer{tiles}, MarkerLayer{{{a, QSizeF(20, 20), painter, {}}}}});
    QImage frame = f.image();
    // The view's tiles must match the direct drawing exactly.
    QCOMPARE(differences(frame, direct(Qt::white), {a}), 0);
    QCOMPARE(frame.pixel(f.view.camera()->latLngToScreenPoint(a).toPoint()),
             QColor(Qt::blue).rgb());
    int background = 0; // above the world's edge
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            background += frame.pixel(x, y) == QColor(Qt::white).rgb();
    // More than 1000 white pixels: part of the view lies above the world's edge.
    QVERIFY(background > 1000);

    // A layer above the tiles changes: the tiles stand as they were drawn.
    f.view.setLayers({TileLayer{tiles}, MarkerLayer{{{b, QSizeF(20, 20), painter, {}}}}});
    frame = f.image();
    QCOMPARE(differences(frame, direct(Qt::white), {a, b}), 0);
    QCOMPARE(frame.pixel(f.view.camera()->latLngToScreenPoint(b).toPoint()),
             QColor(Qt::blue).rgb());
    QVERIFY(frame.pixel(f.view.camera()->latLngToScreenPoint(a).toPoint()) !=
            QColor(Qt::blue).rgb());

    // A new background, a move and a new turn each show at once.
    f.view.setBackgroundColor(Qt::black);
    // A new background must show at once, and likewise after a move and a new turn.
    QCOMPARE(differences(f.image(), direct(Qt::black), {b}), 0);
    f.view.moveAndRotate({79, 15}, 2.3, -20);
    QCOMPARE(differences(f.image(), direct(Qt::black), {b}), 0);
}

void tst_MapView::unchangedLayersAreNotDrawnAgain() {
    Fixture f({20, 0}, 3);
    QVERIFY(f.waitReady());
    const MapPolygon footprint{geodesicRing({20, 0}, 2000e3), QColor(255, 0, 0, 60),
                               QColor(255, 0, 0), 0.5};
    QList<MapPolygon> polygons{footprint};
    const MarkerPainter painter = solidBox(Qt::blue);
    QList<MapMarker> markers{{{20, 0}, QSizeF(20, 20), painter, {}}};
    f.view.setLayers({PolygonLayer{polygons}, MarkerLayer{markers}});
    f.image();
    const int built = f.view.layerRebuildCount();
    // Without a break both layers form one run and one image.
    QCOMPARE(built, 1);

    // The same lists and painters again, and frames without any change: nothing drawn anew.
    f.view.setLayers({PolygonLayer{polygons}, MarkerLayer{markers}});
    f.image();
    f.image();
    QCOMPARE(f.view.layerRebuildCount(), built);

    // During a drag the drawn layers move along; they are drawn anew when it ends.
    QTest::mousePress(&f.view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&f.view, QPoint(140, 120));
    f.image();
    QTest::mouseMove(&f.view, QPoint(180, 130));
    const QImage during = f.image();
    QCOMPARE(f.view.layerRebuildCount(), built);
    // ...and stand where the map went: the marker is under its point.
    const QPointF at = f.view.camera()->latLngToScreenPoint({20, 0});
    QCOMPARE(during.pixel(at.toPoint()), QColor(Qt::blue).rgb());
    QTest::mouseRelease(&f.view, Qt::LeftButton, {}, QPoint(180, 130));
    f.image();
    // The release draws the layers once more.
    QCOMPARE(f.view.layerRebuildCount(), built + 1);

    // New data, a new zoom or a new rotation draw them anew.
    const QList<MapMarker> moved{{{25, 5}, QSizeF(20, 20), painter, {}}};
    f.view.setLayers({PolygonLayer{polygons}, MarkerLayer{moved}});
    f.image();
    QCOMPARE(f.view.layerRebuildCount(), built + 2);
    f.view.move(f.view.camera()->center(), 4);
    f.image();
    QCOMPARE(f.view.layerRebuildCount(), built + 3);
    f.view.rotate(10);
    f.image();
    QCOMPARE(f.view.layerRebuildCount(), built + 4);
}

void tst_MapView::aPathThatTurnsBackKeepsItsFarEnd() {
    // Out along the equator to 20 E and back to 10 E: thinning must not cut the turn away.
    Fixture f({0, 10}, 4);
    QVERIFY(f.waitReady());
    QList<LatLng> path;
    for (double lon : {0.0, 5.0, 10.0, 15.0, 20.0, 15.0, 10.0})
        path.append({0, lon});
    f.view.setLayers({PolylineLayer{{MapPolyline{path, QColor(0, 0, 255), 3}}}});
    const QImage image = f.image();
    // 19 E lies near the far end and must be drawn; 22 E lies past it, and 2 E lies near the
    // start.
    QCOMPARE(f.pixelAt(image, {0, 19}), qRgb(0, 0, 255));
    QCOMPARE(f.pixelAt(image, {0, 2}), qRgb(0, 0, 255));
    QCOMPARE(f.pixelAt(image, {0, 22}), qRgb(255, 255, 255));
}

void tst_MapView::unusablePointsAndSizesAreSkipped() {
    // Points and sizes a faulty source may hand over: each is left out, nothing else is.
    const double nan = std::nan(""), inf = INFINITY, far = 1e300;
    const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 160, 0);
    const MarkerPainter paint = solidBox(red);
    int badMarkerTaps = 0;
    const std::function<void()> onTap = [&badMarkerTaps] { ++badMarkerTaps; };
    const QList<MapPolyline> lines{
        {{}, red, 2},
        {{{10, 10}}, red, 2},
        {{{nan, 0}, {0, nan}, {inf, 0}, {0, -inf}}, red, 2},
        {{{0, 0}, {far, far}}, red, 2},
        {{{0, -far}, {0, far}}, red, 2},
        {{{0, 0}, {1, 1}}, red, nan},
        {{{0, 0}, {1, 1}}, red, inf},
        {{{90, -180}, {-90, 180}}, red, 2},
        {{{-20, -30}, {-20, 30}}, blue, 3}, // the one usable line
    };
    const QList<MapPolygon> polygons{
        {{}, red, red, 1},
        {{{1, 1}, {2, 2}}, red, red, 1},
        {{{0, 0}, {far, 0}, {0, far}}, red, red, 1},
        {{{0, 0}, {10, 0}, {0, 10}}, Qt::transparent, red, inf},
        {{{90, 0}, {90, 120}, {90, 240}}, Qt::transparent, red, 1},
        {{{20, -30}, {30, -30}, {30, -20}, {nan, 0}, {20, -20}}, green, Qt::transparent, 0},
    };
    const QList<MapMarker> markers{
        {{nan, 0}, QSizeF(10, 10), paint, onTap},  {{0, far}, QSizeF(10, 10), paint, onTap},
        {{0, 20}, QSizeF(nan, nan), paint, onTap}, {{0, 20}, QSizeF(inf, 10), paint, onTap},
        {{0, 20}, QSizeF(-5, 10), paint, onTap},
    };
    Fixture f;
    QVERIFY(f.waitReady());
    f.view.setLayers({PolylineLayer{lines}, PolygonLayer{polygons}, MarkerLayer{markers}});
    // Each zoom limit, turn and centre, the pole centre included, is drawn once with all the bad
    // data in place.
    for (double zoom : {0.5, 15.0})
        for (double rotation : {0.0, 45.0})
            for (const LatLng& centre : {LatLng{0, 0}, LatLng{0, 180}, LatLng{90, -180}}) {
                f.view.moveAndRotate(centre, zoom, rotation);
                f.image();
            }

    f.view.moveAndRotate({0, 0}, 3, 0);
    const QImage image = f.image();
    QCOMPARE(f.pixelAt(image, {-20, 0}), blue.rgb());
    // The NaN corner is dropped; the other four corners still enclose 20..30 N by 30..20 W.
    QCOMPARE(f.pixelAt(image, {25, -25}), green.rgb()); // the ring without its NaN corner
    // No bad marker is drawn where they all point.
    QCOMPARE(f.pixelAt(image, {0, 20}), qRgb(255, 255, 255));
    QSignalSpy tapped(&f.view, &MapView::tapped);
    // A click where the bad markers sit is a plain tap; none of their onTap callbacks runs.
    QTest::mouseClick(&f.view, Qt::LeftButton, {},
                      f.view.camera()->latLngToScreenPoint({0, 20}).toPoint());
    QTRY_COMPARE(tapped.count(), 1);
    QCOMPARE(badMarkerTaps, 0);
}

SKELVOR_TEST_MAIN(tst_MapView)
#include "tst_map_view.moc"
