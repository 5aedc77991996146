/*
 * Runs Qt Test GUI checks on the grid-locator page's map overlays, control buttons, locator jumps
 * and details-panel rows. Each test builds a Fixture, which resets process-wide state, points the
 * app at local tile and N2YO servers and a scripted device, and then opens the page. The tests act
 * through the page's buttons, its underscore handlers and the settings notifier, then read back
 * the page's lists, camera and panel rows. Several checks wait with qWaitFor because the page
 * records a view, and the fake server answers, only after the event loop runs.
 */
#include "grid_locator/grid_locator_page.h"

#include "app/catalogue/satellite_defaults.h"
#include "app/n2yo/api_hit_counter.h"
#include "app/settings/grid_hunters_notifier.h"
#include "app/settings/preference_keys.h"
#include "app/shell/master_page.h"
#include "app/shell/my_app.h"
#include "app/theme/global_flags.h"
#include "grid_locator/controllers/services/grid_hunters_manager.h"
#include "grid_locator/controllers/services/satellite_position_fetcher.h"
#include "grid_locator/controllers/utils/coordinate_utils.h"
#include "grid_locator/controllers/utils/iss_trajectory_predictor.h"
#include "grid_locator/details_panel.h"
#include "grid_locator/grid_input_dialog.h"
#include "grid_locator/map_control_buttons.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/snack_bar.h"
#include "qso/qso_storage_manager.h"

#include "support/fake_location_provider.h"
#include "support/fake_n2yo_server.h"
#include "support/fake_tile_server.h"
#include "support/temp_store.h"
#include "support/test_main.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>
#include <memory>

using Fetcher = SatellitePositionFetcher;

