/*
 * Runs the live map page: a tile map with the QTH, the device position, a tapped pin with its
 * distance line and, while tracking is on, satellite markers, footprints, a ground track, look
 * angles, a direction arrow and a blinking approach banner. The constructor builds only a loading
 * view and four timers, and it defers startWork to the event loop. startWork connects the settings
 * notifiers and then loads the QTH, the enabled satellites and the device position; after that,
 * finishLoading creates the map view. While tracking, each poll tick rereads the enabled list,
 * checks the usage counter and fetches positions; a generation counter makes replies that arrive
 * after a reset store nothing. State changes go through _safeSetState, which always ends in
 * rebuild. rebuild restyles the page and reassembles the layer stack, and a list whose content is
 * unchanged is kept as it was, so the view can keep its drawing.
 */
#include "grid_locator/grid_locator_page.h"

#include "app/n2yo/api_hit_counter.h"
#include "app/n2yo/n2yo_service.h"
#include "app/settings/api_key_store.h"
#include "app/settings/grid_hunters_notifier.h"
#include "app/settings/location_settings_notifier.h"
#include "app/settings/preference_keys.h"
#include "app/settings/satellite_settings_notifier.h"
#include "app/settings/settings_manager.h"
#include "app/theme/global_flags.h"
#include "app/theme/theme_colors.h"
#include "grid_locator/controllers/services/grid_hunters_manager.h"
#include "grid_locator/controllers/services/satellite_position_fetcher.h"
#include "grid_locator/controllers/utils/coordinate_utils.h"
#include "grid_locator/controllers/utils/iss_trajectory_predictor.h"
#include "grid_locator/grid_locator_geometry.h"
#include "grid_locator/grid_locator_logging.h"

#include "platform/busy_indicator.h"
#include "platform/clock.h"
#include "platform/location_provider.h"
#include "platform/navigator.h"
#include "platform/number_format.h"
#include "platform/preferences.h"
#include "platform/rebuild_notifier.h"
#include "platform/snack_bar.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSet>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

// Shown by _getCurrentLocation when there is no location provider or its service is off; the
// device position then stays unset.
const QString kDisabledText = QString::fromUtf8(
    "📍 Location services disabled. Enable in System Settings to enhance satellite tracking "
    "accuracy.");
// Shown when permission is still denied after the single request that _getCurrentLocation makes.
const QString kDeniedText = QString::fromUtf8(
    "📍 Location enhances satellite tracking. The app works without it, but accuracy improves "
    "with location enabled.");
// Shown for a permanent refusal, and also when the request itself returns a permanent refusal; no
// further request is made.
const QString kDeniedForeverText = QString::fromUtf8(
    "📍 To enable location: System Settings → Privacy & Security → Location Services → Skelvor");
// Shown once, after five empty fetches while no position has ever been stored; tracking is then
// switched off.
const QString kNoSatellitesText =
    QStringLiteral("No satellites. Check Settings or Validate N2YO API key.");
// Shown by failedUpdate at its fifth failure, just before tracking is switched off.
const QString kTrackingFailedText =
    QStringLiteral("Satellite tracking failed. Check ISS enablement or N2YO API key.");

// The exception text is read as UTF-8 for the snack-bar messages.
QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// The colour is taken by value, so the caller's colour keeps its alpha; the opacity runs from 0 to
// 1.
QColor withOpacity(QColor c, double opacity) {
    c.setAlphaF(opacity);
    return c;
}

// The points of a line with every longitude moved by whole turns next to `near`'s, so that the
// view (which draws longitudes past +-180 on the next copy of the world) draws it the short way.
QList<MapPolyline> shortWay(const QList<MapPolyline>& lines, double near) {
    // Works on a copy, so the stored lines keep their raw longitudes. Example: with near = 170, a
    // point at -175 gets a shortest difference of 15 and becomes 185.
    QList<MapPolyline> out = lines;
    for (MapPolyline& line : out)
        for (LatLng& p : line.points)
            p.longitude = near + GridLocatorGeometry::_calculateShortestLongitudeDifference(
                                     near, p.longitude);
    return out;
}

// A small satellite: body, two panels and their arm, centred in `box`.
void drawSatelliteIcon(QPainter& p, const QRectF& box, const QColor& colour) {
    const QPointF c = box.center();
    const double s = box.width();
    p.save();
    p.translate(c);
    // The drawing is rotated by -45 degrees about the box centre, so the panels lie on a diagonal.
    p.rotate(-45);
    // The stroke is 6% of the box width, but never under 1 pixel, so small icons still show the
    // arm.
    p.setPen(QPen(colour, std::max(1.0, s * 0.06)));
    p.setBrush(colour);
    // The arm spans -0.32 to 0.32 of the width, which reaches into both panels (0.28 to 0.5 on
    // either side) and so joins them through the body.
    p.drawLine(QPointF(-s * 0.32, 0), QPointF(s * 0.32, 0));
    p.drawRect(QRectF(-s * 0.13, -s * 0.13, s * 0.26, s * 0.26));
    p.drawRect(QRectF(-s * 0.5, -s * 0.2, s * 0.22, s * 0.4));
    p.drawRect(QRectF(s * 0.28, -s * 0.2, s * 0.22, s * 0.4));
    p.restore();
}

MarkerPainter circleMarker(const QColor& fill, const QString& label) {
    // The fill and the label are captured by value; the painter is reusable, so every marker that
    // uses it shares one drawing.
    return MarkerPainter::reusable([fill, label](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        // The circle is inset by 1 so that the 2-pixel white rim stays inside the box.
        const QRectF circle = box.adjusted(1, 1, -1, -1);
        p.setPen(QPen(QColor(255, 255, 255, 128), 2));
        p.setBrush(withOpacity(fill, 0.7));
        p.drawEllipse(circle);
        QFont f = p.font();
        f.setPixelSize(6);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, label);
    });
}

MarkerPainter pinMarker() {
    return MarkerPainter::reusable([](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(withOpacity(QColor(0xFFFF9800), 0.7));
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
        // A location pin of 12 units: a round head over a point.
        const QPointF c = box.center();
        QPainterPath pin;
        // The pin starts at its tip, 6 units below the centre. The arc runs clockwise from 210 to
        // -30 degrees round a head of radius 4 centred 2 units above the centre, and closing the
        // path joins it back to the tip.
        pin.moveTo(c.x(), c.y() + 6);
        pin.arcTo(QRectF(c.x() - 4, c.y() - 6, 8, 8), 210, -240);
        pin.closeSubpath();
        QPainterPath hole;
        // The hole at the head's centre is cut out with subtracted, so the marker's orange shows
        // through it.
        hole.addEllipse(QPointF(c.x(), c.y() - 2), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(pin.subtracted(hole));
    });
}

} // namespace

// ---- Statics ------------------------------------------------------------------------------

RouteObserver* GridLocatorPage::routeObserver() {
    // Created on the first call and never deleted, so the one observer outlives every page that
    // subscribes to it.
    static RouteObserver* observer = new RouteObserver;
    return observer;
}

const QList<QColor>& GridLocatorPage::_satelliteColors() {
    // Fifteen colours; _getSatelliteColor picks one of them by hash.
    static const QList<QColor> colours = {
        QColor(0xFFF44336), QColor(0xFF2196F3), QColor(0xFF4CAF50), QColor(0xFF9C27B0),
        QColor(0xFFFF9800), QColor(0xFF009688), QColor(0xFFE91E63), QColor(0xFF3F51B5),
        QColor(0xFFFFC107), QColor(0xFF00BCD4), QColor(0xFFCDDC39), QColor(0xFFFF5722),
        QColor(0xFF03A9F4), QColor(0xFF795548), QColor(0xFF9E9E9E)};
    return colours;
}

