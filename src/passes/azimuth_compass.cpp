/*
 * A fixed-size, translucent widget that paints a CompassPainter for its stored AOS and LOS
 * azimuths on each paint event, and gives screen readers both directions as text.
 */
#include "passes/azimuth_compass.h"

#include "passes/compass_painters.h"
#include "passes/pass_reading.h"

#include <QPainter>

AzimuthCompass::AzimuthCompass(std::optional<double> aosAzimuth, std::optional<double> losAzimuth,
                               int size, QWidget* parent)
    : QWidget(parent), m_aosAzimuth(aosAzimuth), m_losAzimuth(losAzimuth), m_size(size) {
    // Fixed in both directions, so a layout can neither stretch nor shrink the dial.
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    // The dial shows only a picture: a screen reader hears the two directions instead.
    setAccessibleName(tr("Pass compass"));
    setAccessibleDescription(QStringLiteral("AOS %1, LOS %2")
                                 .arg(PassReading::_azimuthToDirection(aosAzimuth),
                                      PassReading::_azimuthToDirection(losAzimuth)));
}

void AzimuthCompass::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The painter gets the widget's current size.
    CompassPainter(m_aosAzimuth, m_losAzimuth).paint(&painter, QSizeF(size()));
}
