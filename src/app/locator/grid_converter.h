#pragma once

#include <QString>

#include <optional>

// Turns the location typed on the pass pages into the coordinates of the pass request: either
// "latitude, longitude" or a Maidenhead locator of 2 to 10 characters. Every character of a
// locator is checked, and the answer is the centre of its square. Never fails towards the
// caller: a text that is not a location gives nothing.
class GridConverter {
public:
    struct LatLon {
        double latitude = 0.0;  // degrees, north positive
        double longitude = 0.0; // degrees, east positive
        bool operator==(const LatLon&) const = default;
    };

    static std::optional<LatLon> parseLocation(const QString& text);
    static std::optional<LatLon> gridToLatLon(const QString& text);
};
