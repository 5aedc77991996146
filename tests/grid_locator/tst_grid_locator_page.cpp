/*
 * Drives GridLocatorPage end to end against local fakes. These are a temporary store holding the
 * API key and dev URLs that send the page to a local tile server and a local N2YO server, a
 * scripted location provider, and a fixed clock. Tests open the page, wait for the map to be
 * ready, call its slots for taps, camera events and the tracking toggle, then read its accessors
 * and the layers of its map view. Much of the state is global: the clock, the position fetcher,
 * the API hit counter, the trajectory predictor and the dark-mode flag. Fixture resets these when
 * it is built and partly when it is destroyed, so each test builds its Fixture before any page and
 * lets the page go first.
 */
#include "grid_locator/grid_locator_page.h"

#include "app/catalogue/satellite_defaults.h"
#include "app/n2yo/api_hit_counter.h"
#include "app/settings/location_settings_notifier.h"
#include "app/settings/preference_keys.h"
#include "app/shell/master_page.h"
#include "app/shell/my_app.h"
#include "app/theme/global_flags.h"
#include "grid_locator/controllers/services/satellite_position_fetcher.h"
#include "grid_locator/controllers/utils/iss_trajectory_predictor.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/rebuild_notifier.h"
#include "platform/snack_bar.h"

#include "support/fake_location_provider.h"
#include "support/fake_n2yo_server.h"
#include "support/fake_tile_server.h"
#include "support/temp_store.h"
#include "support/test_main.h"

#include <QDialog>
#include <QLabel>

#include "platform/busy_indicator.h"

#include <cmath>
#include <memory>

using Fetcher = SatellitePositionFetcher;
using Reply = FakeN2YOServer::Reply;

namespace {

// One fixed instant for Clock makes every request timestamp and every served position the same on
// each run.
const QDateTime kStart(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// A store with a key, local tile and N2YO servers reached through the dev keys, a scripted
// device position and a fixed clock. The N2YO server answers every satellite at the point it
// was taught (0, 0 by default), moving east by a small step each second.
// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    // Installs itself as an event filter on the given widget, so the widget must stay alive while
    // the counter is read.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    // Counts paint events and returns false, so the widget still paints; the counter only watches.
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint;
        return false;
    }
    int count = 0;
};

// Owns the store, fakes and page of one test. Its constructor puts global state into a known
// condition, and its destructor undoes the parts that outlive a test.
struct Fixture {
    TempStore store;
    FakeTileServer tiles;
    FakeN2YOServer n2yo;
    FakeLocationProvider location;
    // Positions the fake server reports, keyed by satellite id; an id that is not here is reported
    // at (0, 0).
    QHash<int, LatLng> at;
    // Held here so the destructor can destroy the page before it resets the fetcher.
    std::unique_ptr<GridLocatorPage> page;

    // By default only ISS is enabled and the device has a fix at (0, 0) with altitude 0. Passing
    // std::nullopt leaves no fix, so the test can script how the location request ends.
    explicit Fixture(const QStringList& enabled = {"ISS"},
                     std::optional<LocationFix> fix = LocationFix{0, 0, 0})
        : location(fix) {
        // The clock is fixed before anything reads it. The fetcher, hit counter and predictor are
        // cleared because an earlier test may have left them filled.
        Clock::setFixed(kStart);
        Fetcher::resetForTesting();
        ApiHitCounter::resetInMemoryState();
        ISSTrajectoryPredictor::clear();
        isDarkMode = false;
        // Both servers listen before their URLs are written into the prefs, since the URLs come
        // from the running servers.
        tiles.listen();
        n2yo.start();
        store.credentials()->values.insert(PrefKeys::n2yoApiKey, "KEY");
        store.prefs()->setString(PrefKeys::devTileUrlLight, tiles.urlTemplate());
        store.prefs()->setString(PrefKeys::devTileUrlDark, tiles.urlTemplate());
        store.prefs()->setString(PrefKeys::devN2yoBaseUrl, n2yo.baseUrl());
        enable(enabled);
        // Installed last, this handler answers every position request through positions, using the
        // points in at.
        n2yo.setHandler(FakeN2YOServer::kPositionsPrefix,
                        [this](const FakeN2YOServer::Request& r) { return positions(r); });
    }
    ~Fixture() {
        // The page goes first so it stops polling before its fetcher is reset; after that the
        // clock runs freely again.
        page.reset();
        Fetcher::resetForTesting();
        Clock::reset();
    }

    // Every supported satellite gets its flag written, so names left out are switched off and
    // enable({}) disables them all.
    void enable(const QStringList& names) {
        for (const QString& name : supportedSatellites)
            store.prefs()->setBool(PrefKeys::satPrefix + name, names.contains(name));
    }

