#pragma once

#include "platform/map/geo_types.h"
#include "platform/map/map_layers.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The grid hunters' share of the map: the four grid-hunting switches, the worked squares taken
// from the QSO log and the home position, and the drawings made from them (a dot on each worked
// square, two reach circles round home). One instance for the process.
//
// The drawings are kept: while their inputs stay the same, the builders answer the very lists
// and painters of the call before, so the map view keeps what it has drawn.
class GridHuntersManager {
public:
    static GridHuntersManager* _instance();

    bool isEnabled = false;            // "grid_hunting_enabled"
    bool placeWorkedGrids = false;     // "place_worked_grids"
    bool placeCoverageCircles = false; // "place_coverage_circles"
    bool placeGridLines = false;       // "place_grid_lines"

    const QSet<QString>& workedGrids() const { return m_workedGrids; }
    std::optional<LatLng> homeLocation() const { return m_homeLocation; }

    // The switches and the home position from the preferences; a failure keeps what was set.
    void loadSettings();
    // The worked squares from the QSO log at QsoStorageManager's path; only while hunting is
    // enabled. A log that cannot be read keeps what was collected before the fault.
    void loadWorkedGrids();
    void refresh();
    // Forgets the worked squares and the home position.
    void clear();

    // The centre of sub-square "mm" of a four-character square.
    static std::optional<LatLng> getGridCenter(const QString& square);
    static int dotDiameter(double zoom);
    static double circleBorderWidth(double zoom);

    QList<MapMarker> buildWorkedGridMarkers(bool gridOn, double zoom);
    QList<MapPolygon> buildCoverageCircles(bool gridOn, double zoom);

    static constexpr double kInnerRadiusMetres = 6000000;
    static constexpr double kOuterRadiusMetres = 7000000;
    static constexpr QRgb kInnerColour = 0xFF409743;
    static constexpr QRgb kOuterColour = 0xFFFFBA3B;

private:
    void setWorkedGrids(QSet<QString> grids);

    QSet<QString> m_workedGrids;
    std::optional<LatLng> m_homeLocation;
    quint64 m_gridsVersion = 0; // counts changes of the worked squares

    // The dots as last built, and what they were built from.
    QList<MapMarker> m_dots;
    quint64 m_dotsVersion = ~quint64(0);
    int m_dotsDiameter = -1;
    QHash<int, MarkerPainter> m_dotPainters; // by diameter

    // The two rings round the home they were made for, and the polygons at a border width.
    std::optional<LatLng> m_ringHome;
    QList<LatLng> m_innerRing, m_outerRing;
    QList<MapPolygon> m_circles;
    double m_circlesBorder = -1;
};