namespace {

// Clock::setFixed pins now() to this instant in every fixture, so the fake server's sample
// timestamps, counted from Clock::now(), are the same in each run.
const QDateTime kStart(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// Local tile and N2YO servers through the dev keys, a scripted device, a fixed clock, the
// grid-hunting switches on, and a QSO log in the test's own folder.
struct Fixture {
    // Built first in member order, so the credential and preference stores exist before the
    // constructor body writes the dev URLs and keys.
    TempStore store;
    FakeTileServer tiles;
    FakeN2YOServer n2yo;
    FakeLocationProvider location;
    QTemporaryDir dir;
    // The QSO log lives in the temporary folder, so each fixture starts from its own log file and
    // writeLog cannot touch another test's data.
    QsoStorageManager qsos{dir.path()};
    // Every sample the fake server returns reports this one position, so the ISS distance,
    // elevation and bearing rows are known in advance.
    LatLng satellite{0, 10};
    // Above zero, each position reply is held back this many milliseconds, which keeps an update
    // running long enough to see the button disabled.
    int replyDelayMs = 0;
    std::unique_ptr<GridLocatorPage> page;

    // The default fix is latitude 0, longitude 0; passing std::nullopt gives a device with no fix.
    explicit Fixture(std::optional<LocationFix> fix = LocationFix{0, 0, 0}) : location(fix) {
        // Global state is reset before anything else, so a test never inherits the clock, fetcher
        // cache, hit count, predictor, theme or language of an earlier one.
        Clock::setFixed(kStart);
        Fetcher::resetForTesting();
        ApiHitCounter::resetInMemoryState();
        ISSTrajectoryPredictor::clear();
        isDarkMode = false;
        isEnglish = true;
        // The page reaches the log through this instance; the destructor clears it again after the
        // page is gone.
        QsoStorageManager::setInstance(&qsos);
        tiles.listen();
        n2yo.start();
        store.credentials()->values.insert(PrefKeys::n2yoApiKey, "KEY");
        store.prefs()->setString(PrefKeys::devTileUrlLight, tiles.urlTemplate());
        store.prefs()->setString(PrefKeys::devTileUrlDark, tiles.urlTemplate());
        store.prefs()->setString(PrefKeys::devN2yoBaseUrl, n2yo.baseUrl());
        // Only the ISS is switched on in the satellite preferences, so tracking asks the server
        // for that one satellite.
        for (const QString& name : supportedSatellites)
            store.prefs()->setBool(PrefKeys::satPrefix + name, name == "ISS");
        hunting(true, true, true, true);
        n2yo.setHandler(FakeN2YOServer::kPositionsPrefix, [this](const FakeN2YOServer::Request& r) {
            // The request path is split on '/': the segment at index 9 is read as the number of
            // seconds asked for, and the one at index 5 as the id echoed into the reply body.
            const QList<QByteArray> parts = r.target.split('/');
            const int seconds = parts.value(9).toInt();
            QList<FakeN2YOServer::Position> out;
            const qint64 first = Clock::now().toSecsSinceEpoch();
            // The step is 10 seconds when more than 60 are asked for, else 1; for example 300
            // seconds gives 30 samples and 60 seconds gives 60.
            for (int i = 0; i<seconds; i += seconds> 60 ? 10 : 1) {
                FakeN2YOServer::Position q;
                q.satlatitude = satellite.latitude;
                q.satlongitude = satellite.longitude;
                q.sataltitude = 408;
                q.timestamp = first + i;
                out << q;
            }
            const auto reply = FakeN2YOServer::Reply::json(
                FakeN2YOServer::positionsBody(parts.value(5).toInt(), "SAT", out));
            return replyDelayMs > 0 ? reply.delayed(replyDelayMs) : reply;
        });
    }
    // The page is destroyed first, while the fetcher, fixed clock and QSO storage instance it may
    // still use are in place, and only then are those reset.
    ~Fixture() {
        page.reset();
        Fetcher::resetForTesting();
        Clock::reset();
        QsoStorageManager::setInstance(nullptr);
    }
    void hunting(bool enabled, bool dots, bool circles, bool lines) {
        store.prefs()->setBool(PrefKeys::gridHuntingEnabled, enabled);
        store.prefs()->setBool(PrefKeys::placeWorkedGrids, dots);
        store.prefs()->setBool(PrefKeys::placeCoverageCircles, circles);
        store.prefs()->setBool(PrefKeys::placeGridLines, lines);
    }
    // Overwrites the log file with raw bytes; a failed open records the test failure and returns
    // from this helper only, so the test goes on.
    void writeLog(const QByteArray& bytes) {
        QFile f(qsos._getQsoFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    GridLocatorPage* open() {
        page = std::make_unique<GridLocatorPage>(true);
        page->resize(900, 700);
        page->show();
        // A timeout here only warns; the assertions that follow are what fail the test.
        if (!QTest::qWaitFor([this] { return !page->isLoading() && page->isMapReady(); }, 5000))
            qWarning("the page did not get ready");
        QTest::qWait(150); // the move to the device 100 ms after ready
        return page.get();
    }
    // Returns whatever the control-button set holds for the identifier, possibly nullptr; press
    // checks for that before clicking.
    QToolButton* button(const char* id) const {
        return page->controlButtons()->button(QString::fromLatin1(id));
    }
    void press(const char* id) {
        QToolButton* b = button(id);
        // A hidden or disabled button fails the check here rather than being clicked silently.
        QVERIFY(b && b->isVisible() && b->isEnabled());
        b->click();
    }
    QStringList rows() const { return page->detailsPanel()->rowTexts(); }
    // Returns an empty string when no snack bar is showing on the page.
    QString snack() const {
        SnackBar* bar = SnackBar::current(page.get());
        return bar ? bar->text() : QString();
    }
    // Moves the view at once and lets the page record it, as a user's pan would end.
    void view(const LatLng& centre, double zoom) {
        page->mapController()->moveAndRotate(centre, zoom, 0);
        page->refresh();
    }
};

// Builds a QSO record in which only the worked grid varies; every other field is fixed.
QsoRecord qso(const QString& grid) {
    return QsoRecord("DL1ABC", "ISS", "20250301", "12:00:00", "FM", grid, "2m", "145.990", "70cm",
                     "437.800", "N0CALL", "JN58", QsoTimestamp::now());
}

} // namespace

// Each _data slot fills the rows for the test of the same name, and Qt Test runs that test once
// per row.
class tst_GridLocatorPageOverlays : public QObject {
    Q_OBJECT
private slots:
    void gridFollowsItsButtonAndTheLinesSwitch();
    void gridLabelsKeepTheirPaintersBetweenGenerations();
    void locatorJumpPlacesThePinAndZooms_data();
    void locatorJumpPlacesThePinAndZooms();
    void jumpWithoutDevicePosition_data();
    void jumpWithoutDevicePosition();
    void inputDialogPausesTrackingAndEnterGoes();
    void workedGridsFollowSavesSettingsAndResume();
    void dotsCirclesAndCountNeedTheGrid();
    void zoomButtonsKeepToTheLimits_data();
    void zoomButtonsKeepToTheLimits();
    void buttonsShowUnderTheirConditions();
    void centreButtonRemovesThePinOrReturns();
    void goToAndNorthButtons();
    void panelRowsFromThePage();
};

// Checks the default button order, an accessible name on every button, the grid toggle and its 80
// by 20 labels, regeneration after a pan, and the grid-lines setting.
void tst_GridLocatorPageOverlays::gridFollowsItsButtonAndTheLinesSwitch() {
    Fixture f;
    f.open();
    QCOMPARE(f.page->controlButtons()->shownIdentifiers(),
             (QStringList{"toggle_iss", "toggle_grid", "enter_grid", "zoom_in", "zoom_out",
                          "point_north", "go_to_current"}));
    for (const QString& id : MapControlButtons::identifiers())
        QVERIFY(!f.page->controlButtons()->button(id)->accessibleName().isEmpty());
    f.view({48.145, 11.625}, 12);
    f.press("toggle_grid");
    QVERIFY(f.page->showGrid());
    QVERIFY(f.button("toggle_grid")->isChecked());
    QVERIFY(!f.page->gridLines().isEmpty());
    QVERIFY(!f.page->gridLabels().isEmpty());
    for (const MapMarker& label : f.page->gridLabels())
        QCOMPARE(label.size, QSizeF(80, 20));
    // Panning regenerates the grid at the camera's end.
    const QList<MapPolyline> before = f.page->gridLines();
    f.page->mapController()->move({48.3, 11.9}, 12);
    // Sends a MoveEnd from a drag with the camera as it now stands, as the map would when a user's
    // drag ends.
    f.page->_onMapEvent(MapEvent{MapEvent::Type::MoveEnd, MapEvent::Source::Drag,
                                 *f.page->mapController()->camera()});
    QVERIFY(!(f.page->gridLines() == before));

    f.press("toggle_grid");
    QVERIFY(!f.page->showGrid());
    QVERIFY(f.page->gridLines().isEmpty());
    QVERIFY(f.page->gridLabels().isEmpty());

    // "place_grid_lines" off: the switch shows on, but nothing is drawn.
    f.hunting(true, true, true, false);
    // The page is told of the changed preferences through the notifier's listeners.
    GridHuntersNotifier::_instance()->notifyListeners();
    f.press("toggle_grid");
    QVERIFY(f.page->showGrid());
    QVERIFY(f.button("toggle_grid")->isChecked());
    QVERIFY(f.page->gridLines().isEmpty());
    QVERIFY(f.page->gridLabels().isEmpty());
    // Switched back on in the settings, the open grid is drawn at once.
    f.hunting(true, true, true, true);
    GridHuntersNotifier::_instance()->notifyListeners();
    QVERIFY(!f.page->gridLines().isEmpty());
}

// Checks that an unchanged view keeps the grid label list itself and that a small pan keeps the
// painters of labels still in view.
void tst_GridLocatorPageOverlays::gridLabelsKeepTheirPaintersBetweenGenerations() {
    Fixture f;
    f.open();
    f.view({48.145, 11.625}, 12);
    f.page->_toggleGrid();
    const QList<MapMarker> first = f.page->gridLabels();
    QVERIFY(!first.isEmpty());
    // The same view again: the very lists stay.
    f.page->refresh();
    // Equal constData means the same shared buffer, so the labels were not rebuilt for an
    // unchanged view.
    QVERIFY(f.page->gridLabels().constData() == first.constData());
    // A small pan: the labels still in view keep their painters.
    f.view({48.146, 11.626}, 12);
    int kept = 0;
    for (const MapMarker& a : f.page->gridLabels())
        for (const MapMarker& b : first)
            if (a.point == b.point && a.painter == b.painter)
                ++kept;
    QVERIFY(kept > 0);
}

void tst_GridLocatorPageOverlays::locatorJumpPlacesThePinAndZooms_data() {
    QTest::addColumn<double>("km");
    QTest::addColumn<double>("zoom");
    // The expected zoom drops as the pin gets farther from the device: 10 km gives 11, 30 km gives
    // 10, 36 km gives 9 and 1000 km gives 5.5.
    QTest::newRow("10 km") << 10.0 << 11.0;
    QTest::newRow("30 km") << 30.0 << 10.0;
    QTest::newRow("36 km") << 36.0 << 9.0;
    QTest::newRow("1000 km") << 1000.0 << 5.5;
}

void tst_GridLocatorPageOverlays::locatorJumpPlacesThePinAndZooms() {
    QFETCH(double, km);
    QFETCH(double, zoom);
    Fixture f;
    f.open();
    const double before = f.page->currentZoom();
    const LatLng beforeCentre = f.page->currentCenter();
    // Due east of the device at (0, 0) on the sphere of the distance.
    const double lon = km / (6371.0 * M_PI / 180);
    f.page->_handleGridInput(QStringLiteral("0,") + QString::number(lon, 'f', 9));
    // Both points lie on the equator of a 6371 km sphere, so the page's distance must match the
    // requested kilometres to within a metre.
    QVERIFY(std::abs(f.page->clickedDistance() - km) < 1e-3);
    // The view before the jump is remembered, which is what the return-to-previous-view button
    // later restores.
    QCOMPARE(*f.page->previousZoom(), before);
    QCOMPARE(*f.page->previousCenter(), beforeCentre);
    QCOMPARE(f.page->mapController()->camera()->zoom(), zoom);
    // With the device at longitude 0 and the pin at lon, the camera centres on the midpoint lon /
    // 2, for example about 4.4966 for the 1000 km row.
    QVERIFY(std::abs(f.page->mapController()->camera()->center().longitude - lon / 2) < 1e-6);
    // currentZoom changes only once the page records the view after the move, so it is waited for
    // rather than read at once.
    QVERIFY(QTest::qWaitFor([&] { return f.page->currentZoom() == zoom; }, 1000));
    QVERIFY(std::abs(f.page->currentCenter().longitude - lon / 2) < 1e-9);
}

void tst_GridLocatorPageOverlays::jumpWithoutDevicePosition_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    // From zoom 3 the jump goes to 8, while from zoom 12 it stays at 12.
    QTest::newRow("zoom 3") << 3.0 << 8.0;
    QTest::newRow("zoom 12") << 12.0 << 12.0;
}

void tst_GridLocatorPageOverlays::jumpWithoutDevicePosition() {
    QFETCH(double, from);
    QFETCH(double, to);
    Fixture f(std::nullopt);
    f.location.enabled = false;
    f.open();
    QVERIFY(!f.page->currentLocation());
    f.view({10, 10}, from);
    // The locator is given in lower case and must land on the same point as its upper-case form.
    f.page->_handleGridInput("jn58td");
    const LatLng centre = *CoordinateUtils::maidenheadToLatLng("JN58td");
    QCOMPARE(*f.page->clickedLocation(), centre);
    // The pin is the centre of the JN58td subsquare: latitude 48 plus 3.5 steps of 1/24 degree,
    // longitude 10 plus 19.5 steps of 1/12 degree.
    QVERIFY(std::abs(centre.latitude - (48 + 3.5 / 24)) < 1e-9);
    QVERIFY(std::abs(centre.longitude - (10 + 19.5 / 12)) < 1e-9);
    // Without a device position there is nothing to measure from, so the distance is 0 and no
    // distance lines are drawn.
    QCOMPARE(f.page->clickedDistance(), 0.0);
    QVERIFY(f.page->distanceLines().isEmpty());
    QCOMPARE(f.page->mapController()->camera()->zoom(), to);
    QVERIFY(std::abs(f.page->mapController()->camera()->center().latitude - centre.latitude) <
            1e-6);

    // Unreadable input: the message, the pin and the remembered view as they were.
    f.page->_handleGridInput("91,10");
    // A latitude of 91 is out of range, so the page shows the error snack and leaves the pin where
    // the valid jump put it.
    QCOMPARE(f.snack(), QString("Invalid grid location or coordinates"));
    QCOMPARE(*f.page->clickedLocation(), centre);
    // Empty input also leaves the pin as it was.
    f.page->_handleGridInput("");
    QCOMPARE(*f.page->clickedLocation(), centre);
}

// Runs inside the full app, so opening the dialog goes through navigation and pauses ISS polling
// until the dialog closes.
void tst_GridLocatorPageOverlays::inputDialogPausesTrackingAndEnterGoes() {
    Fixture f;
    // The first-launch flag is cleared before MyApp is built.
    f.store.prefs()->setBool(PrefKeys::firstTimeLaunch, false);
    MyApp app;
    app.resize(1024, 640);
    app.show();
    // The grid-locator page is taken from index 0 of the master page and used without a null
    // check.
    auto* page = dynamic_cast<GridLocatorPage*>(app.masterPage()->page(0));
    QVERIFY(QTest::qWaitFor([&] { return page->isMapReady(); }, 5000));
    page->_toggleISS();
    QVERIFY(QTest::qWaitFor([&] { return !page->satellitePositions().isEmpty(); }, 5000));

    page->controlButtons()->button("enter_grid")->click();
    GridInputDialog* dialog = nullptr;
    // Finds the dialog among the top-level widgets; dialog keeps the last cast tried, so only a
    // true result guarantees it is the visible one.
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if ((dialog = qobject_cast<GridInputDialog*>(w)) && w->isVisible())
                    return true;
            return false;
        },
        2000));
    QCOMPARE(dialog->windowTitle(), QString("Enter Grid Location"));
    QCOMPARE(dialog->field()->placeholderText(), QString("e.g. LL93eo33 or 40.7128,-74.0060"));
    // While the dialog is open the page reports a navigation pause and its poll is stopped.
    QVERIFY(page->pausedByNavigation());
    QVERIFY(!page->isPollRunning());
    QVERIFY(QTest::qWaitFor([&] { return dialog->field()->hasFocus(); }, 1000));
    QTest::keyClicks(dialog->field(), "JN58td");
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    // Return submits the typed locator; the pause then ends, tracking stays on and the pin moves
    // to JN58td.
    QVERIFY(QTest::qWaitFor([&] { return !page->pausedByNavigation(); }, 1000));
    QVERIFY(page->isISSEnabled());
    QCOMPARE(*page->clickedLocation(), *CoordinateUtils::maidenheadToLatLng("JN58td"));

    // "Cancel" closes it with nothing done.
    page->_onMapTap({}, LatLng{1, 1});
    page->_showGridInputDialog();
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if ((dialog = qobject_cast<GridInputDialog*>(w)) && w->isVisible())
                    return true;
            return false;
        },
        2000));
    dialog->field()->setText("IO91");
    dialog->cancelButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return !page->pausedByNavigation(); }, 1000));
    QCOMPARE(*page->clickedLocation(), (LatLng{1, 1}));
}

