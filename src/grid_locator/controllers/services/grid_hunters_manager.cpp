#include "grid_locator/controllers/services/grid_hunters_manager.h"

#include "app/settings/preference_keys.h"
#include "grid_locator/controllers/utils/coordinate_utils.h"
#include "grid_locator/grid_locator_logging.h"
#include "qso/qso_record.h"
#include "qso/qso_storage_manager.h"

#include "platform/preferences.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <cmath>
#include <exception>

namespace {

QColor withOpacity(QRgb rgb, double opacity) {
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(opacity);
    return c;
}

MarkerPainter dotPainter(int diameter) {
    return MarkerPainter([diameter](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        const double border = diameter > 8 ? 1.5 : 1.0;
        const QPointF c = box.center();
        const double r = diameter / 2.0 - border / 2;
        // The shadow: black at alpha 77, one unit down, softened over two units.
        p.setPen(Qt::NoPen);
        for (int i = 2; i >= 1; --i) {
            p.setBrush(QColor(0, 0, 0, 77 / (i + 1)));
            p.drawEllipse(c + QPointF(0, 1), r + i * 0.5, r + i * 0.5);
        }
        p.setBrush(QColor(0, 0, 0, 77));
        p.drawEllipse(c + QPointF(0, 1), r, r);
        p.setBrush(QColor(0x21, 0x96, 0xF3, 153));
        p.setPen(QPen(QColor(255, 255, 255, 204), border));
        p.drawEllipse(c, r, r);
    });
}

} // namespace

GridHuntersManager* GridHuntersManager::_instance() {
    static auto* instance = new GridHuntersManager;
    return instance;
}

void GridHuntersManager::loadSettings() {
    try {
        const Preferences* prefs = Preferences::instance();
        isEnabled = prefs->getBool(PrefKeys::gridHuntingEnabled).value_or(false);
        placeWorkedGrids = prefs->getBool(PrefKeys::placeWorkedGrids).value_or(false);
        placeCoverageCircles = prefs->getBool(PrefKeys::placeCoverageCircles).value_or(false);
        placeGridLines = prefs->getBool(PrefKeys::placeGridLines).value_or(false);
        const QString home = prefs->getString(PrefKeys::defaultGridLocation).value_or(QString());
        // An empty text keeps the home; one that cannot be read removes it.
        if (!home.isEmpty())
            m_homeLocation = CoordinateUtils::parseGridOrCoordinates(home);
    } catch (const std::exception& e) {
        qCWarning(lcGridLocator) << "grid-hunting settings unreadable:" << e.what();
    }
}

void GridHuntersManager::loadWorkedGrids() {
    QSet<QString> grids;
    if (!isEnabled) {
        setWorkedGrids(grids);
        return;
    }
    const QString path = QsoStorageManager::_instance()->_getQsoFile();
    if (path.isEmpty()) {
        qCInfo(lcGridLocator) << "worked grids: no documents folder";
        setWorkedGrids(grids);
        return;
    }
    QFile file(path);
    if (!file.exists()) {
        setWorkedGrids(grids);
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcGridLocator) << "worked grids: log unreadable:" << file.errorString();
        setWorkedGrids(grids);
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        qCWarning(lcGridLocator) << "worked grids: the log is no JSON array";
        setWorkedGrids(grids);
        return;
    }
    const QJsonArray records = doc.array();
    for (const QJsonValue& record : records) {
        if (!record.isObject()) {
            qCWarning(lcGridLocator) << "worked grids: a log entry is no record; read stopped";
            break;
        }
        const QString grid =
            QsoRecord::textForm(record.toObject().value(QLatin1String("grid"))).toUpper();
        if (grid.size() >= 4)
            grids.insert(grid.left(4));
    }
    setWorkedGrids(std::move(grids));
}

void GridHuntersManager::setWorkedGrids(QSet<QString> grids) {
    if (grids == m_workedGrids)
        return;
    m_workedGrids = std::move(grids);
    ++m_gridsVersion;
}

void GridHuntersManager::refresh() {
    loadSettings();
    loadWorkedGrids();
}

void GridHuntersManager::clear() {
    setWorkedGrids({});
    m_homeLocation.reset();
}

std::optional<LatLng> GridHuntersManager::getGridCenter(const QString& square) {
    if (square.size() != 4)
        return std::nullopt;
    return CoordinateUtils::maidenheadToLatLng(square + QStringLiteral("mm"));
}

int GridHuntersManager::dotDiameter(double zoom) {
    if (zoom >= 10)
        return 16;
    if (zoom >= 8)
        return 14;
    if (zoom >= 6)
        return 12;
    if (zoom >= 4)
        return 10;
    if (zoom >= 2)
        return 8;
    return 6;
}

double GridHuntersManager::circleBorderWidth(double zoom) {
    return zoom < 3 ? 0.1 : zoom < 5 ? 0.3 : 0.5;
}

QList<MapMarker> GridHuntersManager::buildWorkedGridMarkers(bool gridOn, double zoom) {
    if (!isEnabled || !placeWorkedGrids || !gridOn || m_workedGrids.isEmpty())
        return {};
    const int diameter = dotDiameter(zoom);
    if (m_dotsVersion == m_gridsVersion && m_dotsDiameter == diameter)
        return m_dots;
    MarkerPainter& painter = m_dotPainters[diameter];
    if (!painter)
        painter = dotPainter(diameter);
    // In a fixed order, so that the same squares give the same list.
    QStringList squares(m_workedGrids.begin(), m_workedGrids.end());
    squares.sort();
    QList<MapMarker> dots;
    dots.reserve(squares.size());
    for (const QString& square : squares)
        if (const std::optional<LatLng> centre = getGridCenter(square))
            dots.append(MapMarker{*centre, QSizeF(diameter, diameter), painter, {}});
    m_dots = dots;
    m_dotsVersion = m_gridsVersion;
    m_dotsDiameter = diameter;
    return m_dots;
}

QList<MapPolygon> GridHuntersManager::buildCoverageCircles(bool gridOn, double zoom) {
    if (!isEnabled || !placeCoverageCircles || !gridOn || !m_homeLocation)
        return {};
    const double border = circleBorderWidth(zoom);
    if (m_ringHome != m_homeLocation) {
        m_ringHome = m_homeLocation;
        m_innerRing =
            CoordinateUtils::generateGeodesicBoundary(*m_homeLocation, kInnerRadiusMetres);
        m_outerRing =
            CoordinateUtils::generateGeodesicBoundary(*m_homeLocation, kOuterRadiusMetres);
        m_circlesBorder = -1;
    }
    if (m_circlesBorder != border) {
        m_circlesBorder = border;
        m_circles = {MapPolygon{m_innerRing, withOpacity(kInnerColour, 0.10),
                                withOpacity(kInnerColour, 0.50), border},
                     MapPolygon{m_outerRing, withOpacity(kOuterColour, 0.05),
                                withOpacity(kOuterColour, 0.40), border}};
    }
    return m_circles;
}
