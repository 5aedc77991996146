/*
 * Tests the Web Mercator projection and MapCamera, the view transform built from a centre, zoom,
 * rotation and viewport size. Points go from lat/lng to world pixels and back at several zooms,
 * then through an off-centre, turned camera to screen points and back. The bulk projection is
 * compared with the exact one point by point. zoomedAround and panned must keep chosen points
 * under chosen screen positions, and visibleBounds must give the lat/lng box around a possibly
 * turned view, left unwrapped across the date line.
 */
#include "platform/map/map_camera.h"
#include "platform/map/web_mercator.h"
#include "support/test_main.h"

#include <cmath>

class tst_MapCamera : public QObject {
    Q_OBJECT
private slots:
    void pointToPixelToPoint_data();
    void pointToPixelToPoint();
    void bulkProjectionMatchesTheExactOne();
    void zoomAroundKeepsThePointUnderTheCursor_data();
    void zoomAroundKeepsThePointUnderTheCursor();
    void visibleBounds_data();
    void visibleBounds();
};

// At zoom z the world is 256 * 2^z px square with the origin at its north-west corner, so 0,0 at
// zoom 0 is 128,128, and at zoom 2 the date line lies at x 0 and 1024 with the equator at y 512.
void tst_MapCamera::pointToPixelToPoint_data() {
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("rotation");
    // World pixel expected for the point (NaN: not worked out by hand).
    QTest::addColumn<double>("pixelX");
    QTest::addColumn<double>("pixelY");
    const double nan = std::nan("");
    // The Web Mercator latitude limit, where y reaches the top or bottom of the square world.
    const double edge = 85.0511287798;
    QTest::newRow("origin, zoom 0") << 0.0 << 0.0 << 0.0 << 0.0 << 128.0 << 128.0;
    QTest::newRow("north-west corner") << edge << -180.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("south-east corner") << -edge << 180.0 << 0.0 << 0.0 << 256.0 << 256.0;
    QTest::newRow("northern edge, zoom 3") << edge << 0.0 << 3.0 << 0.0 << 1024.0 << 0.0;
    // World pixels ignore the camera's rotation, so a 30 degree turn still expects 1024, 2048 at
    // zoom 3.
    QTest::newRow("southern edge, rotated") << -edge << 0.0 << 3.0 << 30.0 << 1024.0 << 2048.0;
    QTest::newRow("date line east") << 0.0 << 180.0 << 2.0 << 0.0 << 1024.0 << 512.0;
    QTest::newRow("date line west") << 0.0 << -180.0 << 2.0 << 0.0 << 0.0 << 512.0;
    // Longitude is not wrapped: 190 at zoom 4 lands 10 degrees past the right edge, 4096 * 370 /
    // 360 ≈ 4209.8 px, and must come back as 190, not -170.
    QTest::newRow("past the date line")
        << 10.0 << 190.0 << 4.0 << 0.0 << 4096.0 * 370.0 / 360.0 << nan;
    QTest::newRow("fractional zoom") << -33.86 << 151.2 << 0.5 << 0.0 << nan << nan;
    QTest::newRow("zoom 15, rotated 45") << 52.52 << 13.405 << 15.0 << 45.0 << nan << nan;
    QTest::newRow("rotated 330") << 64.1 << -21.9 << 6.3 << 330.0 << nan << nan;
}

void tst_MapCamera::pointToPixelToPoint() {
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(double, zoom);
    QFETCH(double, rotation);
    QFETCH(double, pixelX);
    QFETCH(double, pixelY);
    const LatLng point{lat, lon};

    // NaN expected coordinates skip only the hand check; the round trip below runs for every row.
    const QPointF pixel = WebMercator::latLngToPixel(point, zoom);
    if (!std::isnan(pixelX))
        QVERIFY2(std::abs(pixel.x() - pixelX) < 1e-6, qPrintable(QString::number(pixel.x())));
    if (!std::isnan(pixelY))
        QVERIFY2(std::abs(pixel.y() - pixelY) < 1e-6, qPrintable(QString::number(pixel.y())));
    const LatLng back = WebMercator::pixelToLatLng(pixel, zoom);
    QVERIFY(std::abs(back.latitude - lat) < 1e-9);
    QVERIFY(std::abs(back.longitude - lon) < 1e-9);

    // The same through a view that is off-centre and turned.
    const MapCamera camera(LatLng{20, 100}, zoom, rotation, QSizeF(800, 600));
    const QPointF screen = camera.latLngToScreenPoint(point);
    const LatLng fromScreen = camera.screenPointToLatLng(screen);
    QVERIFY2(std::abs(fromScreen.latitude - lat) < 1e-9,
             qPrintable(QString::number(fromScreen.latitude)));
    QVERIFY2(std::abs(fromScreen.longitude - lon) < 1e-9,
             qPrintable(QString::number(fromScreen.longitude)));
    // And the centre is where the view's middle is.
    const QPointF middle = camera.latLngToScreenPoint(camera.center());
    // The centre maps to half the viewport, 400,300, for every zoom and rotation in the table.
    QVERIFY(std::abs(middle.x() - 400) < 1e-6 && std::abs(middle.y() - 300) < 1e-6);
}