QColor GridLocatorPage::_getSatelliteColor(const QString& name) {
    // FNV-1a: stable across runs, unlike qHash, which is seeded per process.
    quint32 hash = 2166136261u;
    // Hashes the UTF-8 bytes. Each byte is cast to quint8 because char may be signed, which would
    // change the XOR.
    for (const char byte : name.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    // The index is the hash modulo 15, so a name always gets the same colour, and different names
    // may share one.
    return _satelliteColors().at(int(hash % quint32(_satelliteColors().size())));
}

QString GridLocatorPage::_getShortSatelliteName(const QString& name) {
    // A name without both brackets skips the regular expression.
    if (!name.contains('(') || !name.contains(')'))
        return name;
    // Captures the first non-empty bracketed text. Example: "ISS (ZARYA)" gives "ZARYA", and "A
    // ()" has no match, so the name itself comes back.
    static const QRegularExpression inBrackets(QStringLiteral("\\(([^)]+)\\)"));
    const QRegularExpressionMatch m = inBrackets.match(name);
    return m.hasMatch() ? m.captured(1) : name;
}

QList<QList<LatLng>> GridLocatorPage::_splitTrackAtDateLine(const QList<LatLng>& points) {
    QList<QList<LatLng>> pieces;
    QList<LatLng> current;
    for (const LatLng& p : points) {
        // A jump of more than 180 degrees between neighbours starts a new piece. Example: 179 then
        // -179 differ by 358, so the line is cut there instead of being drawn across the world.
        if (!current.isEmpty() && std::abs(p.longitude - current.last().longitude) > 180) {
            pieces.append(current);
            current.clear();
        }
        current.append(p);
    }
    // The last piece is kept even when it holds a single point; rebuildGroundTrackLines drops
    // pieces of fewer than two points.
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

double GridLocatorPage::initialZoomForSpan(double span) {
    static const std::pair<double, double> steps[] = {
        {15000, 1.5}, {12000, 2.0}, {8000, 2.5}, {6000, 3.0}, {4000, 3.5}, {3000, 4.0}, {2000, 4.5},
        {1500, 5.0},  {1000, 5.5},  {800, 6.0},  {600, 6.5},  {400, 7.0},  {200, 7.5}};
    // The steps run from the largest span down, and the first threshold exceeded wins. Example: a
    // span of 5000 is over 4000 but not over 6000, so the zoom is 3.5; a span of 200 or less gets
    // 8.
    for (const auto& [above, zoom] : steps)
        if (span > above)
            return zoom;
    return 8.0;
}

int GridLocatorPage::markerDiameter(double zoom) {
    // Diameters run from 12 to 32, growing by 4 every two zoom levels.
    if (zoom >= 10)
        return 32;
    if (zoom >= 8)
        return 28;
    if (zoom >= 6)
        return 24;
    if (zoom >= 4)
        return 20;
    if (zoom >= 2)
        return 16;
    return 12;
}

int GridLocatorPage::markerLabelSize(double zoom) {
    // Grows one pixel per diameter step: 12 gives 7, 20 gives 9 and 32 gives 12.
    return 7 + (markerDiameter(zoom) - 12) / 4;
}

namespace {
// A local tile template is taken when it is https, or http to a loopback host.
bool allowedTileTemplate(const QString& urlTemplate) {
    QString probe = urlTemplate;
    for (const char* word : {"{s}", "{z}", "{x}", "{y}"})
        probe.replace(QLatin1String(word), QStringLiteral("a"));
    // An empty template is refused before the URL check.
    return !urlTemplate.isEmpty() && N2YOService::isAllowedBaseUrl(probe);
}
} // namespace

TileLayerOptions GridLocatorPage::tileOptions() {
    TileLayerOptions o;
    // The built-in template for the current scheme stays unless an accepted override replaces it.
    o.urlTemplate = QString::fromLatin1(isDarkMode ? kDarkTiles : kLightTiles);
    try {
        // Each scheme has its own override key. It is trimmed before the check; a blank override
        // is ignored silently, and a non-blank one that is refused is logged.
        const std::optional<QString> local = Preferences::instance()->getString(
            isDarkMode ? PrefKeys::devTileUrlDark : PrefKeys::devTileUrlLight);
        if (local && allowedTileTemplate(local->trimmed()))
            o.urlTemplate = local->trimmed();
        else if (local && !local->trimmed().isEmpty())
            qCWarning(lcGridLocator) << "local tile template refused";
    } catch (const PreferencesError& e) {
        // A preference read that fails is only logged, and the built-in template stays.
        qCWarning(lcGridLocator) << "tile template override unreadable:" << e.what();
    }
    // Subdomains are set only when the template has a {s} slot to fill.
    if (o.urlTemplate.contains(QLatin1String("{s}")))
        o.subdomains = {"a", "b", "c", "d"};
    // Native tiles are requested for zoom 0 to 19.
    o.minNativeZoom = 0;
    o.maxNativeZoom = 19;
    o.fadeInMs = 100;
    o.userAgent = kUserAgent;
    return o;
}

QString GridLocatorPage::attributionText() {
    return isDarkMode ? QString::fromUtf8("© OpenStreetMap contributors © CARTO")
                      : QString::fromUtf8("© OpenStreetMap contributors");
}

// ---- Page ---------------------------------------------------------------------------------

GridLocatorPage::GridLocatorPage(bool isVisible, QWidget* parent)
    : QWidget(parent), m_isVisible(isVisible) {
    setObjectName("GridLocatorPage");
    // The grid manager is shared; the destructor clears its state.
    _gridHuntersManager = GridHuntersManager::_instance();
    // The stack first holds only the loading view; makeMapView adds the map view later and
    // switches to it.
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_loadingView = new QWidget(this);
    auto* column = new QVBoxLayout(m_loadingView);
    column->addStretch(1);
    m_busy = new BusyIndicator(36, m_loadingView);
    column->addWidget(m_busy, 0, Qt::AlignHCenter);
    m_loadingLabel = new QLabel(QString::fromUtf8("Loading map…"), m_loadingView);
    m_loadingLabel->setAlignment(Qt::AlignCenter);
    column->addSpacing(16);
    column->addWidget(m_loadingLabel);
    column->addStretch(1);
    m_stack->addWidget(m_loadingView);

    // Each timer's slot checks its own condition and stops the timer once the feature is off, so a
    // stale timer ends itself on its next tick.
    m_positionTimer.setInterval(kPollIntervalMs);
    connect(&m_positionTimer, &QTimer::timeout, this, &GridLocatorPage::onPollTick);
    m_groundTrackTimer.setInterval(kGroundTrackIntervalMs);
    connect(&m_groundTrackTimer, &QTimer::timeout, this, [this] {
        // The ground-track timer stops itself when tracking is off, the track is hidden or nothing
        // is selected; only _startSatelliteTracking starts it again.
        if (!_isISSEnabled || !_showGroundTrack || !_selectedSatellite) {
            m_groundTrackTimer.stop();
            return;
        }
        _updateGroundTrack();
    });
    m_passAlertTimer.setInterval(kPassAlertBlinkMs);
    connect(&m_passAlertTimer, &QTimer::timeout, this, [this] {
        if (!_isPassAlertActive) {
            m_passAlertTimer.stop();
            return;
        }
        // Each tick flips the banner's blink state and redraws just the overlays, not the layers.
        _passAlertBlink = !_passAlertBlink;
        rebuildOverlays();
    });
    m_locationTimer.setInterval(kLocationIntervalMs);
    connect(&m_locationTimer, &QTimer::timeout, this, &GridLocatorPage::onLocationTick);

    // A page-wide rebuild request (for example after a scheme change) restyles this page too.
    connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this,
            &GridLocatorPage::rebuild);
    // The first rebuild has no map view yet, so it only styles the loading view and makes the
    // marker painters.
    rebuild();
    // The page is built before the first frame; its start work waits for the event loop.
    QTimer::singleShot(0, this, &GridLocatorPage::startWork);
}

GridLocatorPage::~GridLocatorPage() {
    // The observer outlives the page, so the page must leave it before it is destroyed.
    routeObserver()->unsubscribe(this);
    m_positionTimer.stop();
    m_groundTrackTimer.stop();
    m_passAlertTimer.stop();
    m_locationTimer.stop();
    // The fetcher, the predictor history and the grid manager are process-wide, and this page's
    // data in them is cleared here.
    SatellitePositionFetcher::dispose();
    ISSTrajectoryPredictor::clear();
    _gridHuntersManager->clear();
}

void GridLocatorPage::startWork() {
    // Runs only once, even if it is queued or called more than once.
    if (m_started)
        return;
    m_started = true;
    // The starting application state is kept for the comparisons in onApplicationStateChanged.
    m_applicationState = qApp->applicationState();
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &GridLocatorPage::onApplicationStateChanged);
    connect(SatelliteSettingsNotifier::_instance(), &SatelliteSettingsNotifier::changed, this,
            &GridLocatorPage::_onSatelliteSettingsChanged);
    connect(GridHuntersNotifier::_instance(), &GridHuntersNotifier::changed, this,
            &GridLocatorPage::_onGridHuntersSettingsChanged);
    connect(LocationSettingsNotifier::_instance(), &LocationSettingsNotifier::changed, this,
            &GridLocatorPage::_onLocationSettingsChanged);
    // The notifiers are connected before loading, so a settings change made while loading is not
    // missed.
    _initializeMap();
    _setupQsoSaveListener();
}