    Reply positions(const FakeN2YOServer::Request& r) {
        // positions/{id}/{lat}/{lon}/{alt}/{seconds}/&apiKey=...
        const QList<QByteArray> parts = r.target.split('/');
        // The id and the number of seconds are read from their fixed places in the split path.
        const int id = parts.value(5).toInt();
        const int seconds = parts.value(9).toInt();
        const LatLng p = at.value(id, LatLng{0, 0});
        QList<FakeN2YOServer::Position> out;
        const qint64 first = Clock::now().toSecsSinceEpoch();
        // The step is 10 s for spans over 60 s and 1 s otherwise, so a 5400 s track has 540 points
        // and a 60 s buffer has 60.
        for (int i = 0; i<seconds; i += seconds> 60 ? 10 : 1) {
            FakeN2YOServer::Position q;
            q.satlatitude = p.latitude;
            // The 60 s positions creep; the 90-minute track sweeps on round the globe.
            double lon = p.longitude + (seconds > 60 ? 0.05 : 0.001) * i;
            // fmod of lon + 540 by 360, less 180, folds the longitude into [-180, 180); for
            // example, 181 becomes 1 - 180 = -179.
            lon = std::fmod(lon + 540.0, 360.0) - 180.0;
            q.satlongitude = lon;
            q.sataltitude = 408;
            // Timestamps start at the clock's current time and add i seconds.
            q.timestamp = first + i;
            out << q;
        }
        return Reply::json(FakeN2YOServer::positionsBody(id, "SAT", out));
    }
    // Counts tracking requests only; ground-track requests ask for 5400 s and are counted by
    // trackRequests.
    int positionRequests() const {
        int n = 0;
        for (const auto& r : n2yo.requests())
            if (r.target.startsWith(FakeN2YOServer::kPositionsPrefix) &&
                !r.target.contains("/5400/"))
                ++n;
        return n;
    }
    int trackRequests() const {
        int n = 0;
        for (const auto& r : n2yo.requests())
            if (r.target.contains("/5400/"))
                ++n;
        return n;
    }

    // The page shown and ready, its map view laid out.
    GridLocatorPage* open(bool wait = true) {
        page = std::make_unique<GridLocatorPage>(true);
        page->resize(800, 600);
        page->show();
        // With wait set, gives loading up to 5 s to finish and the map to be ready. A timeout only
        // warns, so the test's own checks decide the outcome.
        if (wait &&
            !QTest::qWaitFor([this] { return !page->isLoading() && page->isMapReady(); }, 5000))
            qWarning("the page did not get ready");
        return page.get();
    }
    // Tracking on and the first positions drawn.
    bool track() {
        // Switches tracking on and waits up to 5 s for the first positions, returning whether they
        // came.
        page->_toggleISS();
        return QTest::qWaitFor([this] { return !page->satellitePositions().isEmpty(); }, 5000);
    }
    // Returns the text of the snack bar over the page, or an empty string when none is showing.
    QString snack() const {
        SnackBar* bar = SnackBar::current(page.get());
        return bar ? bar->text() : QString();
    }
};

} // namespace

class tst_GridLocatorPage : public QObject {
    Q_OBJECT
private slots:
    void mapPageToldWhetherItsTabIsShown();
    void startsAtTheDevicePositionAndMovesThereAgainAfterReady();
    void startWithoutAFix_data();
    void startWithoutAFix();
    void tilesAndCreditFollowTheScheme();
    void homeMarkerFollowsAValidLocatorOnly();
    void tapSetsThePinAndTheShortDistance();
    void tapWithoutDevicePositionSetsOnlyThePin();
    void cameraEndRecordsTheLocatorAndZoomRefreshesFootprints();
    void trackingSelectsISSAndCountsTheRequests();
    void markersSizesAndFootprintBorders();
    void markerTapSelectsAndClearsThePredictor();
    void emptyUpdatesEndInTheNoSatellitesMessage_data();
    void emptyUpdatesEndInTheNoSatellitesMessage();
    void failingCounterEndsTrackingWithTheFullReset();
    void silentServerLetsTapsAndPansGoOn();
    void initialZoomTakesTheShortWayAcrossTheDateLine();
    void groundTrackIsSplitAtTheDateLine();
    void groundTrackIsFetchedAgainOnlyAfterFourMinutes();
    void droppedSatelliteIsGoneAfterTheNextPoll();
    void approachBannerBlinksForASatelliteComingCloser();
    void tabAndRoutePausesAreIndependent();
    void unchangedPollKeepsTheDrawnLayers();
};

// The master page's page 0 is the map page. Each of tabs 1 to 5 must clear isVisibleTab, and tab 0
// must set it again.
void tst_GridLocatorPage::mapPageToldWhetherItsTabIsShown() {
    Fixture f;
    MasterPage page;
    auto* map = dynamic_cast<GridLocatorPage*>(page.page(0));
    QVERIFY(map);
    QCOMPARE(map->objectName(), QString("GridLocatorPage"));
    QVERIFY(map->isVisibleTab());
    for (int i = 1; i < 6; ++i) {
        page.navItem(i)->click();
        QCOMPARE(page.currentIndex(), i);
        QVERIFY(!map->isVisibleTab());
    }
    page.navItem(0)->click();
    QVERIFY(map->isVisibleTab());
    // A rebuild (language, scheme) tells it again.
    page.navItem(3)->click();
    // Rebuilding the pages while tab 3 is current must still leave the flag false.
    RebuildNotifier::instance()->rebuildPages();
    QVERIFY(!map->isVisibleTab());
}

