#pragma once

#include "grid_locator/controllers/models/satellite_position.h"

#include "platform/map/geo_types.h"

#include <QList>

// A crude look a few minutes ahead along a satellite's path, for the footprint-approach alert:
// a sine in latitude over the orbit's period and a steady drift in longitude. The heading comes
// from the last positions handed over, whichever satellites they belong to.
class ISSTrajectoryPredictor {
public:
    // Degrees of latitude and of longitude per second.
    struct VelocityVector {
        double latChange = 0.0;
        double lngChange = 0.0;
    };

    static constexpr int kHistorySize = 10;

    // Appends a position; the oldest goes once more than ten are held.
    static void addPosition(const SatellitePosition& position);
    // The mean rate over the last three positions; due east (0, 0.1) with fewer than three or
    // when one of the two steps is not at least a whole second forward.
    static VelocityVector calculateVelocityVector();
    // Where the satellite of `position` will be `secondsAhead` seconds later.
    static LatLng predictPosition(const SatellitePosition& position, int secondsAhead);
    static void clear();

    static const QList<SatellitePosition>& recentPositions() { return _recentPositions; }

private:
    static inline QList<SatellitePosition> _recentPositions;
};
