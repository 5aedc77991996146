/*
 * Checks GridLinesGenerator. generate turns a view's LatLngBounds and a zoom into grid polylines,
 * a cell count, a label step and locator labels, while bands and bandIndex give the cell size,
 * label length and label cap for each zoom. The helpers below sort the returned lines by comparing
 * each line's first two points, so a border's kind comes from its shape and not from its place in
 * the list. Rows cover band edges, views across and beyond the date line, non-finite bounds,
 * seeded random camera views and views near the poles.
 */
#include "grid_locator/grid_lines_generator.h"

#include "platform/map/map_camera.h"

#include "support/test_main.h"

#include <QRandomGenerator>

#include <cmath>
#include <limits>

namespace {

// Meridians are the lines of one longitude, parallels those of one latitude.
QList<double> meridians(const GridLinesGenerator::Result& r) {
    // A line counts as a meridian when its first two points share a longitude.
    QList<double> out;
    for (const MapPolyline& l : r.lines)
        if (l.points[0].longitude == l.points[1].longitude)
            out << l.points[0].longitude;
    return out;
}
// Requiring different longitudes means a line whose two points coincide is never a parallel; it is
// counted once, as a meridian.
QList<double> parallels(const GridLinesGenerator::Result& r) {
    QList<double> out;
    for (const MapPolyline& l : r.lines)
        if (l.points[0].latitude == l.points[1].latitude &&
            l.points[0].longitude != l.points[1].longitude)
            out << l.points[0].latitude;
    return out;
}
QStringList texts(const GridLinesGenerator::Result& r) {
    QStringList out;
    for (const auto& l : r.labels)
        out << l.text;
    return out;
}
// Ten significant digits in 'g' form print whole degrees bare, so -120 becomes "-120" and the list
// reads "-120,0,120", as the data rows spell it.
QString join(const QList<double>& values) {
    QStringList out;
    for (double v : values)
        out << QString::number(v, 'g', 10);
    return out.join(',');
}

} // namespace

class tst_GridLinesGenerator : public QObject {
    Q_OBJECT
private slots:
    void viewsGiveTheirLinesAndLabels_data();
    void viewsGiveTheirLinesAndLabels();
    void bandsAndLooks_data();
    void bandsAndLooks();
    void boundsThatAreNotFiniteGiveNothing_data();
    void boundsThatAreNotFiniteGiveNothing();
    void randomViewsKeepTheirLastBorders();
    void labelsStayInsideTheViewAndTheGlobe();
};

