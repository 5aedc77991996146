#include "grid_locator/controllers/utils/iss_trajectory_predictor.h"

#include "grid_locator/controllers/utils/coordinate_utils.h"

#include "app/catalogue/satellite_defaults.h"

#include <algorithm>
#include <cmath>

namespace {

// One turn of 360 at most, as two neighbouring positions can only straddle the date line once.
double longitudeStep(double from, double to) {
    const double d = to - from;
    if (d > 180)
        return d - 360;
    if (d < -180)
        return d + 360;
    return d;
}

// std::clamp with its bounds crossed is undefined; an orbit table entry of 0 must not be.
double bound(double value, double limit) {
    return std::max(-limit, std::min(limit, value));
}

} // namespace

void ISSTrajectoryPredictor::addPosition(const SatellitePosition& position) {
    _recentPositions.append(position);
    while (_recentPositions.size() > kHistorySize)
        _recentPositions.removeFirst();
}

ISSTrajectoryPredictor::VelocityVector ISSTrajectoryPredictor::calculateVelocityVector() {
    const VelocityVector fallback{0.0, 0.1};
    const qsizetype n = _recentPositions.size();
    if (n < 3)
        return fallback;
    const SatellitePosition& p1 = _recentPositions.at(n - 3);
    const SatellitePosition& p2 = _recentPositions.at(n - 2);
    const SatellitePosition& p3 = _recentPositions.at(n - 1);
    // Whole seconds, truncated towards zero.
    const qint64 t1 = (p2.epochMs() - p1.epochMs()) / 1000;
    const qint64 t2 = (p3.epochMs() - p2.epochMs()) / 1000;
    if (t1 <= 0 || t2 <= 0)
        return fallback;
    const LatLng& a = p1.position();
    const LatLng& b = p2.position();
    const LatLng& c = p3.position();
    VelocityVector v;
    v.latChange =
        ((b.latitude - a.latitude) / double(t1) + (c.latitude - b.latitude) / double(t2)) / 2;
    v.lngChange = (longitudeStep(a.longitude, b.longitude) / double(t1) +
                   longitudeStep(b.longitude, c.longitude) / double(t2)) /
                  2;
    return v;
}

LatLng ISSTrajectoryPredictor::predictPosition(const SatellitePosition& position,
                                               int secondsAhead) {
    const QList<double> params = SatelliteData::getOrbitalParams(position.name());
    const double inclination = params.value(0);
    const double periodMinutes = params.value(1);
    // A retrograde orbit (above 90 degrees, most of the catalogue's sun-synchronous ones) reaches
    // 180 minus its inclination in latitude; the inclination itself would send it past the pole.
    const double amplitude = inclination > 90 ? 180 - inclination : inclination;
    const double latitude = position.position().latitude;

    const double phi0 = std::asin(bound(latitude / amplitude, 1.0));
    const double phase = calculateVelocityVector().latChange >= 0 ? phi0 : M_PI - phi0;
    const double periodSeconds = 60 * periodMinutes;
    double predictedLatitude =
        amplitude * std::sin(phase + 2 * M_PI * secondsAhead / periodSeconds);
    predictedLatitude = bound(predictedLatitude, amplitude);
    const double predictedLongitude = CoordinateUtils::wrapLongitude(
        position.position().longitude + 360.0 * secondsAhead / periodSeconds);
    return {predictedLatitude, predictedLongitude};
}

void ISSTrajectoryPredictor::clear() {
    _recentPositions.clear();
}
