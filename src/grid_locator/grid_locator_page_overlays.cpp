// GridLocatorPage, continued: the grid overlay and the locator jump, the grid hunters' wiring,
// the control buttons' actions and the details panel.
#include "grid_locator/grid_locator_page.h"

#include "app/theme/global_flags.h"
#include "grid_locator/controllers/services/grid_hunters_manager.h"
#include "grid_locator/controllers/utils/coordinate_utils.h"
#include "grid_locator/details_panel.h"
#include "grid_locator/grid_input_dialog.h"
#include "grid_locator/grid_lines_generator.h"
#include "grid_locator/grid_locator_geometry.h"
#include "grid_locator/grid_locator_logging.h"
#include "grid_locator/map_control_buttons.h"
#include "qso/qso_storage_manager.h"

#include "platform/navigator.h"

#include <QEvent>
#include <QPainter>

#include <exception>

namespace {

// Shown in the snack bar when the typed text parses as neither a grid location nor coordinates.
const QString kInvalidInput = QStringLiteral("Invalid grid location or coordinates");

// A grid label: a faint white box with a hairline border, the text bold in the band's colour.
MarkerPainter gridLabelPainter(const QString& text, const GridLinesGenerator::Band& band) {
    // The colour and size are copied into the lambda, so the painter does not depend on the band
    // after this returns. The border is the band colour at 10% alpha with a zero-width (cosmetic)
    // pen.
    const QColor colour = QColor::fromRgba(band.labelColour);
    const int size = band.labelFontSize;
    return MarkerPainter([text, colour, size](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        QColor border = colour;
        border.setAlphaF(0.1);
        p.setPen(QPen(border, 0));
        p.setBrush(QColor(255, 255, 255, 51));
        // The half-pixel inset keeps the hairline border inside the box given to the painter.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        QFont f = p.font();
        f.setPixelSize(size);
        f.setBold(true);
        p.setFont(f);
        // The shadow is drawn first, 0.6 px down and right, so the coloured text lands over it.
        p.setPen(QColor(255, 255, 255, 140)); // the small white shadow
        p.drawText(box.translated(0.6, 0.6), Qt::AlignCenter, text);
        p.setPen(colour);
        p.drawText(box, Qt::AlignCenter, text);
    });
}

// The cache is not trimmed piecemeal: once it holds more than this, it is emptied before the next
// generation fills it again.
constexpr int kLabelPainterLimit = 4000; // painters kept between generations, at most

} // namespace

// ---- Grid overlay ---------------------------------------------------------------------------

void GridLocatorPage::_toggleGrid() {
    // Turning the grid off empties both lists. Turning it on first refreshes the visible bounds,
    // then generates at once or, while no bounds are known yet, on the next event-loop turn.
    _safeSetState([this] {
        _showGrid = !_showGrid;
        if (!_showGrid) {
            _gridLines.clear();
            _gridLabels.clear();
            return;
        }
        _forceUpdateBoundsFromController();
        if (_visibleBounds) {
            _generateGridLines();
            return;
        }
        // The view has not been laid out yet: its bounds are known after the next frame.
        QPointer<GridLocatorPage> self(this);
        QTimer::singleShot(0, this, [self] {
            // The guard covers a page destroyed meanwhile. The second test covers the grid being
            // switched off again before the timer fires.
            if (!self || !self->_showGrid)
                return;
            self->_forceUpdateBoundsFromController();
            self->_generateGridLines();
        });
    });
}

