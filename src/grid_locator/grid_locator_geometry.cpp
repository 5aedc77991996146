/*
 * Spherical geometry for the locator map: Maidenhead locators from coordinates, bearings and
 * longitude differences across the date line, slant range and elevation from the device to a
 * satellite, a short arrow towards it and the footprint-banner decision. Range and elevation share
 * lookVectors(), which puts both points on a 6371 km sphere, raising the satellite by its altitude
 * and the observer by its height. Bad input ends in a sentinel text, a fallback, an empty list or
 * Keep rather than being passed on.
 */
#include "grid_locator/grid_locator_geometry.h"

#include "grid_locator/controllers/utils/coordinate_utils.h"
#include "grid_locator/controllers/utils/iss_trajectory_predictor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kDegToRad = M_PI / 180.0;
constexpr double kRadToDeg = 180.0 / M_PI;
constexpr double kSphereKm = 6371.0;
constexpr double kDefaultAltitudeKm = 408.0;

struct Vec3 {
    double x, y, z;
};

Vec3 onSphere(const LatLng& point, double radius) {
    const double phi = point.latitude * kDegToRad;
    const double lambda = point.longitude * kDegToRad;
    return {radius * std::cos(phi) * std::cos(lambda), radius * std::cos(phi) * std::sin(lambda),
            radius * std::sin(phi)};
}

double satelliteAltitude(double km) {
    // Non-finite altitudes and those outside (0, 2000] km become 408 km; e.g. 0 and 35786 both
    // give 408.
    return (!std::isfinite(km) || km <= 0 || km > 2000) ? kDefaultAltitudeKm : km;
}

double observerHeight(double km) {
    return (!std::isfinite(km) || km < -1 || km > 10) ? 0.0 : km;
}

// Observer O and the line of sight D = S - O.
struct LookVectors {
    Vec3 observer;
    Vec3 sight;
    double length;
};

LookVectors lookVectors(const LatLng& device, const LatLng& satellite, double satelliteAltitudeKm,
                        double observerHeightKm) {
    const Vec3 o = onSphere(device, kSphereKm + observerHeight(observerHeightKm));
    const Vec3 s = onSphere(satellite, kSphereKm + satelliteAltitude(satelliteAltitudeKm));
    const Vec3 d{s.x - o.x, s.y - o.y, s.z - o.z};
    return {o, d, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z)};
}

bool finitePoint(const LatLng& p) {
    return std::isfinite(p.latitude) && std::isfinite(p.longitude);
}

} // namespace

QString GridLocatorGeometry::_latLngToMaidenhead(const LatLng& point, int precision) {
    const double latitude = point.latitude;
    const double longitude = point.longitude;
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || latitude < -90 || latitude > 90 ||
        longitude < -180 || longitude > 180)
        return QStringLiteral("INVALID");

    bool failed = false;
    // cell() floors a quotient to a character index and clamps it into 0..last, so an exact upper
    // edge (latitude 90 gives 180/10 = 18) lands in the last field R; a non-finite value sets
    // failed.
    auto cell = [&failed](double quotient, int last) {
        const double whole = std::floor(quotient);
        if (!std::isfinite(whole)) {
            failed = true;
            return 0;
        }
        return int(std::clamp(whole, 0.0, double(last)));
    };

    QString out;
    // E.g. 40.7128, -74.0060: 105.994/20 gives 5 (F), 130.7128/10 gives 13 (N); the next pairs
    // give 2 and 0, then 23 (x) and 17 (r), then 9 and 1, so precision 8 yields FN20xr91.
    const int i = cell((longitude + 180) / 20, 17);
    const int j = cell((latitude + 90) / 10, 17);
    out += QChar('A' + i);
    out += QChar('A' + j);
    if (failed)
        return QStringLiteral("ERROR");
    // Precision works in steps of two: 2 or less gives the field, 3 to 4 the square, 5 to 6 the
    // subsquare and anything above 6 all eight characters.
    if (precision <= 2)
        return out;

    double lonRest = longitude + 180 - 20 * i;
    double latRest = latitude + 90 - 10 * j;
    const int k = cell(lonRest / 2, 9);
    const int l = cell(latRest, 9);
    out += QChar('0' + k);
    out += QChar('0' + l);
    if (failed)
        return QStringLiteral("ERROR");
    if (precision <= 4)
        return out;

    lonRest -= 2 * k;
    latRest -= l;
    const int m = cell(lonRest / (1.0 / 12), 23);
    const int n = cell(latRest / (1.0 / 24), 23);
    out += QChar('a' + m);
    out += QChar('a' + n);
    if (failed)
        return QStringLiteral("ERROR");
    if (precision <= 6)
        return out;

    lonRest -= m / 12.0;
    latRest -= n / 24.0;
    const int o = cell(lonRest / (1.0 / 120), 9);
    const int p = cell(latRest / (1.0 / 240), 9);
    out += QChar('0' + o);
    out += QChar('0' + p);
    if (failed)
        return QStringLiteral("ERROR");
    return out;
}

