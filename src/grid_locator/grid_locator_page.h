#pragma once

#include "app/shell/placeholder_page.h"
#include "grid_locator/controllers/models/ground_track.h"
#include "grid_locator/controllers/models/satellite_position.h"
#include "grid_locator/elevation_filter.h"

#include "platform/map/geo_types.h"
#include "platform/map/map_layers.h"
#include "platform/map/map_view.h"
#include "platform/route_observer.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class BusyIndicator;
class DetailsPanel;
class GridHuntersManager;
class MapControlButtons;
class QLabel;
class QStackedLayout;

// The "Map" tab: the live map with the home, device and pin positions, satellite tracking with
// footprints, look angles, the direction arrow, the ground track and the footprint-approach
// banner, and the pausing of tracking while the tab is hidden or covered. The page lives from
// start-up to exit; its state is held here.
//
// Over the map lie the Maidenhead grid (GridLinesGenerator), the grid hunters' dots and circles
// (GridHuntersManager), the control buttons and the details panel; their wiring is in
// grid_locator_page_overlays.cpp.
class GridLocatorPage : public QWidget, public TabVisibilityListener, public RouteAware {
    Q_OBJECT
public:
    explicit GridLocatorPage(bool isVisible = true, QWidget* parent = nullptr);
    ~GridLocatorPage() override;

    // The process-wide observer of routes pushed over the main page, made at first use; the
    // root adds it to its navigator.
    static RouteObserver* routeObserver();

    // Whether the Map tab is the selected one (never QWidget::isVisible). Only a change pauses
    // or resumes tracking.
    void setIsVisible(bool visible) override;
    bool isVisibleTab() const { return m_isVisible; }

    // A page or dialog pushed over the page's route, and the route above popped.
    void didPushNext() override;
    void didPopNext() override;

    static constexpr int kPollIntervalMs = 500;
    static constexpr int kGroundTrackIntervalMs = 300000;
    static constexpr int kLocationIntervalMs = 1000;
    static constexpr int kLocationTimeoutMs = 5000;
    static constexpr int kPassAlertBlinkMs = 500;
    static constexpr int kSnackBarMs = 3000;
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 15.0;
    static constexpr const char* kLightTiles = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
    static constexpr const char* kDarkTiles =
        "https://{s}.basemaps.cartocdn.com/dark_all/{z}/{x}/{y}.png";
    static constexpr const char* kUserAgent = "SkelvorMapView (com.trennavik.vostrel)";
    static const QList<QColor>& _satelliteColors();

    // The tile layer and the credit line of the scheme in force, with the preferences' local
    // overrides applied when they are allowed.
    static TileLayerOptions tileOptions();
    static QString attributionText();
    static QColor _getSatelliteColor(const QString& name);
    static QString _getShortSatelliteName(const QString& name);
    static QList<QList<LatLng>> _splitTrackAtDateLine(const QList<LatLng>& points);
    static double initialZoomForSpan(double spanKm);

    // Operations of the page (the control buttons call them).
    void _toggleISS();
    // Flips the ground-track switch; switched on, the track follows 300 ms later.
    void toggleGroundTrack();
    void _updateGroundTrack();
    // One position update (the 500 ms poll runs it; the benchmark too).
    void _updateSatellitePositions();
    void _updateAllSatelliteFeatures();
    void _forceUpdateBoundsFromController();
    // After a zoom move: bounds, grid and satellite features; the light one leaves the features.
    void refresh();
    void lightRefresh();
    void _onMapTap(const QPointF& screenPoint, const LatLng& point);
    void _onMapEvent(const MapEvent& event);

    // The grid overlay and the locator jump.
    void _toggleGrid();
    void _generateGridLines();
    void _showGridInputDialog();
    void _handleGridInput(const QString& text);
    // The control buttons' own view moves.
    void _pointToNorth();
    void _centerToNorth();
    void zoomIn();
    void zoomOut();
    void goToQth();
    void goToCurrent();
    // The application's state changes; a return to active reloads the worked grids.
    void onApplicationStateChanged(Qt::ApplicationState state);
    static double gridJumpZoom(double spanKm);
    static constexpr int kGridJumpSettleMs = 200;