void GridLocatorPage::_generateGridLines() {
    // Built in locals, so the member lists are replaced only once a generation has finished or has
    // failed to empty.
    QList<MapPolyline> lines;
    QList<MapMarker> labels;
    try {
        // If any of these is false, the lists stay empty, and the comparison below clears a grid
        // that was drawn before.
        if (_isMapReady && _visibleBounds && _showGrid && _gridHuntersManager->placeGridLines) {
            const GridLinesGenerator::Result grid =
                GridLinesGenerator::generate(*_visibleBounds, _currentZoom);
            // A negative band means the generator has nothing to draw for this zoom, which also
            // leaves the grid empty.
            if (grid.band >= 0) {
                const GridLinesGenerator::Band& band = GridLinesGenerator::bands().at(grid.band);
                if (m_labelPainters.size() > kLabelPainterLimit)
                    m_labelPainters.clear();
                labels.reserve(grid.labels.size());
                for (const GridLinesGenerator::Label& label : grid.labels) {
                    // The band index is part of the key because each band has its own colour and
                    // font size; for example, band 2 and text T give the key "2/T".
                    const QString key = QString::number(grid.band) + QLatin1Char('/') + label.text;
                    // For a new key, operator[] inserts an empty painter, which is filled just
                    // below; later generations reuse the same painter for the same key.
                    MarkerPainter& painter = m_labelPainters[key];
                    if (!painter)
                        painter = gridLabelPainter(label.text, band);
                    // Every label gets a fixed 80 by 20 box, and the last field is left empty.
                    labels.append(MapMarker{label.point, QSizeF(80, 20), painter, {}});
                }
                lines = grid.lines;
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcGridLocator) << "grid not generated:" << e.what();
        // On any exception the grid is dropped, not left half built.
        lines.clear();
        labels.clear();
    }
    // An unchanged grid keeps its lists, so the view keeps its drawing.
    if (lines == _gridLines && labels == _gridLabels)
        return;
    // rebuild runs only when something changed.
    _gridLines = lines;
    _gridLabels = labels;
    rebuild();
}

double GridLocatorPage::gridJumpZoom(double v) {
    // The thresholds descend, and the first one the value exceeds wins. For example, 1000 is not
    // above 1000 but is above 800, giving 6.0, and 20000 gives 1.5. Anything at or below 25 falls
    // through to 11.0.
    static const std::pair<double, double> steps[] = {
        {15000, 1.5}, {12000, 2.0}, {8000, 2.5}, {6000, 3.0}, {4000, 3.5}, {3000, 4.0},
        {2000, 4.5},  {1500, 5.0},  {1000, 5.5}, {800, 6.0},  {600, 6.5},  {400, 7.0},
        {200, 7.5},   {100, 8.0},   {50, 9.0},   {25, 10.0}};
    for (const auto& [above, zoom] : steps)
        if (v > above)
            return zoom;
    return 11.0;
}

void GridLocatorPage::_showGridInputDialog() {
    // The dialog is parented to the top-level window, not the page, and its submitted text is
    // handed to _handleGridInput while the page still exists.
    auto* dialog = new GridInputDialog(window());
    QPointer<GridLocatorPage> self(this);
    connect(dialog, &GridInputDialog::submitted, this, [self](const QString& text) {
        if (self)
            self->_handleGridInput(text);
    });
    // Through the navigator, so that the dialog counts as a route over the page.
    if (Navigator* navigator = Navigator::instance()) {
        navigator->openDialog(dialog);
    } else {
        // Without a navigator, the dialog frees itself when closed. open() shows it window-modal
        // without blocking.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
}

void GridLocatorPage::_handleGridInput(const QString& text) {
    if (text.isEmpty())
        return;
    // Empty text is ignored silently, while unparseable text gets the snack bar.
    const std::optional<LatLng> point = CoordinateUtils::parseGridOrCoordinates(text);
    if (!point) {
        _showSnackBar(kInvalidInput);
        return;
    }
    // The view before the jump is saved so that the center_north button can return to it.
    _previousZoom = _currentZoom;
    _previousCenter = _currentCenter;
    // The pin and its distance line are set even when the map is not ready to move.
    _safeSetState([&] {
        _clickedLocation = point;
        _updateDistanceLine();
    });
    if (!_isMapReady || !m_mapController)
        return;
    LatLng target = *point;
    // With no device position, the jump goes to the point itself at zoom 8 or closer. With one, it
    // frames both ends: the centre lies between them and the zoom comes from 1.4 times their
    // distance, so a distance of 1000 gives 1400 and zoom 5.5.
    double zoom = std::max(_currentZoom, 8.0);
    if (_currentLocation) {
        target = GridLocatorGeometry::centreBetween(*_currentLocation, *point);
        zoom = gridJumpZoom(
            1.4 * CoordinateUtils::calculateDistanceWithDateLine(*_currentLocation, *point));
    }
    m_mapController->move(target, zoom);
    QPointer<GridLocatorPage> self(this);
    // After the camera has had time to settle, the page records the target centre and zoom, reads
    // fresh bounds, and redraws the grid if it is shown.
    QTimer::singleShot(kGridJumpSettleMs, this, [self, target, zoom] {
        if (!self)
            return;
        self->_safeSetState([&] {
            self->_forceUpdateBoundsFromController();
            self->_currentCenter = target;
            self->_currentZoom = zoom;
            if (self->_showGrid)
                self->_generateGridLines();
        });
    });
}

// ---- Control buttons --------------------------------------------------------------------------

void GridLocatorPage::moveThenRefresh(const LatLng& centre, double zoom, bool light) {
    // Callers check that the map is ready and the controller exists before calling this.
    m_mapController->move(centre, zoom);
    // The view sends no camera-end event for a move made from code: refresh on the next turn.
    QPointer<GridLocatorPage> self(this);
    QTimer::singleShot(0, this, [self, light] {
        if (!self)
            return;
        if (light)
            self->lightRefresh();
        else
            self->refresh();
    });
}

void GridLocatorPage::zoomIn() {
    // Steps of one zoom level. A step that would pass kMaxZoom is refused outright, not clamped.
    const double zoom = _currentZoom + 1;
    if (zoom > kMaxZoom || !_isMapReady || !m_mapController)
        return;
    moveThenRefresh(_currentCenter, zoom, false);
}

void GridLocatorPage::zoomOut() {
    // The same rule applies at the far end: a step below kMinZoom does nothing.
    const double zoom = _currentZoom - 1;
    if (zoom < kMinZoom || !_isMapReady || !m_mapController)
        return;
    moveThenRefresh(_currentCenter, zoom, false);
}

void GridLocatorPage::goToQth() {
    if (!_qthLocation || !_isMapReady || !m_mapController)
        return;
    // Both location buttons go to a fixed zoom of 10 and then use the lighter refresh.
    moveThenRefresh(*_qthLocation, 10, true);
}

void GridLocatorPage::goToCurrent() {
    if (!_currentLocation || !_isMapReady || !m_mapController)
        return;
    moveThenRefresh(*_currentLocation, 10, true);
}

void GridLocatorPage::_pointToNorth() {
    if (!_isMapReady || !m_mapController)
        return;
    try {
        // Only the bearing changes, to 0; the centre and zoom stay as they are. A failure is
        // logged at debug level and otherwise ignored.
        m_mapController->moveAndRotate(_currentCenter, _currentZoom, 0);
        // The turned view shows other cells: the grid follows, as after the other moves.
        QPointer<GridLocatorPage> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->lightRefresh();
        });
    } catch (const std::exception& e) {
        qCDebug(lcGridLocator) << "north up failed:" << e.what();
    }
}

