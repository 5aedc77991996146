#include "grid_locator/grid_lines_generator.h"

#include "grid_locator/grid_locator_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// The toolkit's shades: the lines take the main shade, the labels shade 700.
constexpr QRgb kPurple = 0xFF9C27B0, kPurple700 = 0xFF7B1FA2;
constexpr QRgb kGreen = 0xFF4CAF50, kGreen700 = 0xFF388E3C;
constexpr QRgb kBlue = 0xFF2196F3, kBlue700 = 0xFF1976D2;
constexpr QRgb kRed = 0xFFF44336, kRed700 = 0xFFD32F2F;

// Far beyond any view (the view shows a few copies of the world at most); keeps the index
// arithmetic inside 64 bits for finite but absurd bounds.
constexpr double kCoordinateLimit = 1e6;

double clampCoordinate(double v) {
    return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

QColor withOpacity(QRgb rgb, double opacity) {
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(opacity);
    return c;
}

// The first index from `first` whose value index * size reaches `limit`, searched from an
// estimate, so that the walk skips the cells off the globe without stepping through them.
qint64 firstIndexAtOrAbove(qint64 first, double size, double limit) {
    qint64 i = std::max<qint64>(first, qint64(std::floor(limit / size)) - 1);
    while (double(i) * size < limit)
        ++i;
    return i;
}

} // namespace

const QList<GridLinesGenerator::Band>& GridLinesGenerator::bands() {
    static const QList<Band> table = {
        {11, 1.0 / 240, 1.0 / 120, 8, kPurple, 0.6, 0.8, 8, kPurple700, 30, 0.25},
        {8, 1.0 / 24, 1.0 / 12, 6, kGreen, 0.6, 1.0, 10, kGreen700, 45, 0.4},
        {5, 1, 2, 4, kBlue, 0.7, 1.5, 12, kBlue700, 64, 0.6},
        {3, 10, 20, 2, kRed, 0.8, 2.0, 14, kRed700, 36, 0.8},
        {2, 30, 60, 2, kRed, 0.8, 2.5, 16, kRed700, 25, 1.0},
        {-1e300, 60, 120, 2, kRed, 0.6, 3.0, 18, kRed700, 16, 1.0},
    };
    return table;
}

int GridLinesGenerator::bandIndex(double zoom) {
    const QList<Band>& table = bands();
    for (int i = 0; i < table.size() - 1; ++i)
        if (zoom >= table[i].fromZoom)
            return i;
    return int(table.size()) - 1;
}

GridLinesGenerator::Result GridLinesGenerator::generate(const LatLngBounds& bounds, double zoom) {
    Result result;
    if (!std::isfinite(bounds.south) || !std::isfinite(bounds.west) ||
        !std::isfinite(bounds.north) || !std::isfinite(bounds.east))
        return result;
    const double south = clampCoordinate(bounds.south);
    const double west = clampCoordinate(bounds.west);
    const double north = clampCoordinate(bounds.north);
    const double east = clampCoordinate(bounds.east);
    const LatLngBounds visible{south, west, north, east};

    result.band = bandIndex(zoom);
    const Band& band = bands().at(result.band);
    const double h = band.cellHeight;
    const double w = band.cellWidth;

    // Whole-number indexes: a line is index * size, never a sum of steps, so the last border
    // of a view is never lost to rounding.
    const qint64 kx0 = qint64(std::floor(west / w));
    const qint64 kx1 = qint64(std::ceil(east / w));
    const qint64 jy0 = qint64(std::floor(south / h));
    const qint64 jy1 = qint64(std::ceil(north / h));
    const qint64 columns = std::max<qint64>(0, kx1 - kx0);
    const qint64 rows = std::max<qint64>(0, jy1 - jy0);

    const QColor lineColour = withOpacity(band.lineColour, band.lineOpacity);
    const double lineSouth = std::max(-85.0, south);
    const double lineNorth = std::min(85.0, north);
    for (qint64 k = firstIndexAtOrAbove(kx0, w, -180); k <= kx1; ++k) {
        const double x = double(k) * w;
        if (x > 180)
            break;
        result.lines.append(
            MapPolyline{{LatLng{lineSouth, x}, LatLng{lineNorth, x}}, lineColour, band.lineWidth});
    }
    const double lineWest = std::max(-180.0, west);
    const double lineEast = std::min(180.0, east);
    for (qint64 j = firstIndexAtOrAbove(jy0, h, -90); j <= jy1; ++j) {
        const double y = double(j) * h;
        if (y > 90)
            break;
        result.lines.append(
            MapPolyline{{LatLng{y, lineWest}, LatLng{y, lineEast}}, lineColour, band.lineWidth});
    }

    const qint64 cells = columns * rows;
    result.cells = int(std::min<qint64>(cells, std::numeric_limits<int>::max()));
    qint64 step = 1;
    if (band.labelCap < double(cells) * band.density)
        step = std::clamp<qint64>(qint64(std::ceil(double(cells) / band.labelCap)), 1, 10);
    result.step = int(step);

    // Rows and columns are walked by their index from the view's first cell; only the indexes
    // that can carry a label at this step are visited.
    const qint64 nFirst = firstIndexAtOrAbove(jy0, h, -90) - jy0;
    const qint64 kFirst = firstIndexAtOrAbove(kx0, w, -180) - kx0;
    int placed = 0;
    for (qint64 n = nFirst; n < rows && placed < band.labelCap; ++n) {
        if (step >= 3 && n % step != 0)
            continue;
        const double y = double(jy0 + n) * h;
        if (y > 90)
            break;
        qint64 k = kFirst;
        if (step >= 3)
            k = (k + step - 1) / step * step;
        else if (step == 2 && (n + k) % 2 != 0)
            ++k;
        const qint64 kStep = step >= 3 ? step : step == 2 ? 2 : 1;
        for (; k < columns && placed < band.labelCap; k += kStep) {
            const double x = double(kx0 + k) * w;
            if (x > 180)
                break;
            const LatLng centre{y + h / 2, x + w / 2};
            if (!visible.contains(centre))
                continue;
            const QString text = GridLocatorGeometry::_latLngToMaidenhead(centre, band.labelLength);
            if (text == QLatin1String("INVALID") || text == QLatin1String("ERROR"))
                continue;
            result.labels.append(Label{centre, text});
            ++placed;
        }
    }
    return result;
}