    // The page's state, read by its panel and by tests.
    bool isLoading() const { return _isLoading; }
    bool isMapReady() const { return _isMapReady; }
    bool isISSEnabled() const { return _isISSEnabled; }
    bool showGroundTrack() const { return _showGroundTrack; }
    bool isUpdating() const { return _isUpdating; }
    int failureCount() const { return _failureCount; }
    std::optional<LatLng> qthLocation() const { return _qthLocation; }
    std::optional<QString> qthText() const { return _qthText; }
    std::optional<LatLng> currentLocation() const { return _currentLocation; }
    double currentAltitude() const { return _currentAltitude; }
    std::optional<LatLng> clickedLocation() const { return _clickedLocation; }
    double clickedDistance() const { return _clickedDistance; }
    const QList<MapPolyline>& distanceLines() const { return _distanceLines; }
    QString currentGrid() const { return _currentGrid; }
    double currentZoom() const { return _currentZoom; }
    LatLng currentCenter() const { return _currentCenter; }
    double initialZoom() const { return _initialZoom; }
    LatLng initialCenter() const { return _initialCenter; }
    std::optional<LatLngBounds> visibleBounds() const { return _visibleBounds; }
    QStringList enabledSatellites() const { return _enabledSatellites; }
    const QList<SatellitePositionEntry>& satellitePositions() const { return _satellitePositions; }
    std::optional<QString> selectedSatellite() const { return _selectedSatellite; }
    double slantRange() const { return _slantRange; }
    double elevation() const { return _elevation; }
    double azimuth() const { return _azimuth; }
    const QList<MapPolyline>& directionArrow() const { return _directionArrow; }
    const QHash<QString, QList<MapPolygon>>& footprints() const { return _footprints; }
    std::optional<GroundTrack> groundTrack() const { return _groundTrack; }
    std::optional<QDateTime> lastGroundTrackFetch() const { return _lastGroundTrackFetch; }
    bool isPassAlertActive() const { return _isPassAlertActive; }
    bool passAlertBlink() const { return _passAlertBlink; }
    bool pausedByNavigation() const { return _pausedByNavigation; }
    bool pausedByTabSwitch() const { return _pausedByTabSwitch; }
    bool isPollRunning() const { return m_positionTimer.isActive(); }
    bool showGrid() const { return _showGrid; }
    const QList<MapPolyline>& gridLines() const { return _gridLines; }
    const QList<MapMarker>& gridLabels() const { return _gridLabels; }
    std::optional<double> previousZoom() const { return _previousZoom; }
    std::optional<LatLng> previousCenter() const { return _previousCenter; }
    const QList<MapPolygon>& coverageCircles() const { return m_coverageCircles; }
    const QList<MapMarker>& workedGridDots() const { return m_workedGridDots; }
    MapControlButtons* controlButtons() const { return m_controlButtons; }
    DetailsPanel* detailsPanel() const { return m_detailsPanel; }
    const ElevationFilter& elevationFilter() const { return m_elevationFilter; }

    MapView* mapView() const { return m_mapView; }
    MapController* mapController() const { return m_mapController; }
    // The layers as last handed to the view, and the markers by kind.
    const QList<MapMarker>& satelliteMarkers() const { return m_satelliteMarkers; }
    const QList<MapMarker>& positionMarkers() const { return m_positionMarkers; }
    QList<MapPolyline> groundTrackLines() const { return m_groundTrackLines; }

    // Satellite marker sizes at a zoom: circle diameter and label size.
    static int markerDiameter(double zoom);
    static int markerLabelSize(double zoom);

public slots:
    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Start work, run on the event loop after the constructor.
    void startWork();
    void _initializeMap();
    void _loadQthLocation();
    void _loadEnabledSatellites(); // a failure is shown
    void _getCurrentLocation(std::function<void()> done);
    void _startLocationUpdateTimer();
    void onLocationTick();
    void finishLoading();
    void makeMapView();
    void onMapReady();
    void _onSatelliteSettingsChanged();
    void _onLocationSettingsChanged();
    void subscribeToRoute();
    void _setupQsoSaveListener();
    void _onGridHuntersSettingsChanged();
    void _refreshWorkedGridsFromFile();

    void _startSatelliteTracking();
    void _stopSatelliteTracking();
    void onPollTick();
    bool applyEnabledList(const QStringList& names);
    void failedUpdate();
    void _selectDefaultSatellite();
    void _updateFootprint(const SatellitePositionEntry& entry);
    void _performInitialISSZoom();
    void _calculateISSData();
    void _checkUpcomingFootprintPass(const SatellitePosition& position);
    void _startPassAlert();
    void _stopPassAlert();
    void _updateDistanceLine();
    void selectSatellite(const QString& name);
    void pause(bool byNavigation);
    void resume(bool byNavigation);
    void resetTracking();
    const SatellitePosition* positionOf(const QString& name) const;

    // Applies `change` and rebuilds, while the page exists; a failure inside is swallowed.
    void _safeSetState(const std::function<void()>& change);
    void _showSnackBar(const QString& text);
    void buildOverlays();
    void rebuildOverlays();
    void placeOverlays();
    void onControlButton(const QString& identifier);
    bool eventFilter(QObject* watched, QEvent* event) override;