double GridLocatorGeometry::_calculateBearingWithDateLine(const LatLng& from, const LatLng& to) {
    const double dLambda =
        _calculateShortestLongitudeDifference(from.longitude, to.longitude) * kDegToRad;
    const double phi1 = from.latitude * kDegToRad;
    const double phi2 = to.latitude * kDegToRad;
    const double theta = std::atan2(std::sin(dLambda) * std::cos(phi2),
                                    std::cos(phi1) * std::sin(phi2) -
                                        std::sin(phi1) * std::cos(phi2) * std::cos(dLambda));
    // atan2 gives -180..180; adding 360 and taking fmod maps it into [0, 360), e.g. -90 becomes
    // 270.
    return std::fmod(theta * kRadToDeg + 360, 360);
}

double GridLocatorGeometry::_calculateShortestLongitudeDifference(double a, double b) {
    // Returns b - a folded with a single step of 360; e.g. from 170 to -170 the raw -340 becomes
    // 20, the short way east across the date line.
    const double d = b - a;
    if (d > 180)
        return d - 360;
    if (d < -180)
        return d + 360;
    return d;
}

GridLocatorGeometry::SlantRange
GridLocatorGeometry::_calculateAccurateISSDistance(const LatLng& device, const LatLng& satellite,
                                                   double satelliteAltitudeKm,
                                                   double observerHeightKm) {
    const double length =
        lookVectors(device, satellite, satelliteAltitudeKm, observerHeightKm).length;
    return {std::isfinite(length) ? length : 0.0};
}

double GridLocatorGeometry::_calculateProfessionalElevation(const LatLng& device,
                                                            const LatLng& satellite,
                                                            double satelliteAltitudeKm,
                                                            double observerHeightKm,
                                                            double fallback) {
    const LookVectors v = lookVectors(device, satellite, satelliteAltitudeKm, observerHeightKm);
    // Closer than 0.1 km the sight line has no usable direction, so the satellite counts as almost
    // overhead.
    if (v.length < 0.1)
        return 89.0;
    const Vec3& o = v.observer;
    const double oLength = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
    // The sight vector's part along the observer's radius (the local vertical), divided by its
    // length, is the sine of the elevation; the clamp keeps asin from rounding just past ±1.
    const double up = (v.sight.x * o.x + v.sight.y * o.y + v.sight.z * o.z) / oLength;
    const double sine = up / v.length;
    if (!std::isfinite(sine))
        return fallback;
    const double elevation = std::asin(std::clamp(sine, -1.0, 1.0)) * kRadToDeg;
    return std::isfinite(elevation) ? elevation : fallback;
}