void GridLocatorPage::_initializeMap() {
    // finishLoading clears the flag once the map view exists.
    _isLoading = true;
    QPointer<GridLocatorPage> self(this);
    // Leaves the loading view after the next frame, whatever happened before.
    auto finish = [self] {
        // Deferred to the next turn of the event loop and guarded by QPointer, because the page
        // may be gone by then.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->finishLoading();
        });
    };
    try {
        _loadQthLocation();
        // Both loaders catch their own exceptions and show a snack bar, so a bad preference does
        // not stop the rest of the start.
        _loadEnabledSatellites();
    } catch (const std::exception& e) {
        _showSnackBar(QStringLiteral("Error initializing map: ") + errorText(e));
        finish();
        return;
    }
    // Each early return in _getCurrentLocation calls done, and so does the position callback, so
    // the grid data, the location timer and the switch away from the loading view follow however
    // the location attempt ends.
    _getCurrentLocation([self, finish] {
        if (!self)
            return;
        self->_gridHuntersManager->loadSettings();
        self->_gridHuntersManager->loadWorkedGrids();
        self->_startLocationUpdateTimer();
        finish();
    });
}

void GridLocatorPage::_loadQthLocation() {
    try {
        // An empty value leaves any earlier QTH as it was.
        const QString text =
            Preferences::instance()->getString(PrefKeys::defaultGridLocation).value_or(QString());
        if (text.isEmpty())
            return;
        // An unparseable value is ignored: both the point and the text keep their old values. The
        // text is what the fetcher receives.
        if (const std::optional<LatLng> point = CoordinateUtils::parseGridOrCoordinates(text)) {
            _qthLocation = point;
            _qthText = text;
        }
    } catch (const std::exception& e) {
        _showSnackBar(QStringLiteral("Error loading QTH location: ") + errorText(e));
    }
}

void GridLocatorPage::_loadEnabledSatellites() {
    try {
        _enabledSatellites = SettingsManager::_instance().getEnabledSatellites();
    } catch (const std::exception& e) {
        _showSnackBar(QStringLiteral("Error loading enabled satellites: ") + errorText(e));
    }
}

void GridLocatorPage::_getCurrentLocation(std::function<void()> done) {
    LocationProvider* provider = LocationProvider::instance();
    // The fallback is used only when the provider throws or gives no usable fix: the device is put
    // at 0,0 with zoom 3. The disabled and refused paths leave the device position unset instead.
    auto fallBack = [this] {
        _currentLocation = LatLng{0, 0};
        _currentCenter = _initialCenter = LatLng{0, 0};
        _currentAltitude = 0;
        _currentZoom = _initialZoom = 3;
    };
    try {
        if (!provider || !provider->isLocationServiceEnabled()) {
            _showSnackBar(kDisabledText);
            done();
            return;
        }
        LocationProvider::Permission permission = provider->checkPermission();
        // Permission is requested only after a plain denial. If the request returns a permanent
        // refusal, that refusal falls through to the next check.
        if (permission == LocationProvider::Permission::Denied) {
            permission = provider->requestPermission();
            if (permission == LocationProvider::Permission::Denied) {
                _showSnackBar(kDeniedText);
                done();
                return;
            }
        }
        if (permission == LocationProvider::Permission::DeniedForever) {
            _showSnackBar(kDeniedForeverText);
            done();
            return;
        }
    } catch (const std::exception& e) {
        qCWarning(lcGridLocator) << "location service unusable:" << e.what();
        fallBack();
        done();
        return;
    }
    provider->getCurrentPosition(
        kLocationTimeoutMs, this,
        [this, fallBack, done](std::optional<LocationFix> fix, QString error) {
            // A fix with a non-finite latitude or longitude is treated like no fix at all.
            if (fix && std::isfinite(fix->latitude) && std::isfinite(fix->longitude)) {
                _currentLocation = LatLng{fix->latitude, fix->longitude};
                // The altitude is in metres (_calculateISSData divides it by 1000), and a
                // non-finite value becomes 0.
                _currentAltitude = std::isfinite(fix->altitude) ? fix->altitude : 0.0;
                _currentCenter = _initialCenter = *_currentLocation;
                // A real fix centres the view on it at zoom 6; the fallback uses zoom 3.
                _currentZoom = _initialZoom = 6;
            } else {
                qCInfo(lcGridLocator) << "no device position:" << error;
                fallBack();
            }
            // Only the position markers are rebuilt here; the layers follow on the next rebuild.
            rebuildPositionMarkers();
            done();
        });
}

void GridLocatorPage::_startLocationUpdateTimer() {
    // Stopping first makes a second call restart the interval rather than leave it running.
    m_locationTimer.stop();
    m_locationTimer.start();
}

void GridLocatorPage::onLocationTick() {
    LocationProvider* provider = LocationProvider::instance();
    if (!provider)
        return;
    try {
        // A tick never asks for permission: without the service or with any denial it does nothing
        // until the next tick.
        if (!provider->isLocationServiceEnabled())
            return;
        const auto permission = provider->checkPermission();
        if (permission == LocationProvider::Permission::Denied ||
            permission == LocationProvider::Permission::DeniedForever)
            return;
    } catch (const std::exception& e) {
        qCDebug(lcGridLocator) << "location tick:" << e.what();
        return;
    }
    provider->getCurrentPosition(
        kLocationTimeoutMs, this, [this](std::optional<LocationFix> fix, QString) {
            if (!fix || !std::isfinite(fix->latitude) || !std::isfinite(fix->longitude))
                return;
            const LatLng point{fix->latitude, fix->longitude};
            const double altitude = std::isfinite(fix->altitude) ? fix->altitude : 0.0;
            // An unchanged fix is dropped, so a still device causes no rebuild every interval.
            if (_currentLocation == point && _currentAltitude == altitude)
                return;
            _safeSetState([&] {
                _currentLocation = point;
                _currentAltitude = altitude;
            });
        });
}

void GridLocatorPage::finishLoading() {
    _isLoading = false;
    // makeMapView does nothing once the view exists, and the full rebuild then fills its layers.
    makeMapView();
    rebuild();
}

void GridLocatorPage::makeMapView() {
    // Returns at once on a second call, so only one view and one controller are made.
    if (m_mapView)
        return;
    m_mapController = new MapController(this);
    m_mapView = new MapView(this);
    m_mapView->setController(m_mapController);
    m_mapView->setZoomLimits(kMinZoom, kMaxZoom);
    m_mapView->setInteractions(MapView::AllInteractions);
    // Placed before its first layout, so that it is laid out (and ready) where the start work
    // put the view.
    m_mapView->moveAndRotate(_currentCenter, _currentZoom, 0);
    // Readiness goes to onMapReady, which re-centres the map on the device.
    connect(m_mapView, &MapView::ready, this, &GridLocatorPage::onMapReady);
    connect(m_mapView, &MapView::tapped, this, &GridLocatorPage::_onMapTap);
    connect(m_mapView, &MapView::mapEvent, this, [this](const MapEvent& event) {
        // Only the ends of moves and double-tap zooms update the camera bookkeeping, not every
        // frame of a gesture.
        if (event.type == MapEvent::Type::MoveEnd || event.type == MapEvent::Type::DoubleTapZoomEnd)
            _onMapEvent(event);
    });
    m_stack->addWidget(m_mapView);
    m_stack->setCurrentWidget(m_mapView);
    buildOverlays();
}

void GridLocatorPage::onMapReady() {
    _isMapReady = true;
    QPointer<GridLocatorPage> self(this);
    // The 100 ms delay lets the ready view settle; the move needs the page, a ready map, a device
    // position and a controller.
    QTimer::singleShot(100, this, [self] {
        if (self && self->_isMapReady && self->_currentLocation && self->m_mapController)
            self->m_mapController->move(*self->_currentLocation, self->_currentZoom);
    });
}

void GridLocatorPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    subscribeToRoute();
}