void tst_MapCamera::bulkProjectionMatchesTheExactOne() {
    // Every latitude from pole to pole in uneven steps, past the world's edges too.
    std::vector<LatLng> points;
    // A step of 0.0013717 gives about 131,000 latitudes; longitude lat * 2.1 runs from -189 to
    // 189, past the date line both ways.
    for (double lat = -90.0; lat <= 90.0; lat += 0.0013717)
        points.push_back({lat, lat * 2.1});
    // Just inside the ±85.0511 edge of the world.
    points.push_back({85.06, 0});
    points.push_back({-85.06, 0});
    std::vector<QPointF> bulk(points.size());
    WebMercator::projectAll(points.data(), points.size(), bulk.data());
    double worst = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF exact = WebMercator::project(points[i]);
        // x must match bit for bit; only y is allowed a small difference.
        QCOMPARE(bulk[i].x(), exact.x());
        worst = std::max(worst, std::abs(bulk[i].y() - exact.y()));
    }
    // A thousandth of a pixel at zoom 19 is 7.5e-12 of the world.
    QVERIFY2(worst < 1e-12, qPrintable(QString::number(worst)));
}

void tst_MapCamera::zoomAroundKeepsThePointUnderTheCursor_data() {
    QTest::addColumn<double>("rotation");
    QTest::newRow("north up") << 0.0;
    QTest::newRow("turned 30") << 30.0;
    QTest::newRow("turned 200") << 200.0;
}

// After zooming from 5.25 to 7 around 120,400, the lat/lng under that pixel must be unchanged; the
// turned rows check this when screen axes are rotated.
void tst_MapCamera::zoomAroundKeepsThePointUnderTheCursor() {
    QFETCH(double, rotation);
    const MapCamera camera(LatLng{48.1, 11.6}, 5.25, rotation, QSizeF(640, 480));
    const QPointF cursor(120, 400);
    const LatLng under = camera.screenPointToLatLng(cursor);
    const MapCamera zoomed = camera.zoomedAround(cursor, 7.0);
    QCOMPARE(zoomed.zoom(), 7.0);
    const LatLng after = zoomed.screenPointToLatLng(cursor);
    QVERIFY(std::abs(after.latitude - under.latitude) < 1e-9);
    QVERIFY(std::abs(after.longitude - under.longitude) < 1e-9);

    // A pan takes what was under one point to another.
    const MapCamera panned = camera.panned(QPointF(100, 100), QPointF(300, 150));
    const LatLng moved = panned.screenPointToLatLng(QPointF(300, 150));
    const LatLng was = camera.screenPointToLatLng(QPointF(100, 100));
    QVERIFY(std::abs(moved.latitude - was.latitude) < 1e-9);
    QVERIFY(std::abs(moved.longitude - was.longitude) < 1e-9);
}

void tst_MapCamera::visibleBounds_data() {
    QTest::addColumn<double>("centerLat");
    QTest::addColumn<double>("centerLon");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<LatLngBounds>("expected");
    // 512 x 256 px, twice as wide as high.
    const QSizeF wide(512, 256);
    // World 1024 px at zoom 2: the view spans 180 degrees of longitude and y 384..640.
    QTest::newRow("north up") << 0.0 << 0.0 << 2.0 << 0.0 << wide
                              << LatLngBounds{-40.979898, -90.0, 40.979898, 90.0};
    // Turned 45: the box around the view is 2 * 271.529 px on each side.
    QTest::newRow("turned 45") << 0.0 << 0.0 << 2.0 << 45.0 << wide
                               << LatLngBounds{-68.596208, -95.459415, 68.596208, 95.459415};
    // Centred on 180, the east edge is given as 270 rather than -90, so west stays below east
    // (checked below) without wrapping.
    QTest::newRow("across the date line")
        << 0.0 << 180.0 << 2.0 << 0.0 << wide << LatLngBounds{-40.979898, 90.0, 40.979898, 270.0};
    // Zoomed far out the view shows more than one world, and more than the world's height.
    QTest::newRow("zoom 0.5, more than the world")
        << 0.0 << 0.0 << 0.5 << 0.0 << QSizeF(1280, 800)
        << LatLngBounds{-85.051129, -180.0 * 1280 / 362.038672, 85.051129,
                        180.0 * 1280 / 362.038672};
}

void tst_MapCamera::visibleBounds() {
    QFETCH(double, centerLat);
    QFETCH(double, centerLon);
    QFETCH(double, zoom);
    QFETCH(double, rotation);
    QFETCH(QSizeF, size);
    QFETCH(LatLngBounds, expected);
    const LatLngBounds b =
        MapCamera(LatLng{centerLat, centerLon}, zoom, rotation, size).visibleBounds();
    const QString got =
        QStringLiteral("%1 %2 %3 %4").arg(b.south).arg(b.west).arg(b.north).arg(b.east);
    // 1e-4 degrees of tolerance; the message prints south, west, north and east.
    QVERIFY2(std::abs(b.south - expected.south) < 1e-4, qPrintable(got));
    QVERIFY2(std::abs(b.west - expected.west) < 1e-4, qPrintable(got));
    QVERIFY2(std::abs(b.north - expected.north) < 1e-4, qPrintable(got));
    QVERIFY2(std::abs(b.east - expected.east) < 1e-4, qPrintable(got));
    QVERIFY(b.west < b.east && b.south < b.north);
}

SKELVOR_TEST_MAIN(tst_MapCamera)
#include "tst_map_camera.moc"