void tst_GridLocatorPage::startsAtTheDevicePositionAndMovesThereAgainAfterReady() {
    // With no satellites enabled, only the device fix of 48.2, 16.37 and altitude 180 matters.
    Fixture f({}, LocationFix{48.2, 16.37, 180});
    // The page is made without open so its state before the first frame can be checked.
    f.page = std::make_unique<GridLocatorPage>(true);
    // Built before the first frame: the start work has not run yet.
    QVERIFY(f.page->isLoading());
    QVERIFY(!f.page->mapView());
    QList<QLabel*> labels = f.page->findChildren<QLabel*>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
        return l->text() == QString::fromUtf8("Loading map…") && l->font().pixelSize() == 12;
    }));
    QVERIFY(f.page->findChild<BusyIndicator*>());
    f.page->resize(800, 600);
    f.page->show();
    // Showing the page lets its deferred start run: first the map view appears, then it becomes
    // ready.
    QVERIFY(QTest::qWaitFor([&] { return f.page->mapView() != nullptr; }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return f.page->isMapReady(); }, 5000));
    QCOMPARE(f.page->currentLocation()->latitude, 48.2);
    QCOMPARE(f.page->currentAltitude(), 180.0);
    // With a fix, the page starts at zoom 6 centred on the device.
    QCOMPARE(f.page->currentZoom(), 6.0);
    QCOMPARE(f.page->initialZoom(), 6.0);
    const MapCamera first = *f.page->mapController()->camera();
    QCOMPARE(first.zoom(), 6.0);
    QCOMPARE(first.rotation(), 0.0);
    QVERIFY(std::abs(first.center().latitude - 48.2) < 1e-6);
    // Moved away at once, the view is moved back to the device 100 ms after ready.
    f.page->mapController()->move({0, 0}, 6);
    QVERIFY(QTest::qWaitFor(
        [&] {
            return std::abs(f.page->mapController()->camera()->center().longitude - 16.37) < 1e-6;
        },
        1000));
    // "You" among the markers.
    QCOMPARE(f.page->positionMarkers().size(), 1);
    QCOMPARE(f.page->positionMarkers().first().point, (LatLng{48.2, 16.37}));
    // The view's zoom range is 0.5 to 15.
    QCOMPARE(f.page->mapView()->minZoom(), 0.5);
    QCOMPARE(f.page->mapView()->maxZoom(), 15.0);
}

// A failed or silent request still ends with a location at (0, 0) and its marker, and shows no
// message. Disabled services or denied permission end with no location and each show their own
// message.
void tst_GridLocatorPage::startWithoutAFix_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("hasYou");
    QTest::addColumn<QString>("message");
    QTest::newRow("failure") << "fail" << true << QString();
    QTest::newRow("silent") << "silent" << true << QString();
    QTest::newRow("disabled") << "disabled" << false
                              << QString::fromUtf8("📍 Location services disabled. Enable in System "
                                                   "Settings to enhance satellite tracking "
                                                   "accuracy.");
    QTest::newRow("denied") << "denied" << false
                            << QString::fromUtf8("📍 Location enhances satellite tracking. The app "
                                                 "works without it, but accuracy improves with "
                                                 "location enabled.");
}

void tst_GridLocatorPage::startWithoutAFix() {
    QFETCH(QString, script);
    QFETCH(bool, hasYou);
    QFETCH(QString, message);
    // With no fix at all, the provider's script decides how the location request ends.
    Fixture f({}, std::nullopt);
    f.location.enabled = script != "disabled";
    if (script == "denied")
        f.location.permission = LocationProvider::Permission::Denied;
    f.location.silent = script == "silent";
    f.open();
    // This wait is longer than open's 5 s, which only warns on timeout.
    QVERIFY(QTest::qWaitFor([&] { return f.page->isMapReady(); }, 8000));
    // Without a real fix the page stays at zoom 3 on (0, 0), including for the fallback location.
    QCOMPARE(f.page->currentZoom(), 3.0);
    QCOMPARE(f.page->currentCenter(), (LatLng{0, 0}));
    QCOMPARE(f.page->currentLocation().has_value(), hasYou);
    if (hasYou)
        QCOMPARE(*f.page->currentLocation(), (LatLng{0, 0}));
    QCOMPARE(f.page->positionMarkers().size(), hasYou ? 1 : 0);
    QCOMPARE(f.snack(), message);
    // A message is shown with text size 12 for 3000 ms.
    if (!message.isEmpty()) {
        QCOMPARE(SnackBar::current(f.page.get())->options().textSize, 12);
        QCOMPARE(SnackBar::current(f.page.get())->options().durationMs, 3000);
    }
    QCOMPARE(f.page->mapController()->camera()->zoom(), 3.0);
}

