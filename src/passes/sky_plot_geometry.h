#pragma once

#include "app/n2yo/n2yo_service.h"

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <optional>

// Where a pass lies on the observer's sky, in screen coordinates (y grows downwards): azimuth a
// points along the screen angle a - 90°, so north is up and east is to the right. Both compasses
// (the dialog's sky plot and the mini dial on the cards) place everything through these rules.
class SkyPlotGeometry {
public:
    // Plot radius of the sky plot for a painting area of the given width (the height plays no
    // part): 140 in the dialog's 300 px area, 130 in the export view's 280.
    static double plotRadius(double width) { return width / 2.0 - 10.0; }
    // Dial radius of the mini compass (30 or 40 wide).
    static double dialRadius(double width) { return width / 2.0 - 2.0; }

    // The point at `distance` from `centre` in the direction of `azimuth` (degrees).
    static QPointF pointAt(const QPointF& centre, double azimuth, double distance);
    // Distance from the centre (the zenith) of elevation `elevation` on a plot of radius r: the
    // horizon at r, 30° at 2r/3, 60° at r/3.
    static double elevationDistance(double radius, double elevation);

    // The azimuth of the highest point of the pass. Without samples (absent or empty list): the
    // middle of the shorter arc from AOS to LOS, in 0..360. With samples: the azimuth of the
    // first usable sample (a list whose first two entries are numbers) with the strictly highest
    // elevation above 0; the AOS azimuth when no sample rises above the horizon.
    static double peakAzimuth(double aosAzimuth, double losAzimuth, const PassRecord* azElTime);
    // The peak on a plot of radius r: its azimuth, at the distance of `maxElevation` held to
    // 0..90 (so a value above 90 sits at the centre).
    static QPointF peakPoint(const QPointF& centre, double radius, double peakAzimuth,
                             double maxElevation);

    // The arrow from `from` towards `to`: tip 36 px along the way, base corners 18 px along it
    // and 6 px to either side. Its size does not depend on how far `to` is.
    static QPolygonF arrowTriangle(const QPointF& from, const QPointF& to);

    // The peak's label, the unclamped value with one decimal and "°", and its colour: green from
    // 50°, blue from 25°, deep orange from 10°, red below.
    static QString peakLabel(double maxElevation);
    static QColor peakLabelColor(double maxElevation);
};