void GridLocatorPage::_centerToNorth() {
    // This runs only while a pin is set. Without a saved view it just removes the pin. With one,
    // it moves back to that view, then clears both the pin and the saved view, so a later press
    // has nothing to return to.
    if (!_clickedLocation || !_isMapReady || !m_mapController)
        return;
    try {
        if (!_previousZoom || !_previousCenter) {
            _safeSetState([this] {
                _clickedLocation.reset();
                _updateDistanceLine();
            });
            return;
        }
        const LatLng centre = *_previousCenter;
        const double zoom = *_previousZoom;
        m_mapController->move(centre, zoom);
        _safeSetState([&] {
            _clickedLocation.reset();
            _currentCenter = centre;
            _currentZoom = zoom;
            _previousZoom.reset();
            _previousCenter.reset();
            _updateDistanceLine();
        });
        QPointer<GridLocatorPage> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->lightRefresh();
        });
    } catch (const std::exception& e) {
        qCDebug(lcGridLocator) << "return to the previous view failed:" << e.what();
    }
}

void GridLocatorPage::onControlButton(const QString& id) {
    if (id == QLatin1String("toggle_iss")) {
        // The tracking switch is ignored while an update is running; the button is also disabled
        // then.
        if (!_isUpdating)
            _toggleISS();
    } else if (id == QLatin1String("toggle_ground_track")) {
        toggleGroundTrack();
    } else if (id == QLatin1String("toggle_grid")) {
        _toggleGrid();
    } else if (id == QLatin1String("enter_grid")) {
        _showGridInputDialog();
    } else if (id == QLatin1String("zoom_in")) {
        zoomIn();
    } else if (id == QLatin1String("zoom_out")) {
        zoomOut();
    } else if (id == QLatin1String("point_north")) {
        _pointToNorth();
    } else if (id == QLatin1String("center_north")) {
        _centerToNorth();
    } else if (id == QLatin1String("go_to_qth")) {
        goToQth();
    } else if (id == QLatin1String("go_to_current")) {
        goToCurrent();
    }
    // A switch whose action did not take (tracking waits for a position) shows the state again.
    rebuildOverlays();
}

// ---- Grid hunters ---------------------------------------------------------------------------

void GridLocatorPage::_setupQsoSaveListener() {
    // The hook outlives the page: it holds the page only through a guard.
    QPointer<GridLocatorPage> self(this);
    // Assigning the hook replaces any earlier one, so only the latest page is called. Worked grids
    // are reloaded even if the page has gone, but only while hunting and worked-grid placement are
    // both enabled.
    QsoStorageManager::_instance()->onQsoSaved = [self](const QsoRecord&) {
        GridHuntersManager* manager = GridHuntersManager::_instance();
        if (!manager->isEnabled || !manager->placeWorkedGrids)
            return;
        manager->loadWorkedGrids();
        if (self)
            self->rebuild();
    };
}

void GridLocatorPage::_onGridHuntersSettingsChanged() {
    // Regenerating matters because _generateGridLines checks placeGridLines, which a settings
    // change may have switched.
    _gridHuntersManager->refresh();
    rebuild();
    if (_showGrid)
        _generateGridLines();
}