// tileOptions reflects the prefs and isDarkMode at the time of each call, so the test changes them
// between calls.
void tst_GridLocatorPage::tilesAndCreditFollowTheScheme() {
    Fixture f;
    // Without a local template the public services are named, with the honest agent.
    f.store.prefs()->remove(PrefKeys::devTileUrlLight);
    f.store.prefs()->setString(PrefKeys::devTileUrlDark,
                               "http://tiles.example.org/{z}/{x}/{y}.png");
    TileLayerOptions light = GridLocatorPage::tileOptions();
    QCOMPARE(light.urlTemplate, QString("https://tile.openstreetmap.org/{z}/{x}/{y}.png"));
    QCOMPARE(light.userAgent, QByteArray("SkelvorMapView (com.trennavik.vostrel)"));
    QCOMPARE(light.maxNativeZoom, 19);
    QCOMPARE(light.fadeInMs, 100);
    isDarkMode = true;
    // Plain http to another host is refused.
    TileLayerOptions dark = GridLocatorPage::tileOptions();
    QCOMPARE(dark.urlTemplate,
             QString("https://{s}.basemaps.cartocdn.com/dark_all/{z}/{x}/{y}.png"));
    QCOMPARE(dark.subdomains, (QStringList{"a", "b", "c", "d"}));
    isDarkMode = false;

    // Local templates are set for both schemes, the dark one with a query string, so the opened
    // page's light tiles come from the fake server.
    f.store.prefs()->setString(PrefKeys::devTileUrlLight, f.tiles.urlTemplate());
    f.store.prefs()->setString(PrefKeys::devTileUrlDark, f.tiles.urlTemplate() + "?dark");
    f.open();
    QCOMPARE(f.page->mapView()->attribution(), QString::fromUtf8("© OpenStreetMap contributors"));
    // The first tile request must carry the same user agent that tileOptions names.
    QVERIFY(QTest::qWaitFor([&] { return f.tiles.requestCount() > 0; }, 5000));
    QCOMPARE(f.tiles.requests().first().userAgent,
             QByteArray("SkelvorMapView (com.trennavik.vostrel)"));
    QCOMPARE(f.page->mapView()->backgroundColor(), QColor(0xFF2196F3));
    // The scheme change reaches the open page through rebuildPages; afterwards the attribution and
    // background follow the dark scheme.
    isDarkMode = true;
    RebuildNotifier::instance()->rebuildPages();
    QCOMPARE(f.page->mapView()->attribution(),
             QString::fromUtf8("© OpenStreetMap contributors © CARTO"));
    QCOMPARE(f.page->mapView()->backgroundColor(), QColor(0xFF0A192F));
    // The tile layer is the first layer of the view.
    const auto* tiles = std::get_if<TileLayer>(&f.page->mapView()->layers().front());
    QVERIFY(tiles);
    // A template with a query is refused: the public dark service stands.
    QVERIFY(tiles->options.urlTemplate.contains("cartocdn"));
    // isDarkMode is global, so it is put back before the test ends.
    isDarkMode = false;
}

// A valid locator in the prefs gives a home point, so there are two markers: home and the device.
void tst_GridLocatorPage::homeMarkerFollowsAValidLocatorOnly() {
    Fixture f;
    f.store.prefs()->setString(PrefKeys::defaultGridLocation, "JO65");
    f.open();
    QVERIFY(f.page->qthLocation());
    QCOMPARE(f.page->qthText(), QString("JO65"));
    const LatLng home = *f.page->qthLocation();
    QCOMPARE(f.page->positionMarkers().size(), 2);
    // Cleared in the settings: the old home stays.
    f.store.prefs()->setString(PrefKeys::defaultGridLocation, "");
    // The page rereads the locator pref only when notifyListeners is called.
    LocationSettingsNotifier::_instance()->notifyListeners();
    QCOMPARE(*f.page->qthLocation(), home);
    // A different valid locator moves the home, and the home stays the first marker.
    f.store.prefs()->setString(PrefKeys::defaultGridLocation, "FN31");
    LocationSettingsNotifier::_instance()->notifyListeners();
    QVERIFY(*f.page->qthLocation() != home);
    QCOMPARE(f.page->positionMarkers().first().point, *f.page->qthLocation());
}

void tst_GridLocatorPage::tapSetsThePinAndTheShortDistance() {
    // The device is at 179 east and the tap at 179 west. The short way is 2 degrees along the
    // equator, 222.39 km, which the check reads as 22239 hundredths.
    Fixture f({}, LocationFix{0, 179, 0});
    f.open();
    f.page->_onMapTap({}, {0, -179});
    QCOMPARE(*f.page->clickedLocation(), (LatLng{0, -179}));
    QCOMPARE(qRound(f.page->clickedDistance() * 100), 22239);
    QCOMPARE(f.page->distanceLines().size(), 1);
    QCOMPARE(f.page->positionMarkers().size(), 2);
    // The view gets the line the short way: the far end one world to the east.
    bool found = false;
    // The drawn line is found by the colour of the page's distance line; its far end must be at
    // 181, east of 180, and not at -179.
    for (const MapLayer& layer : f.page->mapView()->layers())
        if (const auto* lines = std::get_if<PolylineLayer>(&layer))
            for (const MapPolyline& line : lines->polylines)
                if (line.color == f.page->distanceLines().first().color) {
                    QCOMPARE(line.points.last().longitude, 181.0);
                    found = true;
                }
    QVERIFY(found);
}

// With location disabled and no fix, the tap still sets the pin. There is no distance line, the
// distance stays 0, and the pin is the only marker.
void tst_GridLocatorPage::tapWithoutDevicePositionSetsOnlyThePin() {
    Fixture f({}, std::nullopt);
    f.location.enabled = false;
    f.open();
    f.page->_onMapTap({}, {10, 10});
    QVERIFY(f.page->clickedLocation());
    QVERIFY(f.page->distanceLines().isEmpty());
    QCOMPARE(f.page->clickedDistance(), 0.0);
    QCOMPARE(f.page->positionMarkers().size(), 1);
}