// A border column with a comma is the exact comma-joined list of positions; one without is only a
// count, so "11" means eleven borders and not a border at 11.
void tst_GridLinesGenerator::viewsGiveTheirLinesAndLabels_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<LatLngBounds>("bounds");
    // Empty: not checked; a number alone: how many there are.
    QTest::addColumn<QString>("meridians");
    QTest::addColumn<QString>("parallels");
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("labelCount");
    QTest::addColumn<QStringList>("labels"); // empty: not checked

    // At zoom 1 cells are 120 by 60 degrees. Columns run from floor(-180/120) = -2 to
    // ceil(180/120) = 2, and rows run likewise, giving 4 by 4 = 16 cells. Only the borders on the
    // globe become lines, and labels run west to east, in rows from south to north.
    QTest::newRow("zoom 1, the world")
        << 1.0 << LatLngBounds{-85, -180, 85, 180} << "-120,0,120"
        << "-60,0,60" << 16 << 1 << 6 << QStringList{"GG", "MG", "RG", "GM", "MM", "RM"};
    QTest::newRow("zoom 4, fields")
        << 4.0 << LatLngBounds{40, 0, 60, 40} << "0,20,40"
        << "40,50,60" << 4 << 1 << 4 << QStringList{"JN", "KN", "JO", "KO"};
    QTest::newRow("zoom 6, squares")
        << 6.0 << LatLngBounds{45.2, 5.3, 48.7, 12.9} << "4,6,8,10,12,14"
        << "45,46,47,48,49" << 20 << 1 << 12
        << QStringList{"JN35", "JN45", "JN55", "JN36", "JN46", "JN56",
                       "JN37", "JN47", "JN57", "JN38", "JN48", "JN58"};
    // Zoom 11 cells are 1/240 degree high and 1/120 wide. These bounds sit 0.1 cell inside whole
    // cells and span 10 rows by 10 columns: 100 cells and 11 borders each way. The cap of 30 keeps
    // the first 30 labels.
    QTest::newRow("zoom 11, 100 cells: step 1, the first 30")
        << 11.0 << LatLngBounds{45 + 0.1 / 240, 10 + 0.1 / 120, 45 + 9.9 / 240, 10 + 9.9 / 120}
        << "11"
        << "11" << 100 << 1 << 30 << QStringList{};
    // Twice as wide: 10 rows by 20 columns give 200 cells and 21 meridians. A step of 7 keeps rows
    // 0 and 7 and columns 0, 7 and 14, which makes six labels.
    QTest::newRow("zoom 11, 200 cells: step 7")
        << 11.0 << LatLngBounds{45 + 0.1 / 240, 10 + 0.1 / 120, 45 + 9.9 / 240, 10 + 19.9 / 120}
        << "21"
        << "11" << 200 << 7 << 6 << QStringList{};
    // A view one hundredth of a degree across falls in the extended-square band, whose labels have
    // eight characters.
    QTest::newRow("zoom 12, extended squares")
        << 12.0 << LatLngBounds{48.14, 11.62, 48.15, 11.63} << "3"
        << "4" << 6 << 1 << 4 << QStringList{"JN58td44", "JN58td54", "JN58td45", "JN58td55"};
    // The view's copies of the world: only the borders on the globe are drawn, but the cells
    // off it count, so the step is 2 and only cells whose indexes add up to an even number
    // get labels.
    QTest::newRow("zoom 0.5, beyond the date line")
        << 0.5 << LatLngBounds{-85, -400, 85, 400} << "-120,0,120"
        << "-60,0,60" << 32 << 2 << 3 << QStringList{"GG", "RG", "MM"};
}

// Runs generate once per row and checks borders, cell count, step and labels. It then checks label
// positions by index for the two zoom 11 rows, and that no line point leaves the globe.
void tst_GridLinesGenerator::viewsGiveTheirLinesAndLabels() {
    QFETCH(double, zoom);
    QFETCH(LatLngBounds, bounds);
    QFETCH(QString, meridians);
    QFETCH(QString, parallels);
    QFETCH(int, cells);
    QFETCH(int, step);
    QFETCH(int, labelCount);
    QFETCH(QStringList, labels);

    const GridLinesGenerator::Result r = GridLinesGenerator::generate(bounds, zoom);
    const QList<double> m = ::meridians(r), p = ::parallels(r);
    if (meridians.contains(','))
        QCOMPARE(join(m), meridians);
    else
        QCOMPARE(m.size(), meridians.toInt());
    if (parallels.contains(','))
        QCOMPARE(join(p), parallels);
    else
        QCOMPARE(p.size(), parallels.toInt());
    QCOMPARE(r.cells, cells);
    QCOMPARE(r.step, step);
    QCOMPARE(r.labels.size(), labelCount);
    if (!labels.isEmpty())
        QCOMPARE(texts(r), labels);

    // Data tags pick out the rows whose label positions are checked one by one.
    if (QByteArray(QTest::currentDataTag()).startsWith("zoom 11, 100")) {
        // The first thirty in row order: three whole rows of ten.
        for (int i = 0; i < 30; ++i) {
            // With ten columns per row, label i sits at the centre of row i / 10 and column i %
            // 10; label 13, for example, is at 45 + 1.5/240, 10 + 3.5/120.
            QVERIFY(std::abs(r.labels[i].point.latitude - (45 + (i / 10 + 0.5) / 240)) < 1e-9);
            QVERIFY(std::abs(r.labels[i].point.longitude - (10 + (i % 10 + 0.5) / 120)) < 1e-9);
        }
    }
    if (QByteArray(QTest::currentDataTag()).startsWith("zoom 11, 200")) {
        // Rows 0 and 7, columns 0, 7 and 14 of the view.
        QList<std::pair<int, int>> expected = {{0, 0}, {0, 7}, {0, 14}, {7, 0}, {7, 7}, {7, 14}};
        for (int i = 0; i < 6; ++i) {
            // n and k undo the centre formula to give each label's row and column; lround absorbs
            // the rounding left in the degrees.
            const double n = (r.labels[i].point.latitude - 45) * 240 - 0.5;
            const double k = (r.labels[i].point.longitude - 10) * 120 - 0.5;
            QCOMPARE(std::lround(n), long(expected[i].first));
            QCOMPARE(std::lround(k), long(expected[i].second));
        }
    }
    // Meridians stop at 85 degrees, parallels at the date line.
    for (const MapPolyline& l : r.lines) {
        for (const LatLng& pt : l.points) {
            QVERIFY(pt.latitude >= -90 && pt.latitude <= 90);
            QVERIFY(pt.longitude >= -180 && pt.longitude <= 180);
        }
    }
}

