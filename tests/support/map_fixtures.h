#pragma once

#include "platform/map/geo_types.h"

#include <QList>

#include <cmath>

// A circle on the sphere drawn the way the map page draws its footprints and coverage circles:
// 4,321 points, one every 1/12 degree of bearing, longitudes not wrapped (so a circle around a
// pole jumps by 360 degrees where the bearing passes 180). Used by the map view's tests, its
// benchmark and its demo, so all three draw the same load.
inline QList<LatLng> geodesicRing(const LatLng& centre, double metres) {
    QList<LatLng> out;
    out.reserve(4321);
    const double d = metres / 6378137.0;
    const double f1 = centre.latitude * M_PI / 180.0, l1 = centre.longitude * M_PI / 180.0;
    for (int i = 0; i <= 4320; ++i) {
        const double t = i / 12.0 * M_PI / 180.0;
        const double f2 =
            std::asin(std::sin(f1) * std::cos(d) + std::cos(f1) * std::sin(d) * std::cos(t));
        const double l2 = l1 + std::atan2(std::sin(t) * std::sin(d) * std::cos(f1),
                                          std::cos(d) - std::sin(f1) * std::sin(f2));
        out.append({f2 * 180.0 / M_PI, l2 * 180.0 / M_PI});
    }
    return out;
}