// Tracking is switched on first so the ISS has a footprint whose redraws can be watched.
void tst_GridLocatorPage::cameraEndRecordsTheLocatorAndZoomRefreshesFootprints() {
    Fixture f;
    f.open();
    QVERIFY(f.track());
    const QList<MapPolygon> before = f.page->footprints().value("ISS");
    QCOMPARE(before.size(), 1);
    const MapCamera camera = *f.page->mapController()->camera();
    // The locator length follows the zoom: 8 at 12, 6 at 8.5, 4 at 4.5 and 2 at 4.4, so a length
    // edge lies between 4.4 and 4.5.
    for (const auto& [zoom, length] : {std::pair{12.0, 8}, {8.5, 6}, {4.5, 4}, {4.4, 2}}) {
        MapEvent pan{MapEvent::Type::MoveEnd, MapEvent::Source::Drag,
                     camera.withCenter({51.5, -0.12}).withZoom(zoom)};
        f.page->_onMapEvent(pan);
        QCOMPARE(f.page->currentGrid().size(), length);
    }
    QVERIFY(f.page->currentGrid().startsWith("IO"));
    // A pan at the same zoom keeps the footprints as they are; a zoom step of 0.2 remakes them.
    const MapCamera at3 = camera.withZoom(2.9);
    f.page->_onMapEvent({MapEvent::Type::MoveEnd, MapEvent::Source::Drag, at3});
    const QList<MapPolygon> thin = f.page->footprints().value("ISS");
    QCOMPARE(thin.first().borderWidth, 0.1);
    f.page->_onMapEvent(
        {MapEvent::Type::MoveEnd, MapEvent::Source::Drag, at3.withCenter({10, 10})});
    // isSharedWith shows that a pan at the same zoom kept the same point list rather than building
    // a new one.
    QVERIFY(f.page->footprints().value("ISS").first().points.isSharedWith(thin.first().points));
    // A double-tap zoom end counts too: going from 2.9 to 3.1 crosses into the 0.3 border width.
    f.page->_onMapEvent(
        {MapEvent::Type::DoubleTapZoomEnd, MapEvent::Source::DoubleTap, at3.withZoom(3.1)});
    QCOMPARE(f.page->footprints().value("ISS").first().borderWidth, 0.3);
    // Other camera events are not recorded.
    f.page->_onMapEvent({MapEvent::Type::MoveEnd, MapEvent::Source::Drag, at3.withZoom(5)});
    QCOMPARE(f.page->footprints().value("ISS").first().borderWidth, 0.5);
    QVERIFY(f.page->visibleBounds());
}

// With three satellites enabled, ISS is selected and each satellite costs one counted request.
void tst_GridLocatorPage::trackingSelectsISSAndCountsTheRequests() {
    Fixture f({"AO-7", "ISS", "SO-50"});
    f.open();
    QVERIFY(f.track());
    QCOMPARE(*f.page->selectedSatellite(), QString("ISS"));
    QCOMPARE(f.page->satellitePositions().size(), 3);
    QCOMPARE(f.page->satelliteMarkers().size(), 3);
    QVERIFY(QTest::qWaitFor([&] { return !f.page->isUpdating(); }, 2000));
    // The hit counter must match the position requests the fake server received.
    QCOMPARE(ApiHitCounter::getCurrentCount(), qint64(f.positionRequests()));
    QCOMPARE(f.positionRequests(), 3);
    // Without the station the first in catalogue order.
    Fixture g({"SO-50", "AO-7"});
    g.open();
    QVERIFY(g.track());
    QCOMPARE(*g.page->selectedSatellite(), QString("AO-7"));
    // The short name is the text in brackets, or the whole name when there are none.
    QCOMPARE(GridLocatorPage::_getShortSatelliteName("LILACSAT-2 (CAS-3H)"), QString("CAS-3H"));
    QCOMPARE(GridLocatorPage::_getShortSatelliteName("ISS"), QString("ISS"));
    QCOMPARE(GridLocatorPage::_getSatelliteColor("ISS"), QColor(0xFFCDDC39));
}

void tst_GridLocatorPage::markersSizesAndFootprintBorders() {
    Fixture f;
    f.open();
    QVERIFY(f.track());
    const MapCamera camera = *f.page->mapController()->camera();
    f.page->_onMapEvent({MapEvent::Type::MoveEnd, MapEvent::Source::Drag, camera.withZoom(8)});
    QCOMPARE(GridLocatorPage::markerDiameter(8), 28);
    QCOMPARE(f.page->satelliteMarkers().first().size, QSizeF(88, 63));
    // The border width is 0.1 below zoom 3, 0.3 from zoom 3, and 0.5 at zoom 5.
    for (const auto& [zoom, width] : {std::pair{2.9, 0.1}, {3.0, 0.3}, {5.0, 0.5}}) {
        f.page->_onMapEvent(
            {MapEvent::Type::MoveEnd, MapEvent::Source::Drag, camera.withZoom(zoom)});
        QCOMPARE(f.page->footprints().value("ISS").first().borderWidth, width);
    }
    const MapPolygon footprint = f.page->footprints().value("ISS").first();
    // The fill has alpha 0.15, and the border takes the satellite's colour without its alpha.
    QCOMPARE(qRound(footprint.fillColor.alphaF() * 100), 15);
    QCOMPARE(footprint.borderColor.rgb(), QColor(0xFFCDDC39).rgb());
}

// Index 1 is taken to be SO-50, the second enabled satellite.
void tst_GridLocatorPage::markerTapSelectsAndClearsThePredictor() {
    Fixture f({"ISS", "SO-50"});
    f.open();
    QVERIFY(f.track());
    QVERIFY(!ISSTrajectoryPredictor::recentPositions().isEmpty());
    const MapMarker so50 = f.page->satelliteMarkers().at(1);
    QVERIFY(so50.onTap);
    // Tapping runs the marker's onTap, which must select SO-50 and empty the shared predictor and
    // the elevation history.
    so50.onTap();
    QCOMPARE(*f.page->selectedSatellite(), QString("SO-50"));
    // Cleared, then fed again by the selected satellite's approach check only.
    QVERIFY(ISSTrajectoryPredictor::recentPositions().size() <= 1);
    QVERIFY(f.page->elevationFilter().elevationHistory().size() <= 1);
}