void GridLocatorPage::subscribeToRoute() {
    Navigator* navigator = Navigator::instance();
    if (!navigator)
        return;
    // The page route the page sits in (the main page's root); dialogs are not page routes.
    for (QWidget* route : navigator->routes()) {
        // The first route that is not a window and contains this page is the one subscribed to.
        if (route && !route->isWindow() && route->isAncestorOf(this)) {
            routeObserver()->subscribe(this, route);
            return;
        }
    }
}

// ---- Visibility and pausing ------------------------------------------------------------------

void GridLocatorPage::setIsVisible(bool visible) {
    // Repeating the same visibility does nothing, so pause and resume are not doubled.
    if (visible == m_isVisible)
        return;
    m_isVisible = visible;
    if (visible)
        resume(false);
    else
        pause(false);
}

void GridLocatorPage::didPushNext() {
    // Another route now covers this page, so tracking pauses until didPopNext.
    pause(true);
}
void GridLocatorPage::didPopNext() {
    resume(true);
}

void GridLocatorPage::pause(bool byNavigation) {
    // With nothing running there is nothing to pause, and no flag is set, so the matching resume
    // does nothing.
    if (!_isISSEnabled && !_showGroundTrack)
        return;
    // Both pause kinds share these saved values. Example: a tab switch pauses first; a navigation
    // pause then finds both features off and returns, so only the tab-switch resume restores
    // tracking.
    _wasTrackingBeforePause = _isISSEnabled;
    _wasGroundTrackBeforePause = _showGroundTrack;
    (byNavigation ? _pausedByNavigation : _pausedByTabSwitch) = true;
    // The timers are stopped before the flags are cleared, so no tick runs with a half-changed
    // state.
    _stopSatelliteTracking();
    _safeSetState([this] {
        _isISSEnabled = false;
        _showGroundTrack = false;
    });
}

void GridLocatorPage::resume(bool byNavigation) {
    // A reference to the matching flag, so it is cleared inside the same state change that
    // restores the features.
    bool& flag = byNavigation ? _pausedByNavigation : _pausedByTabSwitch;
    if (!flag)
        return;
    _safeSetState([&] {
        _isISSEnabled = _wasTrackingBeforePause;
        _showGroundTrack = _wasGroundTrackBeforePause;
        flag = false;
    });
    // Tracking restarts only with a non-empty enabled list; the ground track comes back through
    // the delayed fetch in _startSatelliteTracking.
    if (_isISSEnabled && !_enabledSatellites.isEmpty())
        _startSatelliteTracking();
}

// ---- Settings listeners -------------------------------------------------------------------

void GridLocatorPage::_onSatelliteSettingsChanged() {
    // Ignored while tracking is off; switching tracking on reloads the list itself.
    if (!_isISSEnabled)
        return;
    // Clears the fetcher's cached key, so the next fetch reads it again.
    SatellitePositionFetcher::clearApiKeyCache();
    try {
        // A changed list may reselect the default satellite (see applyEnabledList).
        applyEnabledList(SettingsManager::_instance().getEnabledSatellites());
    } catch (const std::exception& e) {
        qCWarning(lcGridLocator) << "enabled satellites unreadable:" << e.what();
        return;
    }
    // Checked again because the list change runs before this line.
    if (_isISSEnabled)
        _updateSatellitePositions();
}

void GridLocatorPage::_onLocationSettingsChanged() {
    _loadQthLocation();
    _gridHuntersManager->loadSettings();
    _safeSetState([this] {
        // The distance is recomputed against the freshly loaded settings.
        if (_clickedLocation && _currentLocation)
            _clickedDistance = CoordinateUtils::calculateDistanceWithDateLine(*_currentLocation,
                                                                              *_clickedLocation);
    });
    // The grid lines are regenerated after the settings change.
    if (_showGrid)
        _generateGridLines();
}

// ---- Tracking -------------------------------------------------------------------------------

void GridLocatorPage::_toggleISS() {
    // Switching off stops the timers, resets every piece of tracking state, and moves the camera
    // back to the view saved at switch-on.
    if (_isISSEnabled) {
        _stopSatelliteTracking();
        resetTracking();
        if (_isMapReady && m_mapController) {
            m_mapController->moveAndRotate(_initialCenter, _initialZoom, 0);
            QPointer<GridLocatorPage> self(this);
            // Deferred so that the controller's camera has moved before lightRefresh reads the
            // bounds from it.
            QTimer::singleShot(0, this, [self] {
                if (self)
                    self->lightRefresh();
            });
        }
        rebuild();
        return;
    }
    QPointer<GridLocatorPage> self(this);
    auto switchOn = [self] {
        // A second switchOn, for example from a late location callback, finds tracking already on
        // and returns.
        if (!self || self->_isISSEnabled)
            return;
        GridLocatorPage* p = self;
        p->_loadEnabledSatellites();
        SatellitePositionFetcher::clearApiKeyCache();
        // The camera at switch-on is saved; switching off returns to it.
        p->_initialZoom = p->_currentZoom;
        p->_initialCenter = p->_currentCenter;
        p->_isISSEnabled = true;
        p->_failureCount = 0;
        p->_noSatellitesWarningShown = false;
        p->m_elevationFilter.reset();
        // Asks for the one-time zoom onto device and satellite, which _performInitialISSZoom makes
        // after the first positions arrive.
        p->_pendingInitialZoom = true;
        p->_initialZoomDone = false;
        p->_startSatelliteTracking();
        p->rebuild();
    };
    // Without a device position, a location attempt runs first, and switchOn follows when it ends,
    // whether or not a position was found.
    if (!_currentLocation)
        _getCurrentLocation(switchOn);
    else
        switchOn();
}

void GridLocatorPage::resetTracking() {
    ++m_updateGeneration; // an update still running stores nothing
    // Cleared so that a new update may start at once, even though the old one has not replied.
    _isUpdating = false;
    _isISSEnabled = false;
    _satellitePositions.clear();
    _footprints.clear();
    _selectedSatellite.reset();
    _groundTrack.reset();
    _showGroundTrack = false;
    // Restores the camera fields saved at switch-on, for the refresh that follows.
    _currentZoom = _initialZoom;
    _currentCenter = _initialCenter;
    _failureCount = 0;
    _slantRange = _elevation = _azimuth = 0;
    _directionArrow.clear();
    _isPassAlertActive = false;
    _passAlertBlink = false;
    m_elevationFilter.reset();
    _pendingInitialZoom = false;
    _initialZoomDone = false;
    _lastGroundTrackFetch.reset();
}

void GridLocatorPage::toggleGroundTrack() {
    // The toggle always rebuilds. Hiding the track leaves the stored track in place, and
    // rebuildGroundTrackLines leaves it undrawn.
    _safeSetState([this] { _showGroundTrack = !_showGroundTrack; });
    if (!_showGroundTrack)
        return;
    QPointer<GridLocatorPage> self(this);
    // The fetch runs after 300 ms, and only if tracking is still on and the track is still shown.
    QTimer::singleShot(300, this, [self] {
        if (self && self->_isISSEnabled && self->_showGroundTrack)
            self->_updateGroundTrack();
    });
}

void GridLocatorPage::_startSatelliteTracking() {
    // Both timers are stopped and started again around an immediate update, so their intervals
    // count from now.
    m_positionTimer.stop();
    m_groundTrackTimer.stop();
    _updateSatellitePositions();
    m_positionTimer.start();
    m_groundTrackTimer.start();
    if (_showGroundTrack && _selectedSatellite) {
        QPointer<GridLocatorPage> self(this);
        // An already shown track is fetched again 500 ms after tracking starts.
        QTimer::singleShot(500, this, [self] {
            if (self && self->_isISSEnabled && self->_showGroundTrack)
                self->_updateGroundTrack();
        });
    }
}

void GridLocatorPage::_stopSatelliteTracking() {
    m_positionTimer.stop();
    m_groundTrackTimer.stop();
    // Stopping also ends the banner and forgets when the track was last fetched, so the next start
    // fetches a fresh track.
    _stopPassAlert();
    _lastGroundTrackFetch.reset();
}

