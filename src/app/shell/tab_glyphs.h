#pragma once

#include <QRectF>

class QPainter;

// The white glyphs of the six tabs in the bottom bar: globe, satellite, outlined satellite,
// message, gear and info, by tab index.
namespace TabGlyphs {
void draw(QPainter& painter, int index, const QRectF& box);
}