void tst_GridLocatorPage::emptyUpdatesEndInTheNoSatellitesMessage_data() {
    QTest::addColumn<bool>("serverFails");
    QTest::newRow("no enabled satellite") << false;
    QTest::newRow("server answering 500") << true;
}

// With nothing enabled, or every position request failing, the toggle turns tracking on and the
// page then turns it off by itself within 6 s.
void tst_GridLocatorPage::emptyUpdatesEndInTheNoSatellitesMessage() {
    QFETCH(bool, serverFails);
    Fixture f(serverFails ? QStringList{"ISS"} : QStringList{});
    if (serverFails)
        f.n2yo.setHandler(FakeN2YOServer::kPositionsPrefix, [](const auto&) {
            return Reply::withStatus(500, "Internal Server Error");
        });
    f.open();
    f.page->_toggleISS();
    QVERIFY(f.page->isISSEnabled());
    QVERIFY(QTest::qWaitFor([&] { return !f.page->isISSEnabled(); }, 6000));
    QCOMPARE(f.snack(), QString("No satellites. Check Settings or Validate N2YO API key."));
    // Tracking is switched off only after five or more failed updates.
    QVERIFY(f.page->failureCount() >= 5);
    QVERIFY(!f.page->isPollRunning());
    // One request, then the back-off.
    QCOMPARE(f.positionRequests(), serverFails ? 1 : 0);
    // Switching on again can show it again.
    SnackBar::current(f.page.get())->hide();
    f.page->_toggleISS();
    QVERIFY(QTest::qWaitFor([&] { return !f.page->isISSEnabled(); }, 6000));
    QCOMPARE(f.snack(), QString("No satellites. Check Settings or Validate N2YO API key."));
}

// From here on every prefs write fails, so the hit counter cannot be stored; tracking must end
// with the failure message.
void tst_GridLocatorPage::failingCounterEndsTrackingWithTheFullReset() {
    Fixture f;
    f.open();
    f.store.prefs()->failWritesWith = "disk full";
    const double zoom = f.page->currentZoom();
    const LatLng centre = f.page->currentCenter();
    f.page->_toggleISS();
    QVERIFY(QTest::qWaitFor([&] { return !f.page->isISSEnabled(); }, 8000));
    QCOMPARE(f.snack(),
             QString("Satellite tracking failed. Check ISS enablement or N2YO API key."));
    // The full reset clears the failure count and keeps the zoom and centre, with the camera's
    // rotation at 0.
    QCOMPARE(f.page->failureCount(), 0);
    QCOMPARE(f.page->currentZoom(), zoom);
    QCOMPARE(f.page->currentCenter(), centre);
    const MapCamera camera = *f.page->mapController()->camera();
    QCOMPARE(camera.zoom(), zoom);
    QCOMPARE(camera.rotation(), 0.0);
    QVERIFY(!f.page->isPollRunning());
}

// The server never answers and the fetcher gives up after 800 ms, so one update stays pending for
// that long.
void tst_GridLocatorPage::silentServerLetsTapsAndPansGoOn() {
    Fixture f;
    f.n2yo.setHandler(FakeN2YOServer::kPositionsPrefix,
                      [](const auto&) { return Reply::silence(); });
    Fetcher::setTimeoutMsForTesting(800);
    f.open();
    f.page->_toggleISS();
    // A single request reaching the server marks the update as pending.
    QVERIFY(QTest::qWaitFor([&] { return f.n2yo.requestCount() == 1; }, 2000));
    QVERIFY(f.page->isUpdating());
    // The window answers meanwhile.
    f.page->_onMapTap({}, {10, 10});
    QCOMPARE(*f.page->clickedLocation(), (LatLng{10, 10}));
    const MapCamera camera = *f.page->mapController()->camera();
    f.page->_onMapEvent(
        {MapEvent::Type::MoveEnd, MapEvent::Source::Drag, camera.withCenter({20, 20})});
    QCOMPARE(f.page->currentCenter(), (LatLng{20, 20}));
    QVERIFY(f.page->isUpdating());
    // Then the update counts as empty, and the next ones are answered by the back-off.
    QVERIFY(QTest::qWaitFor([&] { return f.page->failureCount() >= 1; }, 3000));
    // A timed-out update counts as a failure but does not stop tracking on its own.
    QVERIFY(f.page->isISSEnabled());
}

// initialZoomForSpan maps a span to a starting zoom: 2 * 500 + 222 * 20.83 = 5624.26 gives 3.5,
// 15000 gives 2, and 200 gives 8.
void tst_GridLocatorPage::initialZoomTakesTheShortWayAcrossTheDateLine() {
    QCOMPARE(GridLocatorPage::initialZoomForSpan(2 * 500 + 222 * 20.83), 3.5);
    QCOMPARE(GridLocatorPage::initialZoomForSpan(15000), 2.0);
    QCOMPARE(GridLocatorPage::initialZoomForSpan(200), 8.0);
    // The device is at 178 east and the ISS at 175 west, 7 degrees apart the short way. The centre
    // between them is 178 + 3.5 = 181.5, written as -178.5.
    Fixture f({"ISS"}, LocationFix{0, 178, 0});
    f.at.insert(25544, {0, -175});
    f.open();
    QTest::qWait(200); // past the move to the device that follows ready
    QVERIFY(f.track());
    QVERIFY(QTest::qWaitFor([&] { return f.page->currentCenter().longitude < -170; }, 3000));
    QVERIFY(std::abs(f.page->currentCenter().longitude - -178.5) < 0.01);
    QVERIFY(std::abs(f.page->mapController()->camera()->center().longitude - -178.5) < 0.01);
    // The arrow reaches the view the short way: every point next to the device's longitude.
    QVERIFY(!f.page->directionArrow().isEmpty());
    // Arrow strokes are picked out by their width of 4, and every one of their points must stay
    // within 5 degrees of 178.
    for (const MapLayer& layer : f.page->mapView()->layers())
        if (const auto* lines = std::get_if<PolylineLayer>(&layer))
            for (const MapPolyline& line : lines->polylines)
                if (line.width == 4.0)
                    for (const LatLng& p : line.points)
                        QVERIFY2(std::abs(p.longitude - 178) < 5,
                                 qPrintable(QString::number(p.longitude)));
}