// Traces when worked-grid dots reload: a saved QSO, a settings notice and a return to the active
// state reload them, a second Active and an Inactive do not, and turning the dots off empties
// them.
void tst_GridLocatorPageOverlays::workedGridsFollowSavesSettingsAndResume() {
    Fixture f;
    f.writeLog(R"([{"grid":"JN58td"}])");
    f.open();
    f.page->_toggleGrid();
    QCOMPARE(f.page->workedGridDots().size(), 1);
    QVERIFY(f.rows().contains("Worked Grids: 1"));

    // A QSO saved through the log's manager.
    QVERIFY(f.qsos.saveQso(qso("FN31pr")).ok);
    // The new dot appears after the save without further calls, so it is waited for.
    QVERIFY(QTest::qWaitFor([&] { return f.page->workedGridDots().size() == 2; }, 2000));
    QVERIFY(f.rows().contains("Worked Grids: 2"));

    // A change of the settings (the log edited meanwhile).
    f.writeLog(R"([{"grid":"JN58"},{"grid":"FN31"},{"grid":"IO91"}])");
    GridHuntersNotifier::_instance()->notifyListeners();
    QCOMPARE(f.page->workedGridDots().size(), 3);

    // Only a return to the active state reloads.
    f.writeLog(R"([{"grid":"JN58"},{"grid":"FN31"},{"grid":"IO91"},{"grid":"KP20"}])");
    f.page->onApplicationStateChanged(Qt::ApplicationInactive);
    QCOMPARE(f.page->workedGridDots().size(), 3);
    // Inactive then Active is a return to the active state, which reloads the four-grid log.
    f.page->onApplicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(f.page->workedGridDots().size(), 4);
    f.writeLog(R"([{"grid":"JN58"}])");
    // The page is already active, so this second Active does not reload and the one-grid log is
    // not read.
    f.page->onApplicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(f.page->workedGridDots().size(), 4);

    // With the dots off, a save reloads nothing.
    f.hunting(true, false, true, true);
    GridHuntersNotifier::_instance()->notifyListeners();
    QVERIFY(f.page->workedGridDots().isEmpty());

    // The page gone: its disposal forgets the squares, and a save is harmless.
    f.hunting(true, true, true, true);
    GridHuntersNotifier::_instance()->notifyListeners();
    // Destroying the page clears the manager's worked grids and home location; the later save must
    // then not touch the page.
    f.page.reset();
    QVERIFY(GridHuntersManager::_instance()->workedGrids().isEmpty());
    QVERIFY(!GridHuntersManager::_instance()->homeLocation());
    QVERIFY(f.qsos.saveQso(qso("EM10")).ok);
    // Gives any notice queued by the save a chance to run after the page is gone.
    QTest::qWait(50);
}