void GridLocatorPage::onPollTick() {
    if (!_isISSEnabled) {
        m_positionTimer.stop();
        return;
    }
    try {
        // Every tick rereads the enabled list, so a settings change reaches the poll even while
        // tracking is on.
        applyEnabledList(SettingsManager::_instance().getEnabledSatellites());
    } catch (const std::exception& e) {
        // Thrown out of a timer slot it would end the process: this tick is skipped.
        qCWarning(lcGridLocator) << "enabled satellites unreadable, poll skipped:" << e.what();
        return;
    }
    _updateSatellitePositions();
}

bool GridLocatorPage::applyEnabledList(const QStringList& names) {
    // An unchanged list returns false and leaves the selection as it is.
    if (names == _enabledSatellites)
        return false;
    _enabledSatellites = names;
    // The selection moves to the default when the selected satellite is no longer enabled or has
    // no position.
    if (_selectedSatellite &&
        (!names.contains(*_selectedSatellite) || !positionOf(*_selectedSatellite)))
        _selectDefaultSatellite();
    return true;
}

const SatellitePosition* GridLocatorPage::positionOf(const QString& name) const {
    // Returns a pointer into _satellitePositions; it is valid until that list is replaced by the
    // next successful fetch. Gives nullptr for an unknown name.
    for (const SatellitePositionEntry& e : _satellitePositions)
        if (e.name == name)
            return &e.position;
    return nullptr;
}

void GridLocatorPage::_updateSatellitePositions() {
    // An update already running makes later calls return, so a tick that comes during a slow fetch
    // is dropped.
    if (!_isISSEnabled || _isUpdating)
        return;
    _isUpdating = true;
    rebuildOverlays(); // the tracking button is disabled while the update runs
    // The generation taken now is compared in each reply; resetTracking raises it, so the reply of
    // an abandoned update stores nothing.
    const quint64 generation = m_updateGeneration;
    QPointer<GridLocatorPage> self(this);
    ApiHitCounter::checkAndResetIfNeeded(this, [self, generation](QString error) {
        if (!self || generation != self->m_updateGeneration)
            return;
        // A failed usage-counter check counts as a failed update.
        if (!error.isEmpty()) {
            qCWarning(lcGridLocator) << "usage counter check failed:" << error;
            self->failedUpdate();
            return;
        }
        SatellitePositionFetcher::fetchCurrentPositions(
            self->_enabledSatellites, self->_qthText, self->_satellitePositions.isEmpty(), self,
            [self, generation](SatellitePositionFetcher::CurrentPositions result) {
                if (!self || generation != self->m_updateGeneration)
                    return;
                GridLocatorPage* p = self;
                try {
                    // The usage counter advances by the number of API calls the fetcher reports.
                    if (result.apiCallCount > 0)
                        ApiHitCounter::incrementByAndCheck(p, result.apiCallCount);
                    if (!result.positions.isEmpty()) {
                        // Success resets the failure count. Every position joins the predictor
                        // history before the list is replaced, because the approach check reads
                        // that history.
                        p->_failureCount = 0;
                        for (const SatellitePositionEntry& e : result.positions)
                            ISSTrajectoryPredictor::addPosition(e.position);
                        p->_satellitePositions = result.positions;
                    } else {
                        // An empty result counts as a failure. Only while no position has ever
                        // been stored does the fifth one show the warning, once, and switch
                        // tracking off.
                        ++p->_failureCount;
                        if (p->_satellitePositions.isEmpty() && p->_failureCount >= 5 &&
                            !p->_noSatellitesWarningShown) {
                            p->_noSatellitesWarningShown = true;
                            p->_showSnackBar(kNoSatellitesText);
                            p->_isISSEnabled = false;
                            p->_stopSatelliteTracking();
                        }
                    }
                    // Cleared before rebuild, so the tracking button is enabled again.
                    p->_isUpdating = false;
                    // The selection survives when its satellite still has a position.
                    if (!p->_selectedSatellite || !p->positionOf(*p->_selectedSatellite))
                        p->_selectDefaultSatellite();
                    // Skipped when the empty-result branch just switched tracking off.
                    if (p->_isISSEnabled) {
                        p->_updateAllSatelliteFeatures();
                        p->_performInitialISSZoom();
                    }
                    p->rebuild();
                } catch (const std::exception& e) {
                    qCWarning(lcGridLocator) << "position update failed:" << e.what();
                    // An exception anywhere in storing counts as a failed update.
                    p->failedUpdate();
                }
            });
    });
}

void GridLocatorPage::failedUpdate() {
    ++_failureCount;
    _isUpdating = false;
    // The fifth failure in a row warns and switches tracking off through _toggleISS, which resets
    // the count to 0.
    if (_failureCount >= 5) {
        _showSnackBar(kTrackingFailedText);
        if (_isISSEnabled)
            _toggleISS();
    }
    rebuild();
}

void GridLocatorPage::_selectDefaultSatellite() {
    // An empty list clears the selection.
    if (_satellitePositions.isEmpty()) {
        _selectedSatellite.reset();
        return;
    }
    // ISS is preferred whenever it has a position; otherwise the first satellite in fetch order is
    // selected.
    _selectedSatellite = positionOf(QStringLiteral("ISS")) ? QStringLiteral("ISS")
                                                           : _satellitePositions.first().name;
}

void GridLocatorPage::_updateAllSatelliteFeatures() {
    if (!_isISSEnabled)
        return;
    // Rebuilt from the current positions each call; _updateFootprint reuses cached polygons where
    // it can.
    _footprints.clear();
    for (const SatellitePositionEntry& e : _satellitePositions)
        _updateFootprint(e);
    // Footprints of satellites no longer shown are forgotten.
    for (auto it = m_footprintKeys.begin(); it != m_footprintKeys.end();)
        it = _footprints.contains(it.key()) ? std::next(it) : m_footprintKeys.erase(it);
    // The look angles are always recalculated; the approach check runs only when the selected
    // satellite has a position.
    if (_selectedSatellite) {
        if (const SatellitePosition* p = positionOf(*_selectedSatellite)) {
            _calculateISSData();
            _checkUpcomingFootprintPass(*p);
            return;
        }
    }
    _calculateISSData();
}

void GridLocatorPage::_updateFootprint(const SatellitePositionEntry& entry) {
    // The border width follows the zoom: under 3 it is 0.1, under 5 it is 0.3, otherwise 0.5.
    // Example: zoom 4 gives 0.3.
    const double border = _currentZoom < 3 ? 0.1 : (_currentZoom < 5 ? 0.3 : 0.5);
    const SatellitePosition& pos = entry.position;
    auto cached = m_footprintKeys.find(entry.name);
    // A cached polygon is reused only when the point, the altitude and the border width are all
    // exactly equal, so the polygon is not generated again while the satellite stays put.
    if (cached != m_footprintKeys.end() && cached->point == pos.position() &&
        cached->altitude == pos.altitude() && cached->borderWidth == border) {
        _footprints.insert(entry.name, {m_footprintPolygons.value(entry.name)});
        return;
    }
    const QColor colour = _getSatelliteColor(entry.name);
    // The footprint takes the satellite's colour: the fill at 15% opacity and the edge at 50%.
    MapPolygon polygon{CoordinateUtils::generateSatelliteFootprint(pos.position(), pos.altitude()),
                       withOpacity(colour, 0.15), withOpacity(colour, 0.5), border};
    m_footprintKeys.insert(entry.name, {pos.position(), pos.altitude(), border});
    m_footprintPolygons.insert(entry.name, polygon);
    _footprints.insert(entry.name, {polygon});
}

void GridLocatorPage::_performInitialISSZoom() {
    // Runs once per switch-on, and only after the map and its controller are ready.
    if (!_pendingInitialZoom || _initialZoomDone || !_isMapReady || !m_mapController)
        return;
    if (!_selectedSatellite || !_currentLocation)
        return;
    const SatellitePosition* sat = positionOf(*_selectedSatellite);
    if (!sat)
        return;
    const LatLng centre = GridLocatorGeometry::centreBetween(*_currentLocation, sat->position());
    const double d =
        CoordinateUtils::calculateDistanceWithDateLine(*_currentLocation, sat->position());
    // Example: a distance of 1000 and a footprint radius of 20 give 2000 + 4440 = 6440, which is
    // over 6000, so the zoom is 3.0.
    const double zoom = initialZoomForSpan(2 * d + 222 * sat->footprintRadius());
    // The fields are set before the move, so features recomputed in the deferred refresh use the
    // new zoom.
    _currentZoom = zoom;
    _currentCenter = centre;
    _initialZoomDone = true;
    _pendingInitialZoom = false;
    m_mapController->move(centre, zoom);
    QPointer<GridLocatorPage> self(this);
    // Deferred so that the controller's camera has moved before refresh reads its bounds.
    QTimer::singleShot(0, this, [self] {
        if (self && self->_isISSEnabled)
            self->refresh();
    });
}