// Between 179.5 and -179.5 the track crosses the date line, so it splits into two pieces of two
// points, the second starting at -179.5; an empty track gives no pieces.
void tst_GridLocatorPage::groundTrackIsSplitAtTheDateLine() {
    const auto pieces =
        GridLocatorPage::_splitTrackAtDateLine({{0, 178.5}, {0, 179.5}, {0, -179.5}, {0, -178.5}});
    QCOMPARE(pieces.size(), 2);
    QCOMPARE(pieces[0].size(), 2);
    QCOMPARE(pieces[1].first().longitude, -179.5);
    QCOMPARE(GridLocatorPage::_splitTrackAtDateLine({}).size(), 0);
}

// With the ISS at 170, the 5400 s track moves 0.05 degree a second, passes 180 after 200 s, and is
// drawn as two lines of width 2.5.
void tst_GridLocatorPage::groundTrackIsFetchedAgainOnlyAfterFourMinutes() {
    Fixture f;
    f.at.insert(25544, {0, 170});
    f.open();
    QVERIFY(f.track());
    f.page->toggleGroundTrack();
    QVERIFY(QTest::qWaitFor([&] { return f.page->groundTrack().has_value(); }, 5000));
    QCOMPARE(f.trackRequests(), 1);
    QVERIFY(!f.page->groundTrackLines().isEmpty());
    // A track crossing the date line is drawn in two lines.
    QCOMPARE(f.page->groundTrackLines().size(), 2);
    QCOMPARE(f.page->groundTrackLines().first().width, 2.5);

    QVERIFY(QTest::qWaitFor([&] { return !f.page->isUpdating(); }, 2000));
    // At 239 s, _updateGroundTrack asks for no new track, so the counter grows only by the
    // tracking requests actually sent.
    Clock::advance(239 * 1000);
    qint64 count = ApiHitCounter::getCurrentCount();
    int seen = f.positionRequests();
    f.page->_updateGroundTrack();
    // The 300 ms pause lets any request the update starts go out before anything is counted.
    QTest::qWait(300);
    QVERIFY(QTest::qWaitFor([&] { return !f.page->isUpdating(); }, 2000));
    QCOMPARE(ApiHitCounter::getCurrentCount() - count, qint64(f.positionRequests() - seen));
    QCOMPARE(f.trackRequests(), 1);

    // At 240 s the page asks again: the counter ends one ahead of the requests the server saw,
    // while trackRequests stays at 1.
    Clock::advance(1000);
    count = ApiHitCounter::getCurrentCount();
    seen = f.positionRequests();
    f.page->_updateGroundTrack();
    QTest::qWait(300);
    QVERIFY(QTest::qWaitFor([&] { return !f.page->isUpdating(); }, 2000));
    // One counted, none sent: the service answers from its 300 s cache.
    QCOMPARE(ApiHitCounter::getCurrentCount() - count, qint64(f.positionRequests() - seen) + 1);
    QCOMPARE(f.trackRequests(), 1);
}

// Disabling ISS in the prefs takes effect at the next poll: the list shrinks to SO-50, the
// selection moves to it, and the ISS footprint is removed.
void tst_GridLocatorPage::droppedSatelliteIsGoneAfterTheNextPoll() {
    Fixture f({"ISS", "SO-50"});
    f.open();
    QVERIFY(f.track());
    QCOMPARE(*f.page->selectedSatellite(), QString("ISS"));
    f.enable({"SO-50"});
    QVERIFY(QTest::qWaitFor([&] { return f.page->satellitePositions().size() == 1; }, 3000));
    QCOMPARE(f.page->satellitePositions().first().name, QString("SO-50"));
    QCOMPARE(*f.page->selectedSatellite(), QString("SO-50"));
    QCOMPARE(f.page->satelliteMarkers().size(), 1);
    QVERIFY(!f.page->footprints().contains("ISS"));
}

// Two separate fixtures: with the ISS 23 degrees west of the device the banner starts blinking,
// and with it 23 degrees east the banner stays off.
void tst_GridLocatorPage::approachBannerBlinksForASatelliteComingCloser() {
    {
        Fixture f;
        f.at.insert(25544, {0, -23});
        f.open();
        QVERIFY(f.track());
        QVERIFY(f.page->isPassAlertActive());
        QVERIFY(f.page->passAlertBlink());
        // The blink goes off and back on within 1.5 s each way, so it toggles on a timer while the
        // banner is active.
        QVERIFY(QTest::qWaitFor([&] { return !f.page->passAlertBlink(); }, 1500));
        QVERIFY(QTest::qWaitFor([&] { return f.page->passAlertBlink(); }, 1500));
        // Tracking off stops it.
        f.page->_toggleISS();
        QVERIFY(!f.page->isPassAlertActive());
        QVERIFY(!f.page->passAlertBlink());
    }
    {
        Fixture f;
        f.at.insert(25544, {0, 23});
        f.open();
        QVERIFY(f.track());
        // The 600 ms wait gives the first positions time to reach the approach check before the
        // banner is read.
        QTest::qWait(600);
        QVERIFY(!f.page->isPassAlertActive());
    }
}

