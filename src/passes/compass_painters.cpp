/*
 * Paints the two compass faces with a QPainter at whatever size it is given: CompassPainter draws
 * the small dial on the cards, and EnlargedCompassPainter draws the dialog's sky plot. Both put
 * the centre at half the size and take a radius from SkyPlotGeometry. They then place every tick,
 * letter, dot and arrow with SkyPlotGeometry::pointAt, some distance in from that radius. Each
 * paint call wraps its work in save and restore, so the caller's pen, brush, font and render hints
 * come back unchanged. The peak circle, its label and the arrows are drawn only when AOS, LOS and
 * maximum elevation are all present.
 */
#include "passes/compass_painters.h"

#include "app/theme/font_constants.h"
#include "app/theme/global_flags.h"
#include "passes/sky_plot_geometry.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>
#include <cmath>

namespace {

constexpr QRgb kGreen = 0xFF4CAF50;
constexpr QRgb kRed = 0xFFF44336;
constexpr QRgb kBlue = 0xFF2196F3;
constexpr QRgb kTickGrey = 0xFF757575;
constexpr QRgb kHorizonGrey = 0xFFBDBDBD;
constexpr QRgb kRingGrey = 0xFFE0E0E0;
constexpr QRgb kCentreGrey = 0xFF616161;
constexpr QRgb kLetterDark = 0xFF64B4FF;
constexpr QRgb kLetterLight = 0xFF3319B5;
constexpr QRgb kDialOutline = 0xFF7B5151;
constexpr QRgb kDialCentre = 0xFF720F0F;

struct Cardinal {
    double azimuth;
    const char* letter;
};
constexpr std::array<Cardinal, 4> kCardinals{{{0.0, "N"}, {90.0, "E"}, {180.0, "S"}, {270.0, "W"}}};

// Starts from the global font style so the family follows the app's font, then sets a pixel size
// rather than a point size, so the size is in the same units as the painter's coordinates.
QFont boldFont(int pixelSize) {
    QFont font = FontConstants::rez_GlobalFontStyle().font;
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

// Centres the text on the point in both directions by aligning it inside a 200 x 200 box around
// that point; the letters and labels drawn here are far smaller than the box.
void drawCentredText(QPainter* painter, const QPointF& at, const QString& text) {
    constexpr double kBox = 200.0;
    painter->drawText(QRectF(at.x() - kBox / 2, at.y() - kBox / 2, kBox, kBox), Qt::AlignCenter,
                      text);
}

void fillCircle(QPainter* painter, const QPointF& centre, double radius, const QColor& color) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawEllipse(centre, radius, radius);
}

void strokeCircle(QPainter* painter, const QPointF& centre, double radius, const QColor& color,
                  double width) {
    painter->setPen(QPen(color, width));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(centre, radius, radius);
}

// The marker glow is a disc of radius 12 at 30 % opacity under a normal blur of sigma 8. Its
// blurred shape is round, so a radial gradient whose stops follow the disc-and-Gaussian profile
// paints it exactly where a blur pass would, without an off-screen image per frame.
constexpr double kGlowRadius = 12.0;
constexpr double kGlowSigma = 8.0;
constexpr double kGlowOpacity = 0.3;
// Where the gradient ends: the disc edge plus three sigmas, 12 + 24 = 36 px, beyond which the
// Gaussian tail adds almost nothing.
constexpr double kGlowReach = kGlowRadius + 3.0 * kGlowSigma;
// Thirteen stops put one every 36 / 12 = 3 px along the gradient radius.
constexpr int kGlowStops = 13;

// Coverage at distance rho of the disc convolved with the Gaussian (1 inside a huge disc).
double glowProfile(double rho) {
    // Integrates over the disc radius r from 0 to 12 with the midpoint rule in 64 slices. For each
    // ring, the Bessel function I0 gives the Gaussian around rho averaged over the ring's angle in
    // closed form. At rho = 0 the sum comes to about 1 - exp(-144 / 128), roughly 0.68, so even
    // the centre of the glow is never fully covered.
    constexpr int kSteps = 64;
    const double s2 = kGlowSigma * kGlowSigma;
    double sum = 0.0;
    for (int k = 0; k < kSteps; ++k) {
        const double r = (k + 0.5) * kGlowRadius / kSteps;
        sum += r / s2 * std::exp(-(rho * rho + r * r) / (2 * s2)) *
               std::cyl_bessel_i(0.0, rho * r / s2);
    }
    return sum * kGlowRadius / kSteps;
}

// Computed on first use and kept for the rest of the program: stop i holds the coverage at 3 * i
// px, from the centre (i = 0) out to the reach (i = 12).
const std::array<double, kGlowStops>& glowStops() {
    static const std::array<double, kGlowStops> stops = [] {
        std::array<double, kGlowStops> s{};
        for (int i = 0; i < kGlowStops; ++i)
            s[size_t(i)] = glowProfile(kGlowReach * i / (kGlowStops - 1));
        return s;
    }();
    return stops;
}

// Gradient positions i / 12 of the 36 px radius match the distances the stops were sampled at. For
// example, the colour 9 px from the centre gets alpha 0.3 times the coverage at 9 px. The ellipse
// is drawn out to the full reach so the faint tail is not cut off.
void drawGlow(QPainter* painter, const QPointF& centre, QRgb rgb) {
    QRadialGradient gradient(centre, kGlowReach);
    const auto& stops = glowStops();
    for (int i = 0; i < kGlowStops; ++i) {
        QColor c = QColor::fromRgba(rgb);
        c.setAlphaF(float(kGlowOpacity * stops[size_t(i)]));
        gradient.setColorAt(double(i) / (kGlowStops - 1), c);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(centre, kGlowReach, kGlowReach);
}

// The glow is drawn first, then an 8 px disc in the same colour, then a 2 px white ring on top, so
// the ring stays sharp over the blur.
void drawMarker(QPainter* painter, const QPointF& at, QRgb rgb) {
    drawGlow(painter, at, rgb);
    fillCircle(painter, at, 8, QColor::fromRgba(rgb));
    strokeCircle(painter, at, 8, Qt::white, 2);
}

} // namespace

void CompassPainter::paint(QPainter* painter, const QSizeF& size) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QPointF c(size.width() / 2, size.height() / 2);
    const double r = SkyPlotGeometry::dialRadius(size.width());