void GridLocatorPage::_calculateISSData() {
    const SatellitePosition* sat = _selectedSatellite ? positionOf(*_selectedSatellite) : nullptr;
    // Without a selected position or a device position, the range, the angles and the arrow are
    // all cleared.
    if (!sat || !_currentLocation) {
        _slantRange = _elevation = _azimuth = 0;
        _directionArrow.clear();
        return;
    }
    try {
        // The device altitude is in metres and the geometry takes km.
        const double observerKm = _currentAltitude / 1000;
        _slantRange = GridLocatorGeometry::_calculateAccurateISSDistance(
                          *_currentLocation, sat->position(), sat->altitude(), observerKm)
                          .slantRange;
        _azimuth =
            GridLocatorGeometry::_calculateBearingWithDateLine(*_currentLocation, sat->position());
        // The raw elevation is passed through the stability filter; the filter's last stable value
        // is also the geometry's fallback for a result that is not finite.
        _elevation = m_elevationFilter._applyStabilityFilter(
            GridLocatorGeometry::_calculateProfessionalElevation(
                *_currentLocation, sat->position(), sat->altitude(), observerKm,
                m_elevationFilter.lastStableElevation()));
        const QList<MapPolyline> arrow = GridLocatorGeometry::_buildDirectionalArrow(
            *_currentLocation, sat->position(), _elevation);
        // The same arrow keeps its lists, so the view keeps its drawing.
        if (!(arrow == _directionArrow))
            _directionArrow = arrow;
    } catch (const std::exception& e) {
        qCDebug(lcGridLocator) << "look angles failed:" << e.what();
        // On an exception the elevation keeps the last stable value, and the range and azimuth
        // keep what they have.
        _elevation = m_elevationFilter.lastStableElevation();
    }
}

void GridLocatorPage::_checkUpcomingFootprintPass(const SatellitePosition& position) {
    if (!_currentLocation)
        return;
    try {
        // The geometry check reads the predictor's history and needs this position in it, so the
        // position is added here as well as at fetch time.
        ISSTrajectoryPredictor::addPosition(position);
        switch (GridLocatorGeometry::_checkUpcomingFootprintPass(position, *_currentLocation,
                                                                 _isPassAlertActive)) {
        case GridLocatorGeometry::PassAlertAction::Start:
            // A Start while the banner is already on does not reset its blink.
            if (!_isPassAlertActive)
                _startPassAlert();
            break;
        case GridLocatorGeometry::PassAlertAction::Stop:
            _stopPassAlert();
            break;
        case GridLocatorGeometry::PassAlertAction::Keep:
            break;
        }
    } catch (const std::exception& e) {
        qCDebug(lcGridLocator) << "approach check failed:" << e.what();
    }
}

void GridLocatorPage::_startPassAlert() {
    _isPassAlertActive = true;
    // The banner starts in its shown state, and the timer flips it from there.
    _passAlertBlink = true;
    m_passAlertTimer.start();
}

void GridLocatorPage::_stopPassAlert() {
    _isPassAlertActive = false;
    _passAlertBlink = false;
    m_passAlertTimer.stop();
}

void GridLocatorPage::_updateGroundTrack() {
    if (!_selectedSatellite || !_isISSEnabled || !_showGroundTrack) {
        _safeSetState([this] { _groundTrack.reset(); });
        return;
    }
    const QDateTime now = Clock::now();
    // The integer division makes a track fresh for under four minutes. Example: 239 s gives 3, so
    // the stored track is reused; 240 s gives 4, so a new one is fetched.
    if (_lastGroundTrackFetch && _lastGroundTrackFetch->secsTo(now) / 60 <= 3) {
        rebuild(); // the stored track is still fresh: drawn as it is, nothing counted
        return;
    }
    // The name at request time is copied, so that the reply can be checked against the selection
    // at the time it arrives.
    const QString satellite = *_selectedSatellite;
    QPointer<GridLocatorPage> self(this);
    ApiKeyStore::read(this, [self, satellite](std::optional<QString> key, QString keyError) {
        if (!self)
            return;
        // A key error is only logged; the fetch still goes ahead with whatever key came back.
        if (!keyError.isEmpty())
            qCWarning(lcGridLocator) << "API key unreadable for the ground track";
        ApiHitCounter::checkAndResetIfNeeded(self, [self, satellite, key](QString error) {
            if (!self)
                return;
            // A failed usage check ends the fetch quietly; the next timer tick tries again.
            if (!error.isEmpty()) {
                qCWarning(lcGridLocator) << "ground track: usage counter check failed:" << error;
                return;
            }
            try {
                // One API hit is counted before the request; an exception from the counter stops
                // the fetch.
                ApiHitCounter::incrementAndCheck(self.data());
            } catch (const std::exception& e) {
                qCWarning(lcGridLocator) << "ground track: usage counter failed:" << e.what();
                return;
            }
            // Without a device position the request is made for 0,0.
            const LatLng device = self->_currentLocation.value_or(LatLng{0, 0});
            SatellitePositionFetcher::fetchGroundTrack(
                satellite, key, device.latitude, device.longitude, self,
                [self, satellite](std::optional<GroundTrack> track) {
                    // A track of a satellite no longer selected is not drawn for another.
                    if (!self || !track || self->_selectedSatellite != satellite)
                        return;
                    // The fetch time is stored only with a track, so a failed fetch is tried again
                    // on the next tick.
                    self->_safeSetState([&] {
                        self->_groundTrack = std::move(track);
                        self->_lastGroundTrackFetch = Clock::now();
                    });
                });
        });
    });
}

void GridLocatorPage::selectSatellite(const QString& name) {
    _selectedSatellite = name;
    // A new selection clears the elevation filter, the track, the fetch time and the predictor
    // history, so each starts again from the new satellite's positions.
    m_elevationFilter.reset();
    _groundTrack.reset();
    _lastGroundTrackFetch.reset();
    ISSTrajectoryPredictor::clear();
    // The features for the new selection are recomputed, and _safeSetState redraws them.
    _safeSetState([this] { _updateAllSatelliteFeatures(); });
    if (_showGroundTrack) {
        QPointer<GridLocatorPage> self(this);
        QTimer::singleShot(300, this, [self] {
            if (self && self->_isISSEnabled && self->_showGroundTrack)
                self->_updateGroundTrack();
        });
    }
}

// ---- Pin, camera and refreshes ---------------------------------------------------------------

void GridLocatorPage::_onMapTap(const QPointF&, const LatLng& point) {
    // The pin and its distance line are set in one state change and drawn in one rebuild.
    _safeSetState([&] {
        _clickedLocation = point;
        _updateDistanceLine();
    });
}

void GridLocatorPage::_updateDistanceLine() {
    // A missing device position or pin clears the distance and the line.
    if (!_currentLocation || !_clickedLocation) {
        _clickedDistance = 0;
        _distanceLines.clear();
        return;
    }
    try {
        _clickedDistance =
            CoordinateUtils::calculateDistanceWithDateLine(*_currentLocation, *_clickedLocation);
        // A straight segment from the device to the pin in 80% blue, 1 wide; rebuildLayers moves
        // it the short way round before drawing.
        _distanceLines = {MapPolyline{
            {*_currentLocation, *_clickedLocation}, withOpacity(QColor(0xFF008CFF), 0.8), 1.0}};
    } catch (const std::exception&) {
        _clickedDistance = 0;
        _distanceLines.clear();
    }
}

namespace {
QString gridAt(const LatLng& centre, double zoom) {
    // The locator's length follows the zoom: from 12 it is 8 characters, from 8.5 it is 6, from
    // 4.5 it is 4, otherwise 2. Example: zoom 6 gives 4.
    const int precision = zoom >= 12 ? 8 : zoom >= 8.5 ? 6 : zoom >= 4.5 ? 4 : 2;
    return GridLocatorGeometry::_latLngToMaidenhead(centre, precision);
}
} // namespace