// MyApp builds the whole shell. Its page 0 is the map page, which must be subscribed to the route
// observer so navigation can pause it.
void tst_GridLocatorPage::tabAndRoutePausesAreIndependent() {
    Fixture f;
    f.store.prefs()->setBool(PrefKeys::firstTimeLaunch, false); // its dialog would cover the map
    MyApp app;
    app.resize(1024, 640);
    app.show();
    auto* page = dynamic_cast<GridLocatorPage*>(app.masterPage()->page(0));
    QVERIFY(page);
    QVERIFY(QTest::qWaitFor([&] { return page->isMapReady(); }, 5000));
    QVERIFY(GridLocatorPage::routeObserver()->isSubscribed(page));
    page->_toggleISS();
    QVERIFY(QTest::qWaitFor([&] { return !page->satellitePositions().isEmpty(); }, 5000));
    QVERIFY(page->isPollRunning());

    // Another tab stops the requests at the server.
    app.masterPage()->selectTab(3);
    QVERIFY(page->pausedByTabSwitch());
    QVERIFY(!page->isISSEnabled());
    QVERIFY(!page->isPollRunning());
    QTest::qWait(100);
    const int seen = f.n2yo.requestCount();
    Clock::advance(120 * 1000); // the buffers run out: a running poll would ask again
    QTest::qWait(1200);
    // No request in the 1.2 s after the buffers run out shows the poll really stopped.
    QCOMPARE(f.n2yo.requestCount(), seen);
    // A dialog opened through the navigator finds tracking off and does nothing...
    auto* dialog = new QDialog;
    app.navigator()->openDialog(dialog);
    QVERIFY(!page->pausedByNavigation());
    dialog->reject();
    QVERIFY(!page->isISSEnabled());
    // ...and only the tab that paused it resumes it.
    app.masterPage()->selectTab(0);
    QVERIFY(page->isISSEnabled());
    QVERIFY(page->isPollRunning());
    QVERIFY(QTest::qWaitFor([&] { return f.n2yo.requestCount() > seen; }, 3000));

    // A page pushed over the main page pauses; popping it resumes.
    app.navigator()->push(new QWidget);
    QVERIFY(page->pausedByNavigation());
    QVERIFY(!page->isPollRunning());
    app.masterPage()->selectTab(2);
    app.masterPage()->selectTab(0);
    QVERIFY(!page->isISSEnabled()); // the tab did not pause it, so it does not resume it
    // The enabled list is emptied while tracking is paused, before the pop resumes it.
    f.enable({});
    app.navigator()->pop();
    QVERIFY(!page->pausedByNavigation());
    // With the list emptied meanwhile... the list is read at the next poll; a resume with an
    // empty list shows tracking on with nothing running.
    QVERIFY(page->isISSEnabled());
    QVERIFY(QTest::qWaitFor([&] { return page->enabledSatellites().isEmpty(); }, 3000));
    app.masterPage()->selectTab(1);
    app.masterPage()->selectTab(0);
    // Leaving the tab and coming back with nothing enabled keeps the toggle on and starts no poll.
    QVERIFY(page->isISSEnabled());
    QVERIFY(!page->isPollRunning());
}

// Three satellites are tracked and then left alone under the fixed clock, so each poll returns the
// same positions.
void tst_GridLocatorPage::unchangedPollKeepsTheDrawnLayers() {
    Fixture f({"ISS", "SO-50", "AO-7"});
    f.open();
    QVERIFY(f.track());
    QVERIFY(QTest::qWaitFor([&] { return !f.page->isUpdating(); }, 2000));
    QTest::qWait(300); // the first zoom and the move after ready are done
    f.page->mapView()->grab();
    const int built = f.page->mapView()->layerRebuildCount();
    // The fixed clock: the buffer hands over the same positions, and nothing is drawn anew. Once
    // the tiles are in and have faded in, the map is not even painted: 1.2 s (two polls and
    // more) go by without a paint.
    PaintCounter paints(f.page->mapView());
    bool quiet = false;
    // Up to six windows of 1.2 s, stopping at the first with no paint, leave time for the tiles to
    // load and fade in.
    for (int i = 0; i < 6 && !quiet; ++i) {
        paints.count = 0;
        QTest::qWait(1200);
        quiet = paints.count == 0;
    }
    QVERIFY(quiet);
    f.page->mapView()->grab();
    QCOMPARE(f.page->mapView()->layerRebuildCount(), built);
    // One second on: the satellites move; the tiles-over run with the distance line is kept.
    Clock::advance(1000);
    QTest::qWait(700);
    f.page->mapView()->grab();
    const int after = f.page->mapView()->layerRebuildCount();
    QVERIFY(after > built);
    QVERIFY(after <= built + 2); // the footprint run and the marker run only
}

SKELVOR_TEST_MAIN(tst_GridLocatorPage)
#include "tst_grid_locator_page.moc"
