#include "web_mercator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Closest a projected latitude may come to a pole: there y goes to infinity.
constexpr double kPoleLimit = 89.9999;

// y of the projection against latitude at every hundredth of a degree, with its slope, for
// cubic Hermite interpolation.
class MercatorTable {
public:
    static constexpr double kStep = 0.01;
    static constexpr double kLimit = 85.06;
    static constexpr double kPerDegree = 1.0 / kStep; // a product, where a quotient costs more

    MercatorTable() {
        const int n = static_cast<int>(std::ceil(2 * kLimit / kStep)) + 1;
        m_y.resize(n);
        m_slope.resize(n);
        for (int i = 0; i < n; ++i) {
            const double lat = (-kLimit + i * kStep) * M_PI / 180.0;
            m_y[i] = 0.5 - std::atanh(std::sin(lat)) / (2.0 * M_PI);
            // dy/dlat = -sec(lat) / 2pi per radian, scaled to one step
            m_slope[i] = -1.0 / std::cos(lat) / (2.0 * M_PI) * (M_PI / 180.0) * kStep;
        }
    }
    bool covers(double lat) const { return lat > -kLimit && lat < kLimit; }
    double y(double lat) const {
        const double t = (lat + kLimit) * kPerDegree;
        const int i = std::min(static_cast<int>(t), static_cast<int>(m_y.size()) - 2);
        const double u = t - i, u2 = u * u, u3 = u2 * u;
        return (2 * u3 - 3 * u2 + 1) * m_y[i] + (u3 - 2 * u2 + u) * m_slope[i] +
               (-2 * u3 + 3 * u2) * m_y[i + 1] + (u3 - u2) * m_slope[i + 1];
    }

private:
    std::vector<double> m_y, m_slope;
};

} // namespace

void WebMercator::projectAll(const LatLng* points, size_t count, QPointF* out) {
    static const MercatorTable table;
    for (size_t i = 0; i < count; ++i) {
        const LatLng& p = points[i];
        out[i] = table.covers(p.latitude)
                     ? QPointF((p.longitude + 180.0) * (1.0 / 360.0), table.y(p.latitude))
                     : project(p);
    }
}

double WebMercator::worldSize(double zoom) {
    return kTileSize * std::exp2(zoom);
}

QPointF WebMercator::project(const LatLng& point) {
    const double lat = std::clamp(point.latitude, -kPoleLimit, kPoleLimit);
    const double s = std::sin(lat * M_PI / 180.0);
    const double x = (point.longitude + 180.0) / 360.0;
    // atanh(s), written with one logarithm: the shapes the map draws have thousands of points
    // each, and this is most of what projecting them costs.
    const double y = 0.5 - std::log((1.0 + s) / (1.0 - s)) / (4.0 * M_PI);
    return {x, y};
}

LatLng WebMercator::unproject(const QPointF& unit) {
    const double lon = unit.x() * 360.0 - 180.0;
    const double lat = std::atan(std::sinh(M_PI * (1.0 - 2.0 * unit.y()))) * 180.0 / M_PI;
    return {lat, lon};
}

QPointF WebMercator::latLngToPixel(const LatLng& point, double zoom) {
    return project(point) * worldSize(zoom);
}

LatLng WebMercator::pixelToLatLng(const QPointF& pixel, double zoom) {
    return unproject(pixel / worldSize(zoom));
}

double WebMercator::wrapLongitude(double longitude) {
    if (!std::isfinite(longitude) || (longitude >= -180.0 && longitude <= 180.0))
        return longitude;
    const double wrapped = std::fmod(longitude + 180.0, 360.0);
    return (wrapped < 0 ? wrapped + 360.0 : wrapped) - 180.0;
}