    void rebuildLayers();
    void rebuildPositionMarkers();
    void rebuildSatelliteMarkers();
    void rebuildGroundTrackLines();
    MarkerPainter satellitePainter(const SatellitePosition& position, bool selected, int zoomStep);

    bool m_isVisible = true;
    bool m_started = false;
    bool m_routeSubscribed = false;

    MapController* m_mapController = nullptr;
    MapView* m_mapView = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    QLabel* m_loadingLabel = nullptr;
    BusyIndicator* m_busy = nullptr;

    void moveThenRefresh(const LatLng& centre, double zoom, bool light);
    std::optional<LatLng> _qthLocation;
    std::optional<QString> _qthText;
    std::optional<LatLng> _currentLocation;
    double _currentAltitude = 0.0;
    std::optional<LatLng> _clickedLocation;
    double _clickedDistance = 0.0;
    QList<MapPolyline> _distanceLines;
    QString _currentGrid;
    double _currentZoom = 3.0;
    LatLng _currentCenter{0, 0};
    double _initialZoom = 3.0;
    LatLng _initialCenter{0, 0};
    std::optional<LatLngBounds> _visibleBounds;
    std::optional<double> _previousZoom;
    std::optional<LatLng> _previousCenter;
    QList<MapPolyline> _gridLines;
    QList<MapMarker> _gridLabels;
    bool _isLoading = true;
    bool _isMapReady = false;
    bool _showGrid = false;

    bool _isISSEnabled = false;
    QStringList _enabledSatellites;
    QList<SatellitePositionEntry> _satellitePositions;
    QTimer m_positionTimer;
    bool _isUpdating = false;
    int _failureCount = 0;
    bool _noSatellitesWarningShown = false;
    std::optional<QString> _selectedSatellite;
    double _slantRange = 0.0;
    double _elevation = 0.0;
    double _azimuth = 0.0;
    QHash<QString, QList<MapPolygon>> _footprints;
    QList<MapPolyline> _directionArrow;
    ElevationFilter m_elevationFilter; // _elevationHistory and _lastStableElevation
    bool _isPassAlertActive = false;
    QTimer m_passAlertTimer;
    bool _passAlertBlink = false;
    QTimer m_locationTimer;
    bool _pendingInitialZoom = false;
    bool _initialZoomDone = false;
    std::optional<GroundTrack> _groundTrack;
    bool _showGroundTrack = false;
    QTimer m_groundTrackTimer;
    std::optional<QDateTime> _lastGroundTrackFetch;
    bool _wasTrackingBeforePause = false;
    bool _wasGroundTrackBeforePause = false;
    bool _pausedByNavigation = false;
    bool _pausedByTabSwitch = false;
    // Counts updates, so that the answer of one abandoned by a reset stores nothing.
    quint64 m_updateGeneration = 0;

    // What the view was last given, kept so that unchanged runs keep their drawn images.
    struct FootprintKey {
        LatLng point;
        double altitude = 0;
        double borderWidth = 0;
    };
    QHash<QString, FootprintKey> m_footprintKeys;
    QHash<QString, MapPolygon> m_footprintPolygons;
    QList<MapPolygon> m_footprintList;
    struct MarkerKey {
        LatLng point;
        double altitude = 0;
        double velocity = 0;
        bool selected = false;
        int zoomStep = 0;
        MapMarker marker;
    };
    QHash<QString, MarkerKey> m_markerCache;
    // Satellite painters by what they draw (name, colour, size, selection and texts), so a
    // satellite that moves keeps its painter, and the view the image of its marker.
    QHash<QString, MarkerPainter> m_satellitePainters;
    QList<MapMarker> m_satelliteMarkers;
    QList<MapMarker> m_positionMarkers;
    QList<MapMarker> m_markerRun; // satellite markers, then home, pin and device
    QList<MapPolyline> m_groundTrackLines;
    const GroundTrackPoint* m_groundTrackDrawn = nullptr; // the track the lines were made from
    QColor m_groundTrackColour;
    GridHuntersManager* _gridHuntersManager = nullptr;
    QList<MapPolygon> m_coverageCircles;
    QList<MapMarker> m_workedGridDots;
    QHash<QString, MarkerPainter> m_labelPainters; // by band and text
    Qt::ApplicationState m_applicationState = Qt::ApplicationActive;
    MapControlButtons* m_controlButtons = nullptr;
    DetailsPanel* m_detailsPanel = nullptr;
    TileLayerOptions m_tileOptions;
    bool m_darkPainters = false;
    MarkerPainter m_homePainter;
    MarkerPainter m_devicePainter;
    MarkerPainter m_pinPainter;
    QList<MapPolyline> m_shortArrow;
    QList<MapPolyline> m_shortDistance;
};