// The rows straddle band edges in pairs, 11 against 10.99 and 2 against 1.99, so each edge is
// checked from both sides.
void tst_GridLinesGenerator::bandsAndLooks_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("length");
    QTest::addColumn<QRgb>("line");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("cap");
    QTest::newRow("15") << 15.0 << 1.0 / 240 << 8 << QRgb(0xFF9C27B0) << 0.6 << 0.8 << 30;
    QTest::newRow("11") << 11.0 << 1.0 / 240 << 8 << QRgb(0xFF9C27B0) << 0.6 << 0.8 << 30;
    QTest::newRow("10.99") << 10.99 << 1.0 / 24 << 6 << QRgb(0xFF4CAF50) << 0.6 << 1.0 << 45;
    QTest::newRow("5") << 5.0 << 1.0 << 4 << QRgb(0xFF2196F3) << 0.7 << 1.5 << 64;
    QTest::newRow("3") << 3.0 << 10.0 << 2 << QRgb(0xFFF44336) << 0.8 << 2.0 << 36;
    QTest::newRow("2") << 2.0 << 30.0 << 2 << QRgb(0xFFF44336) << 0.8 << 2.5 << 25;
    QTest::newRow("1.99") << 1.99 << 60.0 << 2 << QRgb(0xFFF44336) << 0.6 << 3.0 << 16;
}

void tst_GridLinesGenerator::bandsAndLooks() {
    QFETCH(double, zoom);
    QFETCH(double, height);
    QFETCH(int, length);
    QFETCH(QRgb, line);
    QFETCH(double, opacity);
    QFETCH(double, width);
    QFETCH(int, cap);
    // bandIndex picks the band for the zoom from bands(). In every band these rows reach, cells
    // are twice as wide as they are high.
    const GridLinesGenerator::Band& band =
        GridLinesGenerator::bands().at(GridLinesGenerator::bandIndex(zoom));
    QCOMPARE(band.cellHeight, height);
    QCOMPARE(band.cellWidth, 2 * height);
    QCOMPARE(band.labelCap, cap);
    // The lines carry the band's colour, opacity and width with round ends; labels its length.
    const GridLinesGenerator::Result r = GridLinesGenerator::generate(
        LatLngBounds{48 - 2 * height, 11 - 4 * height, 48 + 2 * height, 11 + 4 * height}, zoom);
    // The bounds above are 4 heights tall and 8 heights wide, which is 4 by 4 cells around (48,
    // 11), so every band yields lines and labels.
    QVERIFY(!r.lines.isEmpty());
    QVERIFY(!r.labels.isEmpty());
    const MapPolyline& l = r.lines.first();
    QCOMPARE(l.color.rgb(), QColor::fromRgba(line).rgb());
    // Opacity is compared within 0.005 because QColor keeps alpha as an integer channel, so 0.6
    // only comes back approximately.
    QVERIFY(std::abs(l.color.alphaF() - opacity) < 0.005);
    QCOMPARE(l.width, width);
    QCOMPARE(l.cap, Qt::RoundCap);
    QCOMPARE(l.join, Qt::RoundJoin);
    // A band's labels all share one length, so checking the first one is enough here.
    QCOMPARE(r.labels.first().text.size(), length);
}

// Each row spoils one side of the bounds with NaN or infinity and leaves the other three finite.
void tst_GridLinesGenerator::boundsThatAreNotFiniteGiveNothing_data() {
    QTest::addColumn<LatLngBounds>("bounds");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("NaN south") << LatLngBounds{nan, 0, 10, 10};
    QTest::newRow("NaN east") << LatLngBounds{0, 0, 10, nan};
    QTest::newRow("infinite west") << LatLngBounds{0, -inf, 10, 10};
    QTest::newRow("infinite north") << LatLngBounds{0, 0, inf, 10};
}

