/*
 * Stores the given values and works out the epoch milliseconds once; an invalid timestamp gives 0.
 */
#include "grid_locator/controllers/models/satellite_position.h"

#include <utility>

SatellitePosition::SatellitePosition(QString name, LatLng position, double altitude,
                                     QDateTime timestamp, double velocity, double footprintRadius)
    : m_name(std::move(name)), m_position(position), m_altitude(altitude),
      m_timestamp(std::move(timestamp)),
      m_epochMs(m_timestamp.isValid() ? m_timestamp.toMSecsSinceEpoch() : 0), m_velocity(velocity),
      m_footprintRadius(footprintRadius) {}
