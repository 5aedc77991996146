#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The line icons of the "New QSO" page and its statistics card, drawn as paths so that they
// stay sharp at any pixel ratio (the statistics image is captured at three times its size).
namespace QsoGlyphs {

enum class Glyph { Clear, Clock, Preset, Previous, Next, Share, Satellite };

void paint(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour);
// The icon of `glyph` in `colour`, `size` pixels square at pixel ratio `dpr`, made once per key.
QIcon icon(Glyph glyph, const QColor& colour, int size, qreal dpr);

} // namespace QsoGlyphs
