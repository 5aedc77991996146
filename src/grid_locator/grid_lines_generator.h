#pragma once

#include "platform/map/geo_types.h"
#include "platform/map/map_layers.h"

#include <QColor>
#include <QList>
#include <QString>

// The Maidenhead grid over a visible area: the cell borders as lines and a locator label in the
// cells, with the cell size, label length, line and label looks and the number of labels
// following the zoom. Headless, so that tests and benchmarks run it without a map.
class GridLinesGenerator {
public:
    // One zoom band; the band of a zoom is the first whose `fromZoom` the zoom reaches.
    struct Band {
        double fromZoom;
        double cellHeight; // degrees of latitude
        double cellWidth;  // degrees of longitude, always twice the height
        int labelLength;
        QRgb lineColour;
        double lineOpacity;
        double lineWidth;
        int labelFontSize;
        QRgb labelColour;
        int labelCap;
        double density;
    };
    static const QList<Band>& bands();
    // Index into bands() of the band for `zoom`.
    static int bandIndex(double zoom);

    struct Label {
        LatLng point; // the cell centre
        QString text;
    };
    struct Result {
        QList<MapPolyline> lines;
        QList<Label> labels;
        int band = -1;
        int cells = 0; // whole columns times whole rows
        int step = 1;  // label thinning step
    };

    // Nothing for bounds with a side that is NaN or infinite.
    static Result generate(const LatLngBounds& bounds, double zoom);
};
