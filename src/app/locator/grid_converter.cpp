/*
 * Reads a location typed either as "latitude, longitude" or as a Maidenhead locator and returns
 * its coordinates in degrees. parseLocation picks the form by the presence of a comma and hands
 * locators to gridToLatLon. gridToLatLon walks the character pairs level by level through the
 * kLevels table, adding one step per character offset to a start of -180/-90 and ending at the
 * centre of the last square. Both paths finish with the same range check.
 */
#include "app/locator/grid_converter.h"

#include <QStringList>

#include <cmath>

namespace {

// One pair of locator characters: the characters it allows and how many degrees of longitude and
// latitude one character step adds.
struct Level {
    char first; // lowest allowed character
    char last;  // highest allowed character
    double longitudeStep;
    double latitudeStep;
};

// Field, square, subsquare, extended square, extended subsquare: the first character of each
// pair moves the longitude, the second the latitude.
constexpr Level kLevels[] = {
    {'A', 'R', 20.0, 10.0},
    {'0', '9', 2.0, 1.0},
    {'A', 'X', 1.0 / 12.0, 1.0 / 24.0},
    {'0', '9', 1.0 / 120.0, 1.0 / 240.0},
    {'A', 'X', 1.0 / 2880.0, 1.0 / 5760.0},
};

// Position of a character within the level's range: 'N' at field level is 13, '5' at square level
// is 5, and anything outside the range gives nothing.
std::optional<int> offsetIn(QChar c, const Level& level) {
    const char16_t u = c.unicode();
    if (u < char16_t(level.first) || u > char16_t(level.last))
        return std::nullopt;
    return int(u - char16_t(level.first));
}

bool inRange(double latitude, double longitude) {
    return latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}

std::optional<double> readReal(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<GridConverter::LatLon> GridConverter::parseLocation(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    const QString trimmed = text.trimmed();
    if (!trimmed.contains(QLatin1Char(',')))
        return gridToLatLon(trimmed);
    const QStringList parts = trimmed.split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    const auto latitude = readReal(parts[0]);
    const auto longitude = readReal(parts[1]);
    if (!latitude || !longitude)
        return std::nullopt;
    // NaN fails both comparisons, infinities the bounds.
    if (!inRange(*latitude, *longitude))
        return std::nullopt;
    return LatLon{*latitude, *longitude};
}

std::optional<GridConverter::LatLon> GridConverter::gridToLatLon(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    const QString grid = text.toUpper().trimmed();
    const qsizetype length = grid.size();
    if (length % 2 != 0 || length < 2 || length > 10)
        return std::nullopt;

    double latitude = -90.0;
    double longitude = -180.0;
    const qsizetype levels = length / 2;
    // Example "JN58": J (9) and N (13) give longitude 0 and latitude 40; 5 and 8 add 10 and 8; the
    // half-step to the centre adds 1 and 0.5, giving latitude 48.5, longitude 11.
    for (qsizetype i = 0; i < levels; ++i) {
        const Level& level = kLevels[i];
        const auto lonOffset = offsetIn(grid[2 * i], level);
        if (!lonOffset)
            return std::nullopt;
        const auto latOffset = offsetIn(grid[2 * i + 1], level);
        if (!latOffset)
            return std::nullopt;
        longitude += *lonOffset * level.longitudeStep;
        latitude += *latOffset * level.latitudeStep;
    }
    // The centre of the smallest square given.
    const Level& last = kLevels[levels - 1];
    latitude += last.latitudeStep / 2.0;
    longitude += last.longitudeStep / 2.0;

    if (!inRange(latitude, longitude))
        return std::nullopt;
    return LatLon{latitude, longitude};
}
