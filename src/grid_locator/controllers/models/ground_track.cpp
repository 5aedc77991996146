/*
 * Copies each point's position, keeping the track's order.
 */
#include "grid_locator/controllers/models/ground_track.h"

QList<LatLng> GroundTrack::positions() const {
    QList<LatLng> out;
    out.reserve(points.size());
    for (const GroundTrackPoint& point : points)
        out.append(point.position);
    return out;
}
