#pragma once

#include "platform/map/geo_types.h"

#include <QList>

// One point of a satellite's coming path, longitude as N2YO gave it.
struct GroundTrackPoint {
    LatLng position;
};

// Where a satellite will pass over the next 90 minutes, in time order.
struct GroundTrack {
    QList<GroundTrackPoint> points;

    // The track's points as map points, for drawing.
    QList<LatLng> positions() const;
};
