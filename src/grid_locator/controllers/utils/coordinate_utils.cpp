/*
 * Turns locator or "lat, lon" text into points, measures great-circle distances across the date
 * line, keeps longitudes in range and builds 4321-point circles, a satellite's footprint among
 * them. Text goes through parseGridOrCoordinates, which reads two reals or falls back to
 * maidenheadToLatLng. A footprint turns an altitude into a horizon arc length and hands it to
 * generateGeodesicBoundary. The only shared state is a table of bearing sines and cosines, built
 * once on first use and read by every boundary.
 */
#include "grid_locator/controllers/utils/coordinate_utils.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// This is the mean radius, used for distances; boundaries use the equatorial radius below, so a
// boundary of r metres measures about 0.9989 r by calculateDistanceWithDateLine.
constexpr double kEarthRadiusKm = 6371.0;
constexpr double kBoundaryEarthRadiusM = 6378137.0;
constexpr double kDegToRad = M_PI / 180.0;
constexpr double kRadToDeg = 180.0 / M_PI;

// Bearings of the boundary in steps of 1/12 degree, 0 to 180 inclusive. The other half of the
// circle mirrors this one (sin(360 - t) = -sin t, cos(360 - t) = cos t).
constexpr int kHalfSteps = (CoordinateUtils::kBoundaryPointCount - 1) / 2; // 2160

// Index i holds bearing i/12 degrees, so index 2160 is due south; the values are the same for
// every centre and radius.
struct BearingTable {
    std::array<double, kHalfSteps + 1> sine;
    std::array<double, kHalfSteps + 1> cosine;
    BearingTable() {
        for (int i = 0; i <= kHalfSteps; ++i) {
            const double theta = i / 12.0 * M_PI / 180.0;
            sine[i] = std::sin(theta);
            cosine[i] = std::cos(theta);
        }
    }
};

// A function-local static, so the 4322 sines and cosines are computed once, on the first boundary,
// and initialised safely even from several threads.
const BearingTable& bearingTable() {
    static const BearingTable table;
    return table;
}

// Surrounding spaces are allowed, so " 52.5" reads; empty or non-numeric text gives nothing.
std::optional<double> readReal(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// This corrects one turn only: a = 170, b = -170 gives d = -340 and returns 20, so inputs within
// -180..180 give a step within -180..180.
double shortestDifference(double a, double b) {
    const double d = b - a;
    if (d > 180)
        return d - 360;
    if (d < -180)
        return d + 360;
    return d;
}

} // namespace

std::optional<LatLng> CoordinateUtils::parseGridOrCoordinates(const QString& text) {
    const QString trimmed = text.trimmed();
    // Without a comma, or when either part does not read or is out of range (e.g. "95, 10"), the
    // whole text goes to the locator reading below.
    if (trimmed.contains(QLatin1Char(','))) {
        const QStringList parts = trimmed.split(QLatin1Char(','));
        if (parts.size() == 2) {
            const auto latitude = readReal(parts[0]);
            const auto longitude = readReal(parts[1]);
            if (latitude && longitude && *latitude >= -90 && *latitude <= 90 &&
                *longitude >= -180 && *longitude <= 180)
                return LatLng{*latitude, *longitude};
        }
    }
    return maidenheadToLatLng(trimmed);
}

std::optional<LatLng> CoordinateUtils::maidenheadToLatLng(const QString& text) {
    // The text is uppercased, so "jo62" reads like "JO62".
    const QString grid = text.toUpper().trimmed();
    const qsizetype length = grid.size();
    if (length < 2)
        return std::nullopt;
    // The UTF-16 unit is taken as is, and no character is checked; a letter where a digit belongs
    // simply adds its code distance from '0'.
    auto code = [&grid](int index) { return double(grid.at(index).unicode()); };
    const double A = 'A';
    const double zero = '0';

    // For "JO62": J gives (9 * 20) - 180 = 0 and O gives (14 * 10) - 90 = 50; then 6 * 2 and 2 add
    // 12 and 2, and the centring below adds 1 and 0.5, giving (52.5, 13).
    double longitude = (code(0) - A) * 20 - 180;
    double latitude = (code(1) - A) * 10 - 90;
    if (length >= 4) {
        longitude += (code(2) - zero) * 2;
        latitude += code(3) - zero;
    }
    if (length >= 6) {
        longitude += (code(4) - A) / 12;
        latitude += (code(5) - A) / 24;
    }
    if (length >= 8) {
        longitude += (code(6) - zero) / 120;
        latitude += (code(7) - zero) / 240;
    }
    // The centring adds half a cell of the last pair read; for lengths 3, 5, 7 and above 8 the
    // result stays at a cell corner.
    switch (length) {
    case 2:
        latitude += 5;
        longitude += 10;
        break;
    case 4:
        latitude += 0.5;
        longitude += 1;
        break;
    case 6:
        latitude += 1.0 / 48;
        longitude += 1.0 / 24;
        break;
    case 8:
        latitude += 1.0 / 480;
        longitude += 1.0 / 240;
        break;
    default:
        break; // the south-west corner of the last complete pair
    }
    // Only the range is tested: "ZZ" gives longitude 25 * 20 - 180 + 10 = 330, which is rejected.
    if (!(latitude >= -90 && latitude <= 90) || !(longitude >= -180 && longitude <= 180))
        return std::nullopt;
    return LatLng{latitude, longitude};
}

