#pragma once

#include <QMetaType>

// A point on the map: latitude and longitude in degrees, north and east positive. Longitudes are
// not wrapped: a ring across the date line may carry 190 for 170 W, and the map draws it there.
struct LatLng {
    double latitude = 0.0;
    double longitude = 0.0;

    friend bool operator==(const LatLng& a, const LatLng& b) {
        return a.latitude == b.latitude && a.longitude == b.longitude;
    }
    friend bool operator!=(const LatLng& a, const LatLng& b) { return !(a == b); }
};

// A latitude/longitude rectangle. West is always below east; both may lie past +-180 when the
// view shows the world's repeated copies.
struct LatLngBounds {
    double south = 0.0;
    double west = 0.0;
    double north = 0.0;
    double east = 0.0;

    bool contains(const LatLng& p) const {
        return p.latitude >= south && p.latitude <= north && p.longitude >= west &&
               p.longitude <= east;
    }
    LatLng center() const { return {(south + north) / 2, (west + east) / 2}; }

    friend bool operator==(const LatLngBounds& a, const LatLngBounds& b) {
        return a.south == b.south && a.west == b.west && a.north == b.north && a.east == b.east;
    }
};

Q_DECLARE_METATYPE(LatLng)
Q_DECLARE_METATYPE(LatLngBounds)
