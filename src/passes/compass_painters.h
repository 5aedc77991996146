#pragma once

#include "app/n2yo/n2yo_service.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <optional>

class QPainter;

// The mini compass of the pass and alert cards: a small dial with a green dot at the AOS
// azimuth and a red one at the LOS azimuth (an absent azimuth draws no dot). It looks the same in
// both schemes. It keeps no state beyond its values; screen and export paint through it alike.
class CompassPainter {
public:
    CompassPainter(std::optional<double> aosAzimuth, std::optional<double> losAzimuth)
        : aosAzimuth(aosAzimuth), losAzimuth(losAzimuth) {}

    void paint(QPainter* painter, const QSizeF& size) const;

    std::optional<double> aosAzimuth;
    std::optional<double> losAzimuth;
};

// The compass dialog's sky plot: horizon, elevation rings, cardinal marks, AOS and LOS markers,
// the highest point with arrows towards AOS and LOS. The letters follow the dark-mode flag; the
// rest looks the same in both schemes. The plot draws no line through the samples: they only
// place the peak.
class EnlargedCompassPainter {
public:
    EnlargedCompassPainter(std::optional<double> aosAzimuth, std::optional<double> losAzimuth,
                           std::optional<double> maxElevation, std::optional<PassRecord> azElTime)
        : aosAzimuth(aosAzimuth), losAzimuth(losAzimuth), maxElevation(maxElevation),
          azElTime(std::move(azElTime)) {}

    void paint(QPainter* painter, const QSizeF& size) const;

    std::optional<double> aosAzimuth;
    std::optional<double> losAzimuth;
    std::optional<double> maxElevation;
    std::optional<PassRecord> azElTime;

private:
    void _drawElevationCircles(QPainter* painter, const QPointF& centre, double radius) const;
    void _drawCardinalMarkers(QPainter* painter, const QPointF& centre, double radius) const;
    void _drawAOS(QPainter* painter, const QPointF& centre, double radius) const;
    void _drawLOS(QPainter* painter, const QPointF& centre, double radius) const;
    void _drawSmoothSkyPath(QPainter* painter, const QPointF& centre, double radius) const;
    void _drawTriangularArrow(QPainter* painter, const QPointF& from, const QPointF& to,
                              const QColor& color) const;
};
