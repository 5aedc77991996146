#pragma once

#include <QList>

// Smooths the elevation shown for the selected satellite: a jump of more than 45 degrees between
// two samples is cut to a fifth, and from the third sample on the result leans a tenth towards
// the mean of the last five. The map page holds one and resets it whenever tracking is switched
// or another satellite is selected.
class ElevationFilter {
public:
    static constexpr int kHistorySize = 5;

    // The filtered elevation; a non-finite sample gives the last stable elevation unchanged.
    double _applyStabilityFilter(double elevation);
    // History empty, last stable elevation 0.
    void reset();

    const QList<double>& elevationHistory() const { return _elevationHistory; }
    double lastStableElevation() const { return _lastStableElevation; }

private:
    QList<double> _elevationHistory;
    double _lastStableElevation = 0.0;
};