    // The face is white at 80 % opacity with a 0.5 px outline, so the card behind shows faintly
    // through the dial.
    QColor face(Qt::white);
    face.setAlphaF(0.8f);
    painter->setPen(QPen(QColor::fromRgba(kDialOutline), 0.5));
    painter->setBrush(face);
    painter->drawEllipse(c, r, r);

    painter->setFont(boldFont(6));
    // Each cardinal gets a 5 px tick running inward from the rim, and its letter is centred 7 px
    // in from the rim; on this small dial the letter colour ignores the dark-mode flag.
    for (const Cardinal& cardinal : kCardinals) {
        painter->setPen(QPen(QColor::fromRgba(kTickGrey), 1));
        painter->drawLine(SkyPlotGeometry::pointAt(c, cardinal.azimuth, r - 5),
                          SkyPlotGeometry::pointAt(c, cardinal.azimuth, r));
        painter->setPen(QColor::fromRgba(kLetterLight));
        drawCentredText(painter, SkyPlotGeometry::pointAt(c, cardinal.azimuth, r - 7),
                        QString::fromLatin1(cardinal.letter));
    }

    // An absent azimuth draws no dot; a present one draws a 2 px dot 2 px inside the rim.
    if (aosAzimuth)
        fillCircle(painter, SkyPlotGeometry::pointAt(c, *aosAzimuth, r - 2), 2,
                   QColor::fromRgba(kGreen));
    if (losAzimuth)
        fillCircle(painter, SkyPlotGeometry::pointAt(c, *losAzimuth, r - 2), 2,
                   QColor::fromRgba(kRed));
    fillCircle(painter, c, 1.5, QColor::fromRgba(kDialCentre));
    painter->restore();
}

void EnlargedCompassPainter::paint(QPainter* painter, const QSizeF& size) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QPointF c(size.width() / 2, size.height() / 2);
    const double r = SkyPlotGeometry::plotRadius(size.width());

    // The call order sets the stacking: rings and letters go under the AOS and LOS markers, the
    // peak and its arrows go over them, and the centre dot is drawn last, on top.
    strokeCircle(painter, c, r, QColor::fromRgba(kHorizonGrey), 2);
    _drawElevationCircles(painter, c, r);
    _drawCardinalMarkers(painter, c, r);
    _drawAOS(painter, c, r);
    _drawLOS(painter, c, r);
    _drawSmoothSkyPath(painter, c, r);
    fillCircle(painter, c, 3, QColor::fromRgba(kCentreGrey));
    painter->restore();
}