// With IO91 as the home locator, dots, circles and the worked count appear only while the grid is
// shown, and they ignore the grid-lines setting.
void tst_GridLocatorPageOverlays::dotsCirclesAndCountNeedTheGrid() {
    Fixture f;
    f.writeLog(R"([{"grid":"JN58"}])");
    f.store.prefs()->setString(PrefKeys::defaultGridLocation, "IO91");
    f.open();
    QVERIFY(f.page->workedGridDots().isEmpty());
    QVERIFY(f.page->coverageCircles().isEmpty());
    QVERIFY(!f.rows().join('|').contains("Worked Grids"));
    f.page->_toggleGrid();
    QCOMPARE(f.page->workedGridDots().size(), 1);
    QCOMPARE(f.page->coverageCircles().size(), 2);
    QVERIFY(f.rows().contains("Worked Grids: 1"));
    // Unchanged inputs keep the lists across rebuilds.
    const QList<MapPolygon> circles = f.page->coverageCircles();
    // A rebuild with unchanged inputs keeps the very same circle list buffer.
    f.page->rebuild();
    QVERIFY(f.page->coverageCircles().constData() == circles.constData());
    // Dots and circles do not follow "place_grid_lines".
    f.hunting(true, true, true, false);
    GridHuntersNotifier::_instance()->notifyListeners();
    QCOMPARE(f.page->workedGridDots().size(), 1);
    QCOMPARE(f.page->coverageCircles().size(), 2);
    f.page->_toggleGrid();
    QVERIFY(f.page->workedGridDots().isEmpty());
    QVERIFY(f.page->coverageCircles().isEmpty());
    QVERIFY(!f.rows().join('|').contains("Worked Grids"));
}