void GridLocatorPage::_onMapEvent(const MapEvent& event) {
    try {
        // The zoom before the event is kept, to tell a zoom from a plain pan.
        const double before = _currentZoom;
        _safeSetState([&] {
            _currentZoom = event.camera.zoom();
            _currentCenter = event.camera.center();
            _visibleBounds = event.camera.visibleBounds();
            _currentGrid = gridAt(_currentCenter, _currentZoom);
        });
        // Footprint borders depend on the zoom, so the features are recomputed only when it
        // changes by more than 0.1; pans skip this.
        if (_isISSEnabled && std::abs(_currentZoom - before) > 0.1)
            _safeSetState([this] { _updateAllSatelliteFeatures(); });
        if (_showGrid)
            _generateGridLines();
    } catch (const std::exception& e) {
        qCDebug(lcGridLocator) << "camera bookkeeping failed:" << e.what();
    }
}

void GridLocatorPage::_forceUpdateBoundsFromController() {
    if (!_isMapReady || !m_mapController)
        return;
    // The controller's camera is preferred; it gives the exact bounds, zoom and centre.
    if (const std::optional<MapCamera> camera = m_mapController->camera()) {
        _visibleBounds = camera->visibleBounds();
        _currentZoom = camera->zoom();
        _currentCenter = camera->center();
        _currentGrid = gridAt(_currentCenter, _currentZoom);
        return;
    }
    // Without a camera, a centre of exactly 0,0 leaves the bounds as they were.
    if (_currentCenter == LatLng{0, 0})
        return;
    // The bounds are estimated from the zoom alone. Example: at zoom 3 they span 11.25 degrees of
    // latitude and 22.5 of longitude either side of the centre.
    const double dLat = 90 / std::pow(2.0, _currentZoom);
    const double dLon = 180 / std::pow(2.0, _currentZoom);
    _visibleBounds = LatLngBounds{_currentCenter.latitude - dLat, _currentCenter.longitude - dLon,
                                  _currentCenter.latitude + dLat, _currentCenter.longitude + dLon};
}

// Unlike lightRefresh, this also recomputes the satellite features while tracking.
void GridLocatorPage::refresh() {
    _forceUpdateBoundsFromController();
    if (_showGrid)
        _generateGridLines();
    if (_isISSEnabled)
        _updateAllSatelliteFeatures();
    rebuild();
}

// Used after tracking is switched off, when there are no satellite features to recompute.
void GridLocatorPage::lightRefresh() {
    _forceUpdateBoundsFromController();
    if (_showGrid)
        _generateGridLines();
    rebuild();
}

// ---- Rebuild ----------------------------------------------------------------------------------

void GridLocatorPage::_safeSetState(const std::function<void()>& change) {
    try {
        // Any exception is logged, and rebuild runs anyway, even when the change stopped part way.
        change();
    } catch (const std::exception& e) {
        qCWarning(lcGridLocator) << "state change failed:" << e.what();
    } catch (...) {
        qCWarning(lcGridLocator) << "state change failed";
    }
    rebuild();
}

void GridLocatorPage::_showSnackBar(const QString& text) {
    // A message that cannot be shown is only logged.
    try {
        SnackBarOptions options;
        options.durationMs = kSnackBarMs;
        options.textSize = 12;
        SnackBar::showMessage(this, text, options);
    } catch (const std::exception& e) {
        qCWarning(lcGridLocator) << "message not shown:" << e.what();
    }
}

void GridLocatorPage::rebuild() {
    // The loading view's font, text colour and indicator colour are set on every rebuild, so they
    // follow the scheme.
    m_loadingLabel->setFont([this] {
        QFont f = m_loadingLabel->font();
        f.setPixelSize(12);
        return f;
    }());
    QPalette pal = m_loadingLabel->palette();
    pal.setColor(QPalette::WindowText, ThemeColors::textColor());
    m_loadingLabel->setPalette(pal);
    m_busy->setColor(ThemeColors::accentColor());
    if (!m_homePainter || m_darkPainters != isDarkMode) {
        // Made once per scheme, so that unchanged markers keep their drawing.
        m_darkPainters = isDarkMode;
        m_homePainter = circleMarker(QColor(0xFFF44336), QStringLiteral("QTH"));
        m_devicePainter = circleMarker(QColor(0xFF3665F4), QStringLiteral("You"));
        m_pinPainter = pinMarker();
        // The cached satellite marker keys are dropped, so the markers are made again on the next
        // rebuild.
        m_markerCache.clear();
    }
    // Without a map view there are no layers yet to build.
    if (!m_mapView)
        return;
    m_mapView->setBackgroundColor(isDarkMode ? QColor(0xFF0A192F) : QColor(MaterialColors::blue));
    m_mapView->setAttribution(attributionText());
    // The tile options are read again on each rebuild, so a changed override or scheme applies
    // without a restart.
    m_tileOptions = tileOptions();
    rebuildLayers();
    rebuildOverlays();
}

void GridLocatorPage::rebuildPositionMarkers() {
    QList<MapMarker> markers;
    const QSizeF size(20, 20);
    // The markers are added in a fixed order: QTH, pin, device.
    if (_qthLocation)
        markers.append({*_qthLocation, size, m_homePainter, {}});
    if (_clickedLocation)
        markers.append({*_clickedLocation, size, m_pinPainter, {}});
    if (_currentLocation)
        markers.append({*_currentLocation, size, m_devicePainter, {}});
    // The list is assigned only when its content differs, so an unchanged list keeps its data and
    // the view keeps its drawing.
    if (!(markers == m_positionMarkers))
        m_positionMarkers = markers;
}

MarkerPainter GridLocatorPage::satellitePainter(const SatellitePosition& position, bool selected,
                                                int zoomStep) {
    // The size step already enters the cache key through the diameter.
    Q_UNUSED(zoomStep);
    const QColor colour = _getSatelliteColor(position.name());
    const int d = markerDiameter(_currentZoom);
    const int labelSize = markerLabelSize(_currentZoom);
    // Altitude and velocity lines show only from zoom 4, and only for finite values.
    const bool details = _currentZoom >= 4;
    const QString name = _getShortSatelliteName(position.name());
    QString altitude, velocity;
    if (details && std::isfinite(position.altitude()))
        altitude = NumberFormat::fixed(position.altitude(), 0) + QStringLiteral("km");
    if (details && std::isfinite(position.velocity()))
        velocity = NumberFormat::oneDecimal(position.velocity()) + QStringLiteral("km/s");
    // The key holds everything the drawing uses, joined by the unit-separator character so that
    // neighbouring parts cannot run together.
    const QString key = QStringList{position.name(),
                                    colour.name(QColor::HexArgb),
                                    QString::number(d),
                                    QString::number(labelSize),
                                    selected ? QStringLiteral("1") : QStringLiteral("0"),
                                    altitude,
                                    velocity}
                            .join(QChar(0x1F));
    if (const auto known = m_satellitePainters.constFind(key); known != m_satellitePainters.cend())
        return *known;
    // Every value is captured by copy, so the painter stays valid after this call returns.
    const MarkerPainter painter = MarkerPainter::reusable([=](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        const QColor yellow(0xFFFFEB3B);
        // The circle is centred across the box with its top 2 pixels below the box top; the label
        // sits under it.
        const QPointF c(box.center().x(), box.top() + d / 2.0 + 2);
        // Glow and shadow under the circle.
        const double glow = selected ? 6 : 4;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        // The shadow is shifted 2 pixels down and is 1 pixel wider than the circle.
        p.drawEllipse(c + QPointF(0, 2), d / 2.0 + 1, d / 2.0 + 1);
        QColor halo = selected ? withOpacity(yellow, 0.8) : withOpacity(colour, 0.6);
        // The halo alpha is halved: 0.8 becomes 0.4 when selected, and 0.6 becomes 0.3 otherwise.
        halo.setAlphaF(halo.alphaF() * 0.5);
        p.setBrush(halo);
        p.drawEllipse(c, d / 2.0 + glow / 2, d / 2.0 + glow / 2);
        p.setBrush(colour);
        p.setPen(selected ? QPen(yellow, 3) : QPen(Qt::white, 2));
        p.drawEllipse(c, d / 2.0 - 1, d / 2.0 - 1);
        const double icon = 0.65 * d;
        drawSatelliteIcon(p, QRectF(c.x() - icon / 2, c.y() - icon / 2, icon, icon), Qt::white);

        QFont bold = p.font();
        bold.setPixelSize(labelSize);
        bold.setBold(true);
        QFont small = p.font();
        small.setPixelSize(std::max(4, labelSize - 2));
        const QFontMetricsF fm(bold), fs(small);
        double w = fm.horizontalAdvance(name);
        if (!altitude.isEmpty())
            w = std::max(w, fs.horizontalAdvance(altitude));
        if (!velocity.isEmpty())
            w = std::max(w, fs.horizontalAdvance(velocity));
        // The label is the widest text plus 8, but no wider than the box or 120. Example: d = 20
        // gives a box 80 wide.
        w = std::min(120.0, std::min(box.width(), w + 8));
        double h = fm.height() + 2;
        if (!altitude.isEmpty())
            h += fs.height();
        if (!velocity.isEmpty())
            h += fs.height();
        // The label's height is clipped to the space left under the circle in the box.
        const QRectF label(c.x() - w / 2, c.y() + d / 2.0 + 2, w,
                           std::min(h, box.bottom() - (c.y() + d / 2.0 + 2)));
        p.setBrush(selected ? withOpacity(yellow, 0.9) : withOpacity(colour, 0.9));
        p.setPen(selected ? QPen(QColor(0xFFFF9800), 2) : QPen(Qt::white, 1));
        p.drawRoundedRect(label, 4, 4);
        p.setFont(bold);
        p.setPen(selected ? QColor(Qt::black) : QColor(Qt::white));
        QRectF line(label.left(), label.top() + 1, label.width(), fm.height());
        // The name is elided to the label width less 4, so long names end in an ellipsis.
        p.drawText(line, Qt::AlignCenter, fm.elidedText(name, Qt::ElideRight, label.width() - 4));
        p.setFont(small);
        p.setPen(selected ? withOpacity(Qt::black, 0.87) : withOpacity(Qt::white, 0.7));
        line.translate(0, fm.height());
        line.setHeight(fs.height());
        // Altitude comes before velocity, and an empty line is skipped without leaving a gap.
        for (const QString& text : {altitude, velocity}) {
            if (text.isEmpty())
                continue;
            p.drawText(line, Qt::AlignCenter, text);
            line.translate(0, fs.height());
        }
    });
    // Cached under its key; rebuildSatelliteMarkers drops painters that no marker uses.
    m_satellitePainters.insert(key, painter);
    return painter;
}