double CoordinateUtils::calculateDistanceWithDateLine(const LatLng& a, const LatLng& b) {
    // Taking the shortest step makes (0, 179) to (0, -179) a 2-degree gap rather than 358.
    const double dLon = shortestDifference(a.longitude, b.longitude) * kDegToRad;
    const double dLat = (b.latitude - a.latitude) * kDegToRad;
    const double sinLat = std::sin(dLat / 2);
    const double sinLon = std::sin(dLon / 2);
    // Rounding can take h a hair past 1 for nearly antipodal points, where sqrt(1 - h) would
    // give NaN in place of half the circumference.
    const double h =
        std::clamp(sinLat * sinLat + std::cos(a.latitude * kDegToRad) *
                                         std::cos(b.latitude * kDegToRad) * sinLon * sinLon,
                   0.0, 1.0);
    return 2 * std::atan2(std::sqrt(h), std::sqrt(1 - h)) * kEarthRadiusKm;
}

double CoordinateUtils::normalizeLongitude(std::optional<double> previousLongitude,
                                           double longitude) {
    // previousLongitude is read only for NaN or infinity; a finite longitude is clamped, never
    // wrapped.
    if (!std::isfinite(longitude))
        return previousLongitude.value_or(0.0);
    return std::clamp(longitude, -180.0, 180.0);
}

double CoordinateUtils::wrapLongitude(double longitude) {
    if (!std::isfinite(longitude))
        return longitude;
    // This subtracts whole turns: 190 gives 190 - 360 * ceil(10/360) = -170, and 540 gives 180.
    if (longitude > 180)
        return longitude - 360 * std::ceil((longitude - 180) / 360);
    if (longitude < -180)
        return longitude + 360 * std::ceil((-180 - longitude) / 360);
    return longitude;
}

QList<LatLng> CoordinateUtils::generateGeodesicBoundary(const LatLng& centre, double radiusMetres) {
    const BearingTable& table = bearingTable();
    // Delta is the radius as an angle at the centre, in radians.
    const double delta = radiusMetres / kBoundaryEarthRadiusM;
    const double phi1 = centre.latitude * kDegToRad;
    const double lambda1 = centre.longitude * kDegToRad;
    const double sinPhi1 = std::sin(phi1);
    const double cosPhi1 = std::cos(phi1);
    const double sinDelta = std::sin(delta);
    const double cosDelta = std::cos(delta);

    // Point 4320 - i lies at bearing 360 - i/12: the same latitude, the longitude offset
    // negated. Only the first half (and the point at 180) needs the trigonometry.
    QList<LatLng> points(kBoundaryPointCount);
    LatLng* out = points.data();
    for (int i = 0; i <= kHalfSteps; ++i) {
        const double sinPhi2 =
            std::clamp(sinPhi1 * cosDelta + cosPhi1 * sinDelta * table.cosine[i], -1.0, 1.0);
        const double phi2 = std::asin(sinPhi2);
        // sin(asin(x)) is x: the boundary has thousands of points, and every call counts.
        const double offset =
            std::atan2(table.sine[i] * sinDelta * cosPhi1, cosDelta - sinPhi1 * sinPhi2);
        const double latitude = phi2 * kRadToDeg;
        // Point i is the east-going half; for i = 0 the mirror index is 4320, which closes the
        // ring at bearing 0. The point at 180 is its own mirror, so it is written once.
        out[i] = {latitude, (lambda1 + offset) * kRadToDeg};
        if (i != kHalfSteps)
            out[kBoundaryPointCount - 1 - i] = {latitude, (lambda1 - offset) * kRadToDeg};
    }
    return points;
}

QList<LatLng> CoordinateUtils::generateSatelliteFootprint(const LatLng& centre, double altitudeKm) {
    constexpr double kEquatorialKm = 6378.137;
    // The arc from the sub-satellite point to the horizon is acos(R / (R + h)) times R, in metres;
    // at altitude 0 it is 0, and every point lies on the centre.
    const double radius =
        std::acos(kEquatorialKm / (altitudeKm + kEquatorialKm)) * kEquatorialKm * 1000;
    return generateGeodesicBoundary(centre, radius);
}