void tst_GridLocatorPageOverlays::zoomButtonsKeepToTheLimits_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    // One press moves one zoom level: 14.0 goes to 15.0 but 14.5 stays, and 1.5 goes to 0.5 but
    // 1.2 stays, so a step that would overshoot is dropped, not clamped.
    QTest::newRow("in at 14.5") << "zoom_in" << 14.5 << 14.5;
    QTest::newRow("in at 14.0") << "zoom_in" << 14.0 << 15.0;
    QTest::newRow("out at 1.2") << "zoom_out" << 1.2 << 1.2;
    QTest::newRow("out at 1.5") << "zoom_out" << 1.5 << 0.5;
}

void tst_GridLocatorPageOverlays::zoomButtonsKeepToTheLimits() {
    QFETCH(QString, button);
    QFETCH(double, from);
    QFETCH(double, to);
    Fixture f;
    f.open();
    f.page->_toggleGrid();
    f.view({48.1, 11.6}, from);
    f.press(button.toLatin1().constData());
    QCOMPARE(f.page->mapController()->camera()->zoom(), to);
    // The refresh after the next frame records the view and regenerates the grid there.
    QVERIFY(QTest::qWaitFor([&] { return f.page->currentZoom() == to; }, 1000));
    // After the recorded refresh, the visible bounds still hold the starting point and grid lines
    // are drawn for the new zoom.
    QVERIFY(f.page->visibleBounds()->contains({48.1, 11.6}));
    QVERIFY(!f.page->gridLines().isEmpty());
}

