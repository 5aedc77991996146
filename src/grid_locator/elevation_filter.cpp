/*
 * Keeps the last five elevations and returns a smoothed value, storing it as the last stable
 * elevation that a later non-finite sample falls back to.
 */
#include "grid_locator/elevation_filter.h"

#include <cmath>

double ElevationFilter::_applyStabilityFilter(double elevation) {
    if (!std::isfinite(elevation))
        return _lastStableElevation;
    double x = elevation;
    _elevationHistory.append(x);
    while (_elevationHistory.size() > kHistorySize)
        _elevationHistory.removeFirst();

    const qsizetype n = _elevationHistory.size();
    if (n >= 2) {
        const double previous = _elevationHistory.at(n - 2);
        if (std::abs(x - previous) > 45) {
            // E.g. previous 10, sample 70: the 60-degree jump becomes 10 + 0.2 × 60 = 22, which
            // also replaces the sample in the history.
            x = previous + 0.2 * (x - previous);
            _elevationHistory.last() = x;
        }
    }
    if (n >= 3) {
        double sum = 0.0;
        for (double value : _elevationHistory)
            sum += value;
        const double result = 0.9 * x + 0.1 * (sum / double(n));
        _lastStableElevation = result;
        return result;
    }
    _lastStableElevation = x;
    return x;
}

void ElevationFilter::reset() {
    _elevationHistory.clear();
    _lastStableElevation = 0.0;
}