void GridLocatorPage::rebuildSatelliteMarkers() {
    QList<MapMarker> markers;
    if (_isISSEnabled) {
        const int d = markerDiameter(_currentZoom);
        // The step is the diameter, so cached markers survive zooms within one step. Example:
        // zooms 4.2 and 5.9 both give 20.
        const int step = d; // the size steps; details show from the step at zoom 4
        QHash<QString, MarkerKey> next;
        for (const SatellitePositionEntry& e : _satellitePositions) {
            const bool selected = _selectedSatellite == e.name;
            const SatellitePosition& pos = e.position;
            auto it = m_markerCache.constFind(e.name);
            MarkerKey key;
            // A cached marker is reused only when its position, altitude, velocity, selection and
            // step are all unchanged.
            if (it != m_markerCache.constEnd() && it->point == pos.position() &&
                it->altitude == pos.altitude() && it->velocity == pos.velocity() &&
                it->selected == selected && it->zoomStep == step) {
                key = *it;
            } else {
                QPointer<GridLocatorPage> self(this);
                const QString name = e.name;
                key = MarkerKey{pos.position(),
                                pos.altitude(),
                                pos.velocity(),
                                selected,
                                step,
                                MapMarker{pos.position(), QSizeF(d + 60, d + 35),
                                          satellitePainter(pos, selected, step), [self, name] {
                                              if (self)
                                                  self->selectSatellite(name);
                                          }}};
            }
            next.insert(e.name, key);
            markers.append(key.marker);
        }
        // Replacing the cache drops the entries of satellites no longer listed.
        m_markerCache = next;
    }
    // Only the painters of the markers shown are kept.
    QSet<const void*> shown;
    for (const MapMarker& m : markers)
        shown.insert(m.painter.identity());
    for (auto it = m_satellitePainters.begin(); it != m_satellitePainters.end();)
        it = shown.contains(it->identity()) ? std::next(it) : m_satellitePainters.erase(it);
    // The list is assigned only when it differs in content or size.
    if (!(markers == m_satelliteMarkers) || markers.size() != m_satelliteMarkers.size())
        m_satelliteMarkers = markers;
}

void GridLocatorPage::rebuildGroundTrackLines() {
    // The track is drawn only when one is stored and shown and a satellite is selected.
    const bool show = _groundTrack && _showGroundTrack && _selectedSatellite;
    // The address of the track's point data identifies the stored track. A new fetch gives a new
    // address, so the lines are rebuilt only then, on a colour change, or once to clear them when
    // hidden.
    const GroundTrackPoint* source = show ? _groundTrack->points.constData() : nullptr;
    const QColor colour = show ? _getSatelliteColor(*_selectedSatellite) : QColor();
    if (source == m_groundTrackDrawn && colour == m_groundTrackColour &&
        (show || m_groundTrackLines.isEmpty()))
        return;
    m_groundTrackDrawn = source;
    m_groundTrackColour = colour;
    QList<MapPolyline> lines;
    if (show) {
        // Each piece from the date-line split becomes a line at 70% opacity; pieces of one point
        // are dropped.
        for (const QList<LatLng>& piece : _splitTrackAtDateLine(_groundTrack->positions()))
            if (piece.size() >= 2)
                lines.append(
                    MapPolyline{piece, withOpacity(colour, 0.7), 2.5, Qt::RoundCap, Qt::RoundJoin});
    }
    m_groundTrackLines = lines;
}

void GridLocatorPage::rebuildLayers() {
    // The same lists while their inputs are unchanged.
    m_coverageCircles = _gridHuntersManager->buildCoverageCircles(_showGrid, _currentZoom);
    // The worked-grid dots are built alongside the circles; both lists get _showGrid and the zoom.
    m_workedGridDots = _gridHuntersManager->buildWorkedGridMarkers(_showGrid, _currentZoom);
    rebuildPositionMarkers();
    rebuildSatelliteMarkers();
    rebuildGroundTrackLines();

    // The footprints follow the order of the positions; a missing name adds nothing.
    QList<MapPolygon> footprints;
    if (_isISSEnabled)
        for (const SatellitePositionEntry& e : _satellitePositions)
            footprints.append(_footprints.value(e.name));
    if (!(footprints == m_footprintList))
        m_footprintList = footprints;

    // The device longitude anchors the short-way shift; without a device, 0 is used.
    const double near = _currentLocation ? _currentLocation->longitude : 0.0;
    const QList<MapPolyline> distance = shortWay(_distanceLines, near);
    if (!(distance == m_shortDistance))
        m_shortDistance = distance;
    const QList<MapPolyline> arrow = shortWay(_directionArrow, near);
    if (!(arrow == m_shortArrow))
        m_shortArrow = arrow;

    // The satellite markers come first in the one marker run, followed by the QTH, pin and device
    // markers.
    QList<MapMarker> run = m_satelliteMarkers;
    run.append(m_positionMarkers);
    if (!(run == m_markerRun))
        m_markerRun = run;

    std::vector<MapLayer> layers;
    layers.reserve(14);
    // The tiles are the bottom layer; the later layers stack above in the order pushed.
    layers.push_back(TileLayer{m_tileOptions});
    // Seldom changing: grid lines, circles, the distance line and the ground track.
    layers.push_back(PolylineLayer{_gridLines});
    if (_showGrid)
        layers.push_back(PolygonLayer{m_coverageCircles});
    layers.push_back(PolylineLayer{m_shortDistance});
    layers.push_back(PolylineLayer{m_groundTrackLines});
    layers.push_back(LayerBreak{});
    // Once a second while tracking: the arrow and the footprints.
    layers.push_back(PolylineLayer{m_shortArrow});
    layers.push_back(PolygonLayer{m_footprintList});
    layers.push_back(LayerBreak{});
    if (_showGrid)
        layers.push_back(MarkerLayer{m_workedGridDots});
    layers.push_back(MarkerLayer{_gridLabels});
    layers.push_back(LayerBreak{});
    layers.push_back(MarkerLayer{m_markerRun});
    // The stack is moved into the view, which gets a new one on each rebuild.
    m_mapView->setLayers(std::move(layers));
}
