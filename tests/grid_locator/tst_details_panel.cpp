/*
 * Tests for the details panel: the texts of its rows for a given State, the animated opacity of
 * its banner, and whether a panel told several states in turn paints the same pixels as a new
 * panel told only the last one. States start from base(), which sets only the grid and zoom, or
 * from everyRow(), which also fills every optional field. shot() paints a panel the way the map
 * page does, after waiting for any banner fade to end.
 */
#include "grid_locator/details_panel.h"

#include "support/test_main.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <cmath>
#include <limits>

// Registered so whole states can be table columns.
Q_DECLARE_METATYPE(DetailsPanel::State)

class tst_DetailsPanel : public QObject {
    Q_OBJECT
private slots:
    void rowsFollowTheState_data();
    void rowsFollowTheState();
    void bannerFadesBetweenItsTwoOpacities();
    void repaintsAfterAChangeAsAFreshPanel_data();
    void repaintsAfterAChangeAsAFreshPanel();
};

namespace {
// Sets only the grid and zoom, so the rows expected for it are the title and the current/zoom row.
DetailsPanel::State base() {
    DetailsPanel::State s;
    s.currentGrid = "JJ00";
    s.zoom = 3;
    return s;
}
// Fills device, home, worked grids, pin, satellite values and a lit banner, so that every row
// shows.
DetailsPanel::State everyRow() {
    DetailsPanel::State s = base();
    s.device = LatLng{48.1, 11.5};
    s.home = LatLng{48.52, 11.04};
    s.workedGrids = 12;
    s.pin = LatLng{47, 12};
    s.pinDistance = 130.25;
    s.satellite = "ISS";
    s.slantRange = 1216.04;
    s.elevation = 14.46;
    s.azimuth = 90.2;
    s.banner = true;
    s.bannerSatellite = "ISS";
    s.blink = true;
    return s;
}

// The panel shown with `state` over a plain ground, as the map page paints it: through the
// painter of a render, at an offset.
QImage shot(DetailsPanel& panel, const DetailsPanel::State& state, qreal ratio) {
    panel.show(); // as on the map, so rows shown or hidden are laid out again
    panel.setState(state);
    // Delivers posted layout requests now, so the height read next reflects the rows of the new
    // state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int height = panel.heightForWidth(900); // none while no row wraps
    panel.resize(900, height > 0 ? height : panel.sizeHint().height());
    // The effect's opacity must reach bannerOpacity(), its target, within one second, so two shots
    // never catch a fade at different moments.
    const bool settled = QTest::qWaitFor(
        [&] { return std::abs(panel.bannerEffect()->opacity() - panel.bannerOpacity()) < 1e-6; },
        1000);
    if (!settled)
        return QImage(); // a fade that never ends shows as a picture missing
    // The image is 910 by height + 10 logical pixels scaled by the ratio. The device pixel ratio
    // is set so the painter still works in logical units, and the panel sits 5 pixels in from the
    // top-left corner.
    QImage image(QSize(910, panel.height() + 10) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(120, 190, 110));
    QPainter painter(&image);
    // Only DrawChildren, without DrawWindowBackground, so the ground colour shows wherever the
    // panel paints nothing itself.
    panel.render(&painter, QPoint(5, 5), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

void tst_DetailsPanel::rowsFollowTheState_data() {
    QTest::addColumn<DetailsPanel::State>("state");
    QTest::addColumn<QStringList>("rows");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString deg = QString::fromUtf8("°");

    // Zoom is shown with one decimal, so 3 gives 3.0 and 14.25 gives 14.3; the grid and the zoom
    // read as one row.
    QTest::newRow("title and zoom")
        << base() << QStringList{"Details Panel", "Current: JJ00Zoom: 3.0"};
    DetailsPanel::State arabic = base();
    arabic.english = false;
    arabic.zoom = 14.25;
    // With english off, only the title text changes; the current/zoom row keeps its text.
    QTest::newRow("after the flag")
        << arabic << QStringList{QString::fromUtf8("مساحة المعلومات"), "Current: JJ00Zoom: 14.3"};

    DetailsPanel::State all = base();
    all.device = LatLng{0, 179};
    all.home = LatLng{48.52, 11.04};
    all.workedGrids = 1;
    all.pin = LatLng{0, -179};
    all.pinDistance = 222.38985;
    all.satellite = "ISS";
    all.slantRange = 1216.04;
    all.elevation = 14.46;
    all.azimuth = 90.2;
    all.banner = true;
    all.bannerSatellite = "ISS";
    const QString banner =
        QString::fromUtf8("🛰️ ISS footprint approaching / approached your location! 🛰️");
    // Points show as eight-character locators ((0, 179) is RJ90ma00). The pin distance is given to
    // two decimals, slant range and elevation to one, and the azimuth to none.
    QTest::newRow("every row") << all
                               << QStringList{"Details Panel",
                                              "Current: JJ00Zoom: 3.0",
                                              "You are here: RJ90ma00",
                                              "Saved QTH: JN58mm44",
                                              "Worked Grids: 1",
                                              "Pinpoint clicked: AJ00ma00",
                                              "Bearing distance: 222.39 km",
                                              "ISS, Distance: 1216.0km, Elevation: 14.5" + deg +
                                                  ", Bearing: 90" + deg,
                                              banner};

    DetailsPanel::State noDevice = all;
    noDevice.device.reset();
    // Without a device, the location, pin-distance and banner rows go, and the satellite row shows
    // only its tracking line.
    QTest::newRow("no device: no distance, real-time, no banner")
        << noDevice
        << QStringList{
               "Details Panel",   "Current: JJ00Zoom: 3.0",     "Saved QTH: JN58mm44",
               "Worked Grids: 1", "Pinpoint clicked: AJ00ma00", "ISS Tracking: Real-time position"};

    DetailsPanel::State onDevice = base();
    onDevice.device = LatLng{0, 0};
    onDevice.pin = LatLng{0, 0};
    onDevice.pinDistance = 0;
    // A pin distance of 0 hides the distance row.
    QTest::newRow("pin on the device: no distance")
        << onDevice
        << QStringList{"Details Panel", "Current: JJ00Zoom: 3.0", "You are here: JJ00aa00",
                       "Pinpoint clicked: JJ00aa00"};

    DetailsPanel::State notFinite = base();
    notFinite.device = LatLng{0, 0};
    notFinite.satellite = "AO-7";
    notFinite.slantRange = nan;
    notFinite.elevation = std::numeric_limits<double>::infinity();
    notFinite.azimuth = nan;
    notFinite.banner = true; // none selected
    // Non-finite values show as ---, and a banner with no bannerSatellite names no particular
    // satellite.
    QTest::newRow("values not finite")
        << notFinite
        << QStringList{
               "Details Panel", "Current: JJ00Zoom: 3.0", "You are here: JJ00aa00",
               "AO-7, Distance: ---km, Elevation: ---" + deg + ", Bearing: ---" + deg,
               QString::fromUtf8(
                   "🛰️ Satellite footprint approaching / approached your location! 🛰️")};
}

void tst_DetailsPanel::rowsFollowTheState() {
    QFETCH(DetailsPanel::State, state);
    QFETCH(QStringList, rows);
    DetailsPanel panel;
    panel.setState(state);
    QCOMPARE(panel.rowTexts(), rows);
    // Told again after other states, it shows the same.
    panel.setState(DetailsPanel::State{});
    panel.setState(state);
    QCOMPARE(panel.rowTexts(), rows);
}

void tst_DetailsPanel::bannerFadesBetweenItsTwoOpacities() {
    DetailsPanel panel;
    DetailsPanel::State s = base();
    s.device = LatLng{0, 0};
    s.banner = true;
    s.blink = true;
    panel.setState(s);
    QVERIFY(panel.bannerShown());
    // While lit, the banner's effect is at full opacity straight away.
    QCOMPARE(panel.bannerEffect()->opacity(), 1.0);
    s.blink = false;
    panel.setState(s);
    // The target drops to 0.3 at once, while the effect itself is still on its way down.
    QCOMPARE(panel.bannerOpacity(), 0.3);
    // Animated, not set at once.
    QVERIFY(panel.bannerEffect()->opacity() > 0.3);
    // Waits up to one second for the fade to reach its target.
    QVERIFY(QTest::qWaitFor([&] { return std::abs(panel.bannerEffect()->opacity() - 0.3) < 1e-6; },
                            1000));
    s.blink = true;
    panel.setState(s);
    QVERIFY(QTest::qWaitFor([&] { return std::abs(panel.bannerEffect()->opacity() - 1.0) < 1e-6; },
                            1000));
    s.banner = false;
    panel.setState(s);
    // Turning the banner off hides it.
    QVERIFY(!panel.bannerShown());
}

void tst_DetailsPanel::repaintsAfterAChangeAsAFreshPanel_data() {
    QTest::addColumn<DetailsPanel::State>("before");
    QTest::addColumn<DetailsPanel::State>("after");
    QTest::addColumn<qreal>("ratio"); // of the second paint; the first is at 1

    DetailsPanel::State moved = everyRow();
    moved.currentGrid = "JN59";
    moved.zoom = 4;
    moved.elevation = 15.2;
    moved.azimuth = 91;
    moved.workedGrids = 13;
    QTest::newRow("texts") << everyRow() << moved << 1.0;
    DetailsPanel::State dark = everyRow();
    dark.dark = true;
    QTest::newRow("to dark") << everyRow() << dark << 1.0;
    QTest::newRow("to light") << dark << everyRow() << 1.0;
    QTest::newRow("rows shown") << base() << everyRow() << 1.0;
    QTest::newRow("rows hidden") << everyRow() << base() << 1.0;
    DetailsPanel::State dimmed = everyRow();
    dimmed.blink = false;
    QTest::newRow("banner dimmed") << everyRow() << dimmed << 1.0;
    QTest::newRow("banner lit") << dimmed << everyRow() << 1.0;
    DetailsPanel::State arabic = everyRow();
    arabic.english = false;
    QTest::newRow("language") << everyRow() << arabic << 1.0;
    QTest::newRow("pixel ratio") << everyRow() << everyRow() << 2.0;
    QTest::newRow("pixel ratio, dimmed") << dimmed << dimmed << 2.0;
}

void tst_DetailsPanel::repaintsAfterAChangeAsAFreshPanel() {
    QFETCH(DetailsPanel::State, before);
    QFETCH(DetailsPanel::State, after);
    QFETCH(qreal, ratio);
    DetailsPanel told;
    const QImage first = shot(told, before, 1);
    DetailsPanel fresh;
    const QImage want = shot(fresh, after, ratio);
    QVERIFY(!first.isNull() && !want.isNull());
    // At ratio 1 the two states must look different, or the final compare would prove nothing. At
    // ratio 2 the image sizes differ in any case.
    if (ratio == 1)
        QVERIFY(first != want);
    // After painting the old state, the reused panel must now paint exactly what the fresh panel
    // did.
    QCOMPARE(shot(told, after, ratio), want);
}

SKELVOR_TEST_MAIN(tst_DetailsPanel)
#include "tst_details_panel.moc"
