#pragma once

#include "qso/qso_record.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The yearly figures of the QSO log that the "New QSO" page shows under its form: different
// stations, different 4-character squares, the furthest square from the user's own, contacts per
// month and the year's total. They are computed afresh from the whole log at each load and never
// stored; the page keeps one of these and draws what it holds.
class QsoStatistics {
public:
    struct LatLon {
        double latitude = 0;
        double longitude = 0;
        bool operator==(const LatLon&) const = default;
    };

    static inline const QString notAvailable = QStringLiteral("N/A");

    // Before the first load: the current local year (from Clock), nothing counted, not shown.
    QsoStatistics();

    // Recomputes every figure from `records` (the log, newest first) for `year`, or for the
    // year shown now when none is given. A year without contacts gives way to the closest year
    // that has some, of two equally close the earlier. An empty log clears the figures and
    // hides the card.
    void load(const QList<QsoRecord>& records, std::optional<int> year = std::nullopt);

    // The centre of a 4-character Maidenhead square; (0, 0) for a shorter text, nothing when
    // the third or fourth character is not a digit. The letters are not range-checked.
    static std::optional<LatLon> _gridToLatLon(const QString& square);
    // Great-circle distance in km between the centres of two squares; nothing when either
    // square cannot be read.
    static std::optional<double> _calculateGridDistance(const QString& ownSquare,
                                                        const QString& otherSquare);

    // The greatest year with contacts below the shown one, the smallest above it.
    std::optional<int> _getPreviousAvailableYear() const;
    std::optional<int> _getNextAvailableYear() const;

    // "N/A", or the square, " - ", the whole kilometres and " km" ("IO91 - 992 km").
    QString furthestGridText() const;

    int _selectedYear;
    QList<int> _availableYears; // in the order first met in the log
    int _uniqueStations = 0;
    int _uniqueGrids = 0;
    QString _furthestGrid = notAvailable;
    double _furthestDistanceKm = 0;
    QMap<int, int> _monthlyCounts; // month 1-12; months without contacts are absent
    int _totalQsosThisYear = 0;
    bool _statisticsLoaded = false;
};
