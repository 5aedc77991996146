#pragma once

#include "platform/map/geo_types.h"

#include <QList>
#include <QString>

#include <optional>

// Locators, distances and circles of the map. Pure functions on points in degrees; none keeps
// state or fails towards the caller.
//
// The locator reading here is looser than GridConverter's (the pass pages'): no character is
// checked, any length of 2 or more is read (at most 8 characters), half a cell is added only for
// lengths 2, 4, 6 and 8, and only the range of the result is tested.
class CoordinateUtils {
public:
    // "latitude, longitude" (exactly two decimal reals in range), else the text as a locator.
    static std::optional<LatLng> parseGridOrCoordinates(const QString& text);
    static std::optional<LatLng> maidenheadToLatLng(const QString& text);

    // Haversine on a sphere of 6371 km, the longitude difference taken across the date line.
    static double calculateDistanceWithDateLine(const LatLng& a, const LatLng& b);

    // The longitude to show for a satellite's next point: a non-finite longitude keeps the
    // previous one (0 without one); a finite one is clamped into -180..180. A jump of more than
    // 300 degrees from the previous longitude (a date-line crossing between two points) also
    // gives the clamped new longitude: keeping the old one would make it the next "previous"
    // and hold the satellite at the date line for good.
    static double normalizeLongitude(std::optional<double> previousLongitude, double longitude);

    // A circle of `radiusMetres` on a sphere of 6378137 m: 4321 points, one every 1/12 degree
    // of bearing from north (the first and the last both at bearing 0). Longitudes are not
    // wrapped, so a circle across the date line goes past +-180 and one around a pole ends
    // 360 degrees from where it started.
    static QList<LatLng> generateGeodesicBoundary(const LatLng& centre, double radiusMetres);
    // The horizon circle of a satellite at `altitudeKm` above `centre` (2222.94 km at 408 km).
    static QList<LatLng> generateSatelliteFootprint(const LatLng& centre, double altitudeKm);

    // A longitude brought into -180..180 by whole turns (180 and -180 stay as they are);
    // a non-finite value is returned unchanged.
    static double wrapLongitude(double longitude);

    static constexpr int kBoundaryPointCount = 4321;
};