void EnlargedCompassPainter::_drawElevationCircles(QPainter* painter, const QPointF& centre,
                                                   double radius) const {
    // Rings for 30 and 60 degrees of elevation, placed at the distance
    // SkyPlotGeometry::elevationDistance returns for the horizon radius.
    for (double elevation : {30.0, 60.0})
        strokeCircle(painter, centre, SkyPlotGeometry::elevationDistance(radius, elevation),
                     QColor::fromRgba(kRingGrey), 1);
}

void EnlargedCompassPainter::_drawCardinalMarkers(QPainter* painter, const QPointF& centre,
                                                  double radius) const {
    painter->setFont(boldFont(32));
    // Only the letters change colour with the dark-mode flag, which is read at paint time.
    const QColor letter = QColor::fromRgba(isDarkMode ? kLetterDark : kLetterLight);
    for (const Cardinal& cardinal : kCardinals) {
        painter->setPen(QPen(QColor::fromRgba(kTickGrey), 2));
        painter->drawLine(SkyPlotGeometry::pointAt(centre, cardinal.azimuth, radius - 15),
                          SkyPlotGeometry::pointAt(centre, cardinal.azimuth, radius));
        painter->setPen(letter);
        drawCentredText(painter, SkyPlotGeometry::pointAt(centre, cardinal.azimuth, radius - 35),
                        QString::fromLatin1(cardinal.letter));
    }
}

void EnlargedCompassPainter::_drawAOS(QPainter* painter, const QPointF& centre,
                                      double radius) const {
    // The marker sits 5 px inside the horizon, so its disc is not centred on the horizon stroke.
    if (aosAzimuth)
        drawMarker(painter, SkyPlotGeometry::pointAt(centre, *aosAzimuth, radius - 5), kGreen);
}

void EnlargedCompassPainter::_drawLOS(QPainter* painter, const QPointF& centre,
                                      double radius) const {
    if (losAzimuth)
        drawMarker(painter, SkyPlotGeometry::pointAt(centre, *losAzimuth, radius - 5), kRed);
}

void EnlargedCompassPainter::_drawSmoothSkyPath(QPainter* painter, const QPointF& centre,
                                                double radius) const {
    // Without both azimuths and the maximum elevation there is no peak to place, so neither the
    // peak nor the arrows are drawn; the AOS and LOS markers are drawn regardless.
    if (!aosAzimuth || !losAzimuth || !maxElevation)
        return;
    // The samples are optional; when absent they are passed as a null pointer.
    const double peak =
        SkyPlotGeometry::peakAzimuth(*aosAzimuth, *losAzimuth, azElTime ? &*azElTime : nullptr);
    const QPointF p = SkyPlotGeometry::peakPoint(centre, radius, peak, *maxElevation);
    strokeCircle(painter, p, 13, QColor::fromRgba(kBlue), 3);

    painter->setFont(boldFont(8));
    painter->setPen(SkyPlotGeometry::peakLabelColor(*maxElevation));
    drawCentredText(painter, p, SkyPlotGeometry::peakLabel(*maxElevation));

    // The arrows aim from the peak at the rim points themselves, not at the markers 5 px inside
    // them.
    _drawTriangularArrow(painter, p, SkyPlotGeometry::pointAt(centre, *aosAzimuth, radius),
                         QColor::fromRgba(kGreen));
    _drawTriangularArrow(painter, p, SkyPlotGeometry::pointAt(centre, *losAzimuth, radius),
                         QColor::fromRgba(kRed));
}

void EnlargedCompassPainter::_drawTriangularArrow(QPainter* painter, const QPointF& from,
                                                  const QPointF& to, const QColor& color) const {
    // SkyPlotGeometry::arrowTriangle gives the triangle's corners. It is filled in the given
    // colour, then outlined in 1.5 px white so it stands out from the rings and markers beneath
    // it.
    QPainterPath path;
    path.addPolygon(SkyPlotGeometry::arrowTriangle(from, to));
    path.closeSubpath();
    painter->fillPath(path, color);
    painter->strokePath(path, QPen(Qt::white, 1.5));
}