void GridLocatorPage::_refreshWorkedGridsFromFile() {
    _gridHuntersManager->loadWorkedGrids();
    rebuild();
}

void GridLocatorPage::onApplicationStateChanged(Qt::ApplicationState state) {
    const Qt::ApplicationState before = m_applicationState;
    m_applicationState = state;
    // The reload runs only on a change into the active state, not on repeated active notices.
    if (state == Qt::ApplicationActive && before != Qt::ApplicationActive)
        _refreshWorkedGridsFromFile();
}

// ---- Overlays -------------------------------------------------------------------------------

void GridLocatorPage::buildOverlays() {
    // The overlays are built once, and only after the map view exists. The event filter keeps them
    // placed when the view is resized.
    if (m_controlButtons || !m_mapView)
        return;
    m_detailsPanel = new DetailsPanel(m_mapView);
    m_controlButtons = new MapControlButtons(m_mapView);
    connect(m_controlButtons, &MapControlButtons::actionRequested, this,
            &GridLocatorPage::onControlButton);
    m_mapView->installEventFilter(this);
    m_detailsPanel->show();
    m_controlButtons->show();
}

bool GridLocatorPage::eventFilter(QObject* watched, QEvent* event) {
    // Resizes are only observed; the event always goes on to the base filter.
    if (watched == m_mapView && event->type() == QEvent::Resize)
        placeOverlays();
    return QWidget::eventFilter(watched, event);
}

void GridLocatorPage::placeOverlays() {
    if (!m_mapView || !m_detailsPanel || !m_controlButtons)
        return;
    const int w = m_mapView->width();
    const int h = m_mapView->height();
    // The panel spans the view with 5 px margins. The buttons get the height left between the
    // panel plus an 8 px gap and the 28 px footer; for example, h 600 and a panel 100 high give
    // 600 - 28 - 113 = 459.
    const int panelWidth = std::max(0, w - 10);
    // Laid out once: the banner wraps, and working out its height means laying out its text.
    const int forWidth = m_detailsPanel->heightForWidth(panelWidth);
    // A non-positive height-for-width falls back to the size hint.
    const int panelHeight = forWidth > 0 ? forWidth : m_detailsPanel->sizeHint().height();
    m_detailsPanel->setGeometry(5, 5, panelWidth, panelHeight);
    m_controlButtons->setMaximumColumnHeight(h - 28 - (5 + panelHeight + 8));
    const QSize buttons = m_controlButtons->sizeHint();
    // Above the credit line at the foot of the map.
    m_controlButtons->setGeometry(w - buttons.width() - 12, h - buttons.height() - 28,
                                  buttons.width(), buttons.height());
}

void GridLocatorPage::rebuildOverlays() {
    // Before buildOverlays has run there is nothing to update.
    if (!m_controlButtons || !m_detailsPanel)
        return;
    MapControlButtons::State b;
    b.tracking = _isISSEnabled;
    b.updating = _isUpdating;
    b.satelliteSelected = _selectedSatellite.has_value();
    b.groundTrack = _showGroundTrack;
    b.grid = _showGrid;
    b.pin = _clickedLocation.has_value();
    b.previousView = _previousZoom.has_value() && _previousCenter.has_value();
    b.home = _qthLocation.has_value();
    b.device = _currentLocation.has_value();
    b.dark = isDarkMode;
    m_controlButtons->setState(b);

    DetailsPanel::State d;
    d.english = isEnglish;
    d.dark = isDarkMode;
    d.currentGrid = _currentGrid;
    d.zoom = _currentZoom;
    d.device = _currentLocation;
    d.home = _qthLocation;
    const GridHuntersManager* hunters = _gridHuntersManager;
    // The worked-grid count appears only with the grid shown and worked-grid placement enabled.
    if (_showGrid && hunters->isEnabled && hunters->placeWorkedGrids)
        d.workedGrids = int(hunters->workedGrids().size());
    d.pin = _clickedLocation;
    d.pinDistance = _clickedDistance;
    // The satellite is shown only while tracking, with a selection whose position positionOf can
    // supply.
    if (_isISSEnabled && _selectedSatellite && positionOf(*_selectedSatellite))
        d.satellite = _selectedSatellite;
    d.slantRange = _slantRange;
    d.elevation = _elevation;
    d.azimuth = _azimuth;
    d.banner = _isPassAlertActive;
    d.bannerSatellite = _selectedSatellite.value_or(QString());
    d.blink = _passAlertBlink;
    m_detailsPanel->setState(d);
    // Re-placed because the new state can change the panel's height and which buttons show.
    placeOverlays();
}
