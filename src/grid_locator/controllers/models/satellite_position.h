#pragma once

#include "platform/map/geo_types.h"

#include <QDateTime>
#include <QString>

// Where one satellite was at one instant, as the position service read it from N2YO. Built only
// by the service; immutable.
class SatellitePosition {
public:
    SatellitePosition() = default;
    SatellitePosition(QString name, LatLng position, double altitude, QDateTime timestamp,
                      double velocity, double footprintRadius);

    // The catalogue name.
    const QString& name() const { return m_name; }
    // The sub-satellite point.
    const LatLng& position() const { return m_position; }
    // km above the Earth; 408 when the service's value was below 0 or above 2000.
    double altitude() const { return m_altitude; }
    // Local date-time of the position.
    const QDateTime& timestamp() const { return m_timestamp; }
    // The same instant in ms since the epoch. Every poll compares each buffered position with
    // the clock, and comparing local date-times converts them through the time zone each time.
    qint64 epochMs() const { return m_epochMs; }
    // Ground speed in km/s.
    double velocity() const { return m_velocity; }
    // Radius of the footprint in degrees of arc, on a sphere of 6371 km.
    double footprintRadius() const { return m_footprintRadius; }

private:
    QString m_name;
    LatLng m_position;
    double m_altitude = 0.0;
    QDateTime m_timestamp;
    qint64 m_epochMs = 0;
    double m_velocity = 0.0;
    double m_footprintRadius = 0.0;
};

// A satellite name paired with its position: one answer of the per-satellite step.
struct SatellitePositionEntry {
    QString name;
    SatellitePosition position;
};
