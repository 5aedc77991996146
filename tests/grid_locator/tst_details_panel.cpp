#include "grid_locator/details_panel.h"

#include "support/test_main.h"

#include <QGraphicsOpacityEffect>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(DetailsPanel::State)

class tst_DetailsPanel : public QObject {
    Q_OBJECT
private slots:
    void rowsFollowTheState_data();
    void rowsFollowTheState();
    void bannerFadesBetweenItsTwoOpacities();
};

namespace {
DetailsPanel::State base() {
    DetailsPanel::State s;
    s.currentGrid = "JJ00";
    s.zoom = 3;
    return s;
}
} // namespace

void tst_DetailsPanel::rowsFollowTheState_data() {
    QTest::addColumn<DetailsPanel::State>("state");
    QTest::addColumn<QStringList>("rows");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString deg = QString::fromUtf8("°");

    QTest::newRow("title and zoom")
        << base() << QStringList{"Details Panel", "Current: JJ00Zoom: 3.0"};
    DetailsPanel::State arabic = base();
    arabic.english = false;
    arabic.zoom = 14.25;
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
    QTest::newRow("no device: no distance, real-time, no banner")
        << noDevice
        << QStringList{
               "Details Panel",   "Current: JJ00Zoom: 3.0",     "Saved QTH: JN58mm44",
               "Worked Grids: 1", "Pinpoint clicked: AJ00ma00", "ISS Tracking: Real-time position"};

    DetailsPanel::State onDevice = base();
    onDevice.device = LatLng{0, 0};
    onDevice.pin = LatLng{0, 0};
    onDevice.pinDistance = 0;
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
    QCOMPARE(panel.bannerEffect()->opacity(), 1.0);
    s.blink = false;
    panel.setState(s);
    QCOMPARE(panel.bannerOpacity(), 0.3);
    // Animated, not set at once.
    QVERIFY(panel.bannerEffect()->opacity() > 0.3);
    QVERIFY(QTest::qWaitFor([&] { return std::abs(panel.bannerEffect()->opacity() - 0.3) < 1e-6; },
                            1000));
    s.blink = true;
    panel.setState(s);
    QVERIFY(QTest::qWaitFor([&] { return std::abs(panel.bannerEffect()->opacity() - 1.0) < 1e-6; },
                            1000));
    s.banner = false;
    panel.setState(s);
    QVERIFY(!panel.bannerShown());
}

SKELVOR_TEST_MAIN(tst_DetailsPanel)
#include "tst_details_panel.moc"
