#pragma once

#include "grid_locator/controllers/models/satellite_position.h"

#include "platform/map/geo_types.h"
#include "platform/map/map_layers.h"

#include <QList>
#include <QString>

// The map page's own geometry: the locator encoder, bearings, look angles, the direction arrow
// and the footprint-approach decision. Kept apart from the page so that the page and the tests
// share one copy; the parser, the decoder and the distance are CoordinateUtils' own.
class GridLocatorGeometry {
public:
    // "AA" to "RR99xx99" at 2, 4, 6 or 8 characters (8 at most); "INVALID" for a point outside
    // the globe or not finite, "ERROR" when a cell index cannot be formed.
    static QString _latLngToMaidenhead(const LatLng& point, int precision);
    // The initial great-circle bearing, north 0 and east 90, in 0 to below 360.
    static double _calculateBearingWithDateLine(const LatLng& from, const LatLng& to);
    // b - a taken the short way round, in -180..180.
    static double _calculateShortestLongitudeDifference(double a, double b);

    struct SlantRange {
        double slantRange = 0.0; // km
    };
    // The straight-line distance from the observer to the satellite on a sphere of 6371 km.
    // A satellite altitude that is not finite, 0 or less, or above 2000 km counts as 408 km; an
    // observer height that is not finite or outside -1..10 km counts as 0. Not finite: 0.
    static SlantRange _calculateAccurateISSDistance(const LatLng& device, const LatLng& satellite,
                                                    double satelliteAltitudeKm,
                                                    double observerHeightKm);
    // Degrees above the observer's horizon, with the same clean-up of the heights. 89 with the
    // satellite within 0.1 km of the observer; `fallback` (the last stable elevation) when the
    // result is not finite.
    static double _calculateProfessionalElevation(const LatLng& device, const LatLng& satellite,
                                                  double satelliteAltitudeKm,
                                                  double observerHeightKm, double fallback);

    static constexpr QRgb kArrowHighColor = 0xFF43A047; // above 10 degrees
    static constexpr QRgb kArrowLowColor = 0xFFFB8C00;  // above 0 degrees
    static constexpr QRgb kArrowBelowColor = 0xFFE53935;
    static constexpr double kArrowWidth = 4.0;
    // A short arrow from the device a quarter of the way towards the sub-satellite point, in
    // plain degrees: the shaft and the two strokes of its head, coloured by `elevation`. Empty
    // when a coordinate is not finite, when the device sits on the sub-satellite point, or when a
    // point of it would leave the globe.
    static QList<MapPolyline> _buildDirectionalArrow(const LatLng& device, const LatLng& satellite,
                                                     double elevation);

    // What the footprint-approach banner should do for the selected satellite's latest position.
    // The position must already be in ISSTrajectoryPredictor's history, whose heading and
    // projection this reads.
    enum class PassAlertAction { Start, Stop, Keep };
    static PassAlertAction _checkUpcomingFootprintPass(const SatellitePosition& position,
                                                       const LatLng& device, bool bannerActive);
};