// With a home locator, both go-to buttons show; the ground-track button needs a selected satellite
// and the centre button needs a pin.
void tst_GridLocatorPageOverlays::buttonsShowUnderTheirConditions() {
    Fixture f;
    f.store.prefs()->setString(PrefKeys::defaultGridLocation, "IO91");
    f.open();
    QVERIFY(f.button("go_to_qth")->isVisible());
    QVERIFY(f.button("go_to_current")->isVisible());
    QVERIFY(!f.button("toggle_ground_track")->isVisible());
    QVERIFY(!f.button("center_north")->isVisible());
    QVERIFY(!f.button("toggle_iss")->isChecked());

    // Pressed, tracking starts; the button is disabled while an update runs.
    f.replyDelayMs = 300;
    f.press("toggle_iss");
    QVERIFY(f.page->isISSEnabled());
    QVERIFY(f.button("toggle_iss")->isChecked());
    QVERIFY(QTest::qWaitFor([&] { return f.page->isUpdating(); }, 1000));
    QVERIFY(!f.button("toggle_iss")->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return !f.page->satellitePositions().isEmpty(); }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return !f.page->isUpdating(); }, 2000));
    QVERIFY(f.button("toggle_iss")->isEnabled());
    // With a selection the ground-track switch shows.
    QVERIFY(f.page->selectedSatellite());
    QVERIFY(f.button("toggle_ground_track")->isVisible());
    f.press("toggle_ground_track");
    QVERIFY(f.page->showGroundTrack());
    QVERIFY(f.button("toggle_ground_track")->isChecked());
    // Turning tracking off hides the ground-track button again.
    f.press("toggle_iss");
    QVERIFY(!f.page->isISSEnabled());
    QVERIFY(!f.button("toggle_ground_track")->isVisible());
}