QList<MapPolyline> GridLocatorGeometry::_buildDirectionalArrow(const LatLng& device,
                                                               const LatLng& satellite,
                                                               double elevation) {
    if (!finitePoint(device) || !finitePoint(satellite))
        return {};
    const double dLon =
        _calculateShortestLongitudeDifference(device.longitude, satellite.longitude);
    // The tip lies a quarter of the way to the satellite, crossing the date line the short way:
    // device at 170, satellite at -170 puts it at 175.
    const LatLng tip{device.latitude + 0.25 * (satellite.latitude - device.latitude),
                     CoordinateUtils::wrapLongitude(device.longitude + 0.25 * dLon)};

    const QColor color = QColor::fromRgba(elevation > 10  ? kArrowHighColor
                                          : elevation > 0 ? kArrowLowColor
                                                          : kArrowBelowColor);

    const double shaftLat = tip.latitude - device.latitude;
    const double shaftLon = _calculateShortestLongitudeDifference(device.longitude, tip.longitude);
    const double length = std::sqrt(shaftLat * shaftLat + shaftLon * shaftLon);
    // Written as a negated test so that a NaN length is rejected as well.
    if (!(length >= 0.0001))
        return {};

    // Both barbs start 15% of the shaft back from the tip and are set off on either side,
    // perpendicular to the shaft, by half that head length.
    const double head = 0.15 * length;
    const double uLat = shaftLat / length;
    const double uLon = shaftLon / length;
    const LatLng base{tip.latitude - head * uLat, tip.longitude - head * uLon};
    const LatLng left{base.latitude + 0.5 * head * -uLon,
                      CoordinateUtils::wrapLongitude(base.longitude + 0.5 * head * uLat)};
    const LatLng right{base.latitude + 0.5 * head * uLon,
                       CoordinateUtils::wrapLongitude(base.longitude + 0.5 * head * -uLat)};

    for (const LatLng& p : {device, tip, left, right}) {
        if (!finitePoint(p) || p.latitude < -90 || p.latitude > 90)
            return {};
    }
    auto line = [&color](const LatLng& a, const LatLng& b) {
        MapPolyline polyline;
        polyline.points = {a, b};
        polyline.color = color;
        polyline.width = kArrowWidth;
        return polyline;
    };
    return {line(device, tip), line(tip, left), line(tip, right)};
}

GridLocatorGeometry::PassAlertAction
GridLocatorGeometry::_checkUpcomingFootprintPass(const SatellitePosition& position,
                                                 const LatLng& device, bool bannerActive) {
    const LatLng satellite = position.position();
    const double footprintKm = position.footprintRadius() * 111;
    const double d0 = CoordinateUtils::calculateDistanceWithDateLine(device, satellite);

    double closest = std::numeric_limits<double>::infinity();
    double at30 = std::numeric_limits<double>::quiet_NaN();
    // The predicted track is sampled at t = 15, 30, … 300 (20 samples), each as the device's
    // distance from the footprint edge, negative inside; the t = 30 sample is kept to judge the
    // trend.
    for (int t = 15; t <= 300; t += 15) {
        const LatLng ahead = ISSTrajectoryPredictor::predictPosition(position, t);
        const double e =
            CoordinateUtils::calculateDistanceWithDateLine(device, ahead) - footprintKm;
        if (t == 30)
            at30 = e;
        closest = std::min(closest, e);
    }
    // Nothing sound to decide on: the banner stays as it is.
    if (!std::isfinite(d0) || !std::isfinite(closest) || !std::isfinite(at30))
        return PassAlertAction::Keep;

    const ISSTrajectoryPredictor::VelocityVector v =
        ISSTrajectoryPredictor::calculateVelocityVector();
    // Heading is the direction of travel from the velocity's latitude and longitude changes, 0
    // north and 90 east; bearing runs from the satellite to the device.
    const double heading = std::fmod(std::atan2(v.lngChange, v.latChange) * kRadToDeg + 360, 360);
    const double bearing = _calculateBearingWithDateLine(satellite, device);
    // The angle between them is folded into 0..180: bearing 350 and heading 10 give 340, then 20.
    double delta = std::abs(bearing - heading);
    if (delta > 180)
        delta = 360 - delta;

    // Approaching needs the device within 90 degrees of the heading and the edge nearer at t = 30
    // than now, e.g. 150 km now and 120 km at t = 30.
    const bool approaching = delta <= 90 && d0 - footprintKm > at30;
    // Alert when the track comes within 30 km of the footprint, or within 80 km while approaching.
    const bool alert = closest <= 30 || (closest <= 80 && approaching);
    if (alert && !bannerActive)
        return PassAlertAction::Start;
    // While it is still approaching and the edge is within 200 km, the banner stays up even after
    // the alert lapses.
    if (!alert && bannerActive && (d0 - footprintKm > 200 || !approaching))
        return PassAlertAction::Stop;
    return PassAlertAction::Keep;
}
