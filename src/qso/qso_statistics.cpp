#include "qso/qso_statistics.h"

#include "platform/clock.h"
#include "platform/number_format.h"

#include <QHash>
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

// A 4-character square packed into one number (four UTF-16 units), so that a large log is
// counted without making a string per record.
using SquareKey = quint64;

SquareKey packed(QStringView square) {
    SquareKey key = 0;
    for (int i = 0; i < 4; ++i)
        key = key << 16 | square[i].unicode();
    return key;
}

QString unpacked(SquareKey key) {
    QString text(4, Qt::Uninitialized);
    for (int i = 3; i >= 0; --i, key >>= 16)
        text[i] = QChar(char16_t(key & 0xFFFF));
    return text;
}

// The first four characters of the grid trimmed and upper-cased; nothing when it is shorter.
std::optional<SquareKey> squareOf(const QString& grid) {
    const QStringView text = QStringView(grid).trimmed();
    if (text.size() >= 4) {
        bool ascii = true;
        for (int i = 0; i < 4; ++i)
            ascii = ascii && text[i].unicode() < 0x80;
        // Upper-casing can lengthen other letters (ß is SS), but never an ASCII one.
        if (ascii) {
            SquareKey key = 0;
            for (int i = 0; i < 4; ++i)
                key = key << 16 | text[i].toUpper().unicode();
            return key;
        }
    }
    const QString upper = text.toString().toUpper();
    if (upper.size() < 4)
        return std::nullopt;
    return packed(upper);
}

// The callsign upper-cased, without a new string when it is already.
QString upperCallsign(const QString& callsign) {
    for (const QChar c : callsign)
        if (c.unicode() >= 0x80 || (c >= u'a' && c <= u'z'))
            return callsign.toUpper();
    return callsign;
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

    const qsizetype inYear =
        std::count_if(moments.begin(), moments.end(),
                      [chosen](const QsoTimestamp& m) { return m.year() == chosen; });
    QSet<QString> stations;
    stations.reserve(inYear);
    QSet<SquareKey> squares;
    // Logs repeat the same pairs of squares a great deal: each pair is measured once.
    QHash<std::pair<SquareKey, SquareKey>, std::optional<double>> distanceOf;
    int months[13] = {};
    int total = 0;
    std::optional<SquareKey> furthest;
    double furthestKm = 0;

    for (qsizetype i = 0; i < records.size(); ++i) {
        if (moments[size_t(i)].year() != chosen)
            continue;
        const QsoRecord& record = records[i];
        ++total;
        ++months[moments[size_t(i)].month()];

        const QString callsign = upperCallsign(record.callsign());
        if (!callsign.isEmpty())
            stations.insert(callsign);

        const std::optional<SquareKey> worked = squareOf(record.grid());
        if (!worked)
            continue;
        squares.insert(*worked);

        // Each contact is measured from where it was made: its own grid, not today's default.
        const std::optional<SquareKey> own = squareOf(record.myGrid());
        if (!own)
            continue;
        if (!furthest)
            furthest = worked;
        const std::pair<SquareKey, SquareKey> key(*own, *worked);
        auto known = distanceOf.constFind(key);
        if (known == distanceOf.constEnd())
            known =
                distanceOf.insert(key, _calculateGridDistance(unpacked(*own), unpacked(*worked)));
        const std::optional<double> km = *known;
        if (km && *km > furthestKm) {
            furthest = worked;
            furthestKm = *km;
        }
    }

    QMap<int, int> monthlyCounts;
    for (int month = 1; month <= 12; ++month)
        if (months[month] > 0)
            monthlyCounts.insert(month, months[month]);

    _uniqueStations = int(stations.size());
    _uniqueGrids = int(squares.size());
    _furthestGrid = furthest ? unpacked(*furthest) : notAvailable;
    _furthestDistanceKm = furthestKm;
    _monthlyCounts = monthlyCounts;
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
    return _furthestGrid + QStringLiteral(" - ") + NumberFormat::fixed(_furthestDistanceKm, 0) +
           QStringLiteral(" km");
}