// The centre button's meaning depends on whether a jump stored a previous view: without one it
// only removes the pin, with one it also restores the view.
void tst_GridLocatorPageOverlays::centreButtonRemovesThePinOrReturns() {
    Fixture f;
    f.open();
    // A tap with no jump before: "Remove pin", whose press only removes the pin.
    f.view({20, 20}, 6);
    f.page->_onMapTap({}, LatLng{21, 21});
    QToolButton* centre = f.button("center_north");
    QVERIFY(centre->isVisible());
    QCOMPARE(centre->toolTip(), QString("Remove pin"));
    QCOMPARE(centre->accessibleName(), QString("Remove pin"));
    f.press("center_north");
    QVERIFY(!f.page->clickedLocation());
    QVERIFY(f.page->distanceLines().isEmpty());
    QCOMPARE(f.page->clickedDistance(), 0.0);
    QVERIFY(!centre->isVisible());
    // Removing the pin leaves the camera at zoom 6.
    QCOMPARE(f.page->mapController()->camera()->zoom(), 6.0);

    // After a jump: "Return to previous view", whose press restores the view and removes the pin.
    f.page->_handleGridInput("JN58td");
    QCOMPARE(centre->toolTip(), QString("Return to previous view"));
    // Waits until the jump's new zoom is recorded, so the restore back to 6 can be told apart from
    // no move at all.
    QVERIFY(QTest::qWaitFor([&] { return f.page->currentZoom() != 6.0; }, 1000));
    f.press("center_north");
    QVERIFY(!f.page->clickedLocation());
    QVERIFY(!f.page->previousZoom());
    QVERIFY(!f.page->previousCenter());
    // The camera is back at zoom 6 centred on latitude 20, and both remembered values are cleared.
    QCOMPARE(f.page->mapController()->camera()->zoom(), 6.0);
    QVERIFY(std::abs(f.page->mapController()->camera()->center().latitude - 20) < 1e-6);
    QCOMPARE(f.page->currentZoom(), 6.0);
    QVERIFY(!centre->isVisible());
}