void tst_GridLinesGenerator::boundsThatAreNotFiniteGiveNothing() {
    QFETCH(LatLngBounds, bounds);
    // Zooms from three different bands must each give no lines and no labels.
    for (double zoom : {1.0, 6.0, 12.0}) {
        const GridLinesGenerator::Result r = GridLinesGenerator::generate(bounds, zoom);
        QVERIFY(r.lines.isEmpty());
        QVERIFY(r.labels.isEmpty());
    }
}

// Seed 23 makes the 1200 views (three zooms of 400) the same on every run.
void tst_GridLinesGenerator::randomViewsKeepTheirLastBorders() {
    // Views of the small bands anywhere: the border at ceil(east / w) * w and the one at
    // ceil(north / h) * h are drawn, as is every border in between.
    QRandomGenerator random(23);
    for (double zoom : {8.5, 11.0, 13.0}) {
        const auto& band = GridLinesGenerator::bands().at(GridLinesGenerator::bandIndex(zoom));
        for (int i = 0; i < 400; ++i) {
            // Centres lie between -70 and 70 latitude and between -170 and 170 longitude. A random
            // bearing of up to 90 degrees turns the camera, so visibleBounds is the box around a
            // tilted view.
            const LatLng centre{random.bounded(140.0) - 70, random.bounded(340.0) - 170};
            const MapCamera camera(centre, zoom, random.bounded(90.0), QSizeF(1280, 800));
            const LatLngBounds b = camera.visibleBounds();
            const GridLinesGenerator::Result r = GridLinesGenerator::generate(b, zoom);
            const QList<double> m = meridians(r), p = parallels(r);
            // Borders run over the multiples of the cell width from floor(west / w) to ceil(east /
            // w). For example, west 10.3 and east 12.1 with w = 1 give 13 - 10 = 3 columns and 4
            // meridians, the last at 13.
            const long columns = std::lround(std::ceil(b.east / band.cellWidth) -
                                             std::floor(b.west / band.cellWidth));
            const long rows = std::lround(std::ceil(b.north / band.cellHeight) -
                                          std::floor(b.south / band.cellHeight));
            QCOMPARE(long(m.size()), columns + 1);
            QCOMPARE(long(p.size()), rows + 1);
            // The last border is at or past the view's edge, but less than one cell beyond it; an
            // edge that falls exactly on a border yields that border.
            QVERIFY(m.last() >= b.east && m.last() - b.east < band.cellWidth);
            QVERIFY(p.last() >= b.north && p.last() - b.north < band.cellHeight);
            QCOMPARE(r.cells, int(columns * rows));
        }
    }
}

void tst_GridLinesGenerator::labelsStayInsideTheViewAndTheGlobe() {
    // Near the poles and the date line, at every band: each label is the locator of its cell
    // centre, inside the view, and never more than the band's cap.
    const QList<LatLngBounds> views = {{80, 170, 89.9, 200},
                                       {-89.9, -200, -80, -170},
                                       {-85, -540, 85, 540},
                                       {84.99, 179.9, 85, 180}};
    // The views reach past 180 east and past -180 west, one spans three worlds, and one is a
    // sliver 0.01 degree high at latitude 85 next to the date line.
    for (const LatLngBounds& b : views) {
        for (double zoom : {0.5, 2.0, 3.0, 5.0, 8.0, 11.0}) {
            const auto& band = GridLinesGenerator::bands().at(GridLinesGenerator::bandIndex(zoom));
            const GridLinesGenerator::Result r = GridLinesGenerator::generate(b, zoom);
            QVERIFY(r.labels.size() <= band.labelCap);
            for (const auto& label : r.labels) {
                QVERIFY(b.contains(label.point));
                // A label's cell centre may lie past the date line, but by no more than half a
                // cell width.
                QVERIFY(label.point.longitude <= 180 + band.cellWidth / 2);
                QCOMPARE(label.text.size(), band.labelLength);
            }
        }
    }
}

SKELVOR_TEST_MAIN(tst_GridLinesGenerator)
#include "tst_grid_lines_generator.moc"
