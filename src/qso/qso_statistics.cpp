#include "qso/qso_statistics.h"

#include "passes/pass_reading.h"
#include "platform/clock.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kEarthRadiusKm = 6371.0;
constexpr double kPi = 3.141592653589793;

double radians(double degrees) {
    return degrees * kPi / 180.0;
}

int asciiDigit(QChar c) {
    return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : -1;
}

// The first four characters of a trimmed, upper-cased grid; empty when it is shorter.
QString square(const QString& grid) {
    const QString text = grid.trimmed().toUpper();
    return text.size() >= 4 ? text.left(4) : QString();
}

} // namespace

QsoStatistics::QsoStatistics() : _selectedYear(Clock::now().date().year()) {}

void QsoStatistics::load(const QList<QsoRecord>& records, std::optional<int> year) {
    const int requested = year.value_or(_selectedYear);

    if (records.isEmpty()) {
        *this = QsoStatistics();
        _selectedYear = requested;
        return;
    }

    // Each record's date is read once: it decides both the years and the year's months.
    std::vector<QsoTimestamp> moments;
    moments.reserve(records.size());
    QList<int> years;
    for (const QsoRecord& record : records) {
        moments.push_back(record.getQsoDateTime());
        const int y = moments.back().year();
        if (!years.contains(y)) // a log spans few years; a linear look keeps the order cheaply
            years.append(y);
    }

    int chosen = requested;
    if (!years.contains(requested)) {
        // The closest year, and of two equally close the earlier, whatever order the log is in.
        chosen = years.first();
        for (const int candidate : years) {
            const qint64 d = std::llabs(qint64(candidate) - requested);
            const qint64 best = std::llabs(qint64(chosen) - requested);
            if (d < best || (d == best && candidate < chosen))
                chosen = candidate;
        }
    }

    QSet<QString> stations;
    QSet<QString> squares;
    QMap<int, int> months;
    int total = 0;
    QString furthest = notAvailable;
    double furthestKm = 0;
    bool furthestSet = false;

    for (qsizetype i = 0; i < records.size(); ++i) {
        if (moments[size_t(i)].year() != chosen)
            continue;
        const QsoRecord& record = records[i];
        ++total;
        ++months[moments[size_t(i)].month()];

        const QString callsign = record.callsign().toUpper();
        if (!callsign.isEmpty())
            stations.insert(callsign);

        const QString worked = square(record.grid());
        if (worked.isEmpty())
            continue;
        squares.insert(worked);

        // Each contact is measured from where it was made: its own grid, not today's default.
        const QString own = square(record.myGrid());
        if (own.isEmpty())
            continue;
        if (!furthestSet) {
            furthest = worked;
            furthestSet = true;
        }
        const std::optional<double> km = _calculateGridDistance(own, worked);
        if (km && *km > furthestKm) {
            furthest = worked;
            furthestKm = *km;
        }
    }

    _uniqueStations = int(stations.size());
    _uniqueGrids = int(squares.size());
    _furthestGrid = furthest;
    _furthestDistanceKm = furthestKm;
    _monthlyCounts = months;
    _totalQsosThisYear = total;
    _selectedYear = chosen;
    _availableYears = years;
    _statisticsLoaded = true;
}

std::optional<QsoStatistics::LatLon> QsoStatistics::_gridToLatLon(const QString& square) {
    if (square.size() < 4)
        return LatLon{};
    const int l1 = square[0].toUpper().unicode();
    const int l2 = square[1].toUpper().unicode();
    const int d1 = asciiDigit(square[2]);
    const int d2 = asciiDigit(square[3]);
    if (d1 < 0 || d2 < 0)
        return std::nullopt;
    return LatLon{(l2 - 65) * 10.0 - 90.0 + d2 + 0.5, (l1 - 65) * 20.0 - 180.0 + 2.0 * d1 + 1.0};
}

std::optional<double> QsoStatistics::_calculateGridDistance(const QString& ownSquare,
                                                            const QString& otherSquare) {
    const std::optional<LatLon> p1 = _gridToLatLon(ownSquare);
    const std::optional<LatLon> p2 = _gridToLatLon(otherSquare);
    if (!p1 || !p2)
        return std::nullopt;
    const double phi1 = radians(p1->latitude);
    const double phi2 = radians(p2->latitude);
    const double dPhi = phi2 - phi1;
    const double dLambda = radians(p2->longitude - p1->longitude);
    double a = std::sin(dPhi / 2) * std::sin(dPhi / 2) +
               std::cos(phi1) * std::cos(phi2) * std::sin(dLambda / 2) * std::sin(dLambda / 2);
    // Rounding on antipodal squares can push `a` just past 1, where asin has no value.
    a = std::clamp(a, 0.0, 1.0);
    return 2 * kEarthRadiusKm * std::asin(std::sqrt(a));
}

std::optional<int> QsoStatistics::_getPreviousAvailableYear() const {
    std::optional<int> result;
    for (const int y : _availableYears)
        if (y < _selectedYear && (!result || y > *result))
            result = y;
    return result;
}

std::optional<int> QsoStatistics::_getNextAvailableYear() const {
    std::optional<int> result;
    for (const int y : _availableYears)
        if (y > _selectedYear && (!result || y < *result))
            result = y;
    return result;
}

QString QsoStatistics::furthestGridText() const {
    if (_furthestGrid == notAvailable)
        return notAvailable;
    return _furthestGrid + QStringLiteral(" - ") + PassReading::decimals(_furthestDistanceKm, 0) +
           QStringLiteral(" km");
}