void tst_GridLocatorPageOverlays::goToAndNorthButtons() {
    // Device at (40, -74) and a home location in decimal form, so the two go-to buttons aim at
    // different places.
    Fixture f(LocationFix{40, -74, 0});
    f.store.prefs()->setString(PrefKeys::defaultGridLocation, "51.5,-0.1");
    f.open();
    f.press("go_to_qth");
    // Both go-to buttons put the camera at zoom 10.
    QCOMPARE(f.page->mapController()->camera()->zoom(), 10.0);
    QVERIFY(std::abs(f.page->mapController()->camera()->center().latitude - 51.5) < 1e-6);
    QVERIFY(QTest::qWaitFor([&] { return f.page->currentZoom() == 10.0; }, 1000));
    f.view({0, 0}, 4);
    f.press("go_to_current");
    QCOMPARE(f.page->mapController()->camera()->zoom(), 10.0);
    QVERIFY(std::abs(f.page->mapController()->camera()->center().longitude + 74) < 1e-6);

    // A turn by the user, ended.
    f.page->mapController()->moveAndRotate({40, -74}, 10, 30);
    f.page->refresh();
    f.press("point_north");
    // Pointing north sets the rotation to 0 and leaves the zoom at 10.
    QCOMPARE(f.page->mapController()->camera()->rotation(), 0.0);
    QCOMPARE(f.page->mapController()->camera()->zoom(), 10.0);
}

// Three fixtures in their own scopes, so each destructor resets the shared state before the next
// one starts.
void tst_GridLocatorPageOverlays::panelRowsFromThePage() {
    {
        Fixture f;
        f.open();
        QCOMPARE(f.rows().value(0), QString("Details Panel"));
        QVERIFY(f.rows().value(1).endsWith("Zoom: 6.0"));
        // The expected row for a device at (0, 0).
        QVERIFY(f.rows().contains("You are here: JJ00aa00"));
        // Tracking ISS at (0, 10), 408 km up, seen from (0, 0).
        QVERIFY(QTest::qWaitFor(
            [&] {
                f.page->_toggleISS();
                return f.page->isISSEnabled();
            },
            100));
        QVERIFY(QTest::qWaitFor([&] { return !f.page->satellitePositions().isEmpty(); }, 5000));
        // Seen from (0, 0), a satellite 408 km above (0, 10) is 1216.0 km away in a straight line,
        // against about 1112 km along the ground, and 14.5 degrees up due east.
        QVERIFY(f.rows().contains(
            QString::fromUtf8("ISS, Distance: 1216.0km, Elevation: 14.5°, Bearing: 90°")));
        // The flag: the title follows the language.
        isEnglish = false;
        f.page->rebuild();
        QCOMPARE(f.rows().value(0), QString::fromUtf8("مساحة المعلومات"));
        isEnglish = true;
    }
    {
        Fixture f(LocationFix{0, 179, 0});
        f.open();
        f.page->_onMapTap({}, LatLng{0, -179});
        // The device is at longitude 179 and the tap at -179, so the distance is 2 degrees across
        // the 180th meridian, 222.39 km, not 358 degrees the long way.
        QVERIFY(f.rows().contains("Bearing distance: 222.39 km"));
    }
    {
        Fixture f(std::nullopt);
        f.location.enabled = false;
        f.open();
        // Without a device fix the page opens at zoom 3, against zoom 6 with one.
        QCOMPARE(f.rows().value(1), QString("Current: Zoom: 3.0"));
        f.page->_onMapTap({}, LatLng{0, -179});
        // With no device position, neither the bearing-distance row nor the you-are-here row
        // appears.
        QVERIFY(!f.rows().join('|').contains("Bearing distance"));
        QVERIFY(!f.rows().join('|').contains("You are here"));
        f.page->_toggleISS();
        // Without a device the position is asked for first; tracking follows.
        QVERIFY(QTest::qWaitFor([&] { return !f.page->satellitePositions().isEmpty(); }, 5000));
        QVERIFY(f.rows().contains("ISS Tracking: Real-time position"));
    }
}

// The moc output is included below because this .cpp declares a Q_OBJECT class of its own.
SKELVOR_TEST_MAIN(tst_GridLocatorPageOverlays)
#include "tst_grid_locator_page_overlays.moc"
