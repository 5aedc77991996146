/*
 * Turns sky positions into screen points: an azimuth becomes a screen angle a quarter-turn back,
 * and an elevation becomes a distance that shrinks linearly towards the centre. peakPoint combines
 * pointAt and elevationDistance. A pass's peak azimuth comes from its az/el samples when there are
 * any, or else from the midpoint between its AOS and LOS azimuths. The peak's label text and
 * colour depend only on the maximum elevation.
 */
#include "passes/sky_plot_geometry.h"

#include "passes/pass_reading.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kArrowTip = 36.0;
constexpr double kArrowBase = 18.0;
constexpr double kArrowHalfWidth = 6.0;

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

QPointF SkyPlotGeometry::pointAt(const QPointF& centre, double azimuth, double distance) {
    // Azimuth 0 becomes screen angle -90°, which points straight up because y grows downwards.
    // Azimuth 90 becomes angle 0, which points right.
    const double t = radians(azimuth - 90.0);
    return centre + QPointF(distance * std::cos(t), distance * std::sin(t));
}

double SkyPlotGeometry::elevationDistance(double radius, double elevation) {
    return radius * (90.0 - elevation) / 90.0;
}

double SkyPlotGeometry::peakAzimuth(double aosAzimuth, double losAzimuth,
                                    const PassRecord* azElTime) {
    // A null pointer, a non-array value and an empty array all take the arc-midpoint path.
    const bool hasSamples = azElTime && azElTime->is_array() && !azElTime->empty();
    if (!hasSamples) {
        // Wrapping the difference into -180..180 picks the shorter arc. For AOS 350 and LOS 10: d
        // = -340 + 360 = 20, so p = 360, which wraps to 0.
        double d = losAzimuth - aosAzimuth;
        if (d > 180.0)
            d -= 360.0;
        if (d < -180.0)
            d += 360.0;
        double p = aosAzimuth + d / 2.0;
        if (p < 0.0)
            p += 360.0;
        else if (p >= 360.0)
            p -= 360.0;
        return p;
    }
    double peak = aosAzimuth;
    // Because best starts at 0, only a sample above the horizon can replace the AOS azimuth. The
    // strict > keeps the first of several equal maxima.
    double best = 0.0;
    for (const auto& sample : *azElTime) {
        // Malformed samples are skipped, not treated as a failure, so one bad entry cannot hide
        // the peak of the others.
        if (!sample.is_array() || sample.size() < 2 || !sample[0].is_number() ||
            !sample[1].is_number())
            continue;
        const double elevation = sample[1].get<double>();
        if (elevation > best) {
            best = elevation;
            peak = sample[0].get<double>();
        }
    }
    return peak;
}

QPointF SkyPlotGeometry::peakPoint(const QPointF& centre, double radius, double peakAzimuth,
                                   double maxElevation) {
    const double e = std::clamp(maxElevation, 0.0, 90.0);
    return pointAt(centre, peakAzimuth, elevationDistance(radius, e));
}

QPolygonF SkyPlotGeometry::arrowTriangle(const QPointF& from, const QPointF& to) {
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const QPointF u(std::cos(angle), std::sin(angle));
    const QPointF n(-u.y(), u.x());
    const QPointF base = from + kArrowBase * u;
    return QPolygonF(
        {from + kArrowTip * u, base + kArrowHalfWidth * n, base - kArrowHalfWidth * n});
}

QString SkyPlotGeometry::peakLabel(double maxElevation) {
    return PassReading::_formatElevation(maxElevation);
}

QColor SkyPlotGeometry::peakLabelColor(double maxElevation) {
    if (maxElevation >= 50.0)
        return QColor::fromRgba(0xFF4CAF50);
    if (maxElevation >= 25.0)
        return QColor::fromRgba(0xFF2196F3);
    if (maxElevation >= 10.0)
        return QColor::fromRgba(0xFFFF5722);
    return QColor::fromRgba(0xFFF44336);
}
