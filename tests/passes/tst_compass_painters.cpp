/*
 * Paints the compass painters into QImages and probes pixel colours at positions computed with
 * SkyPlotGeometry, so placement is checked against the same geometry. CompassPainter is the small
 * dial with AOS and LOS dots. EnlargedCompassPainter is the sky plot with markers, peak ring,
 * arrows, direction letters and marker glow. The AzimuthCompass widget's rendering is compared
 * with CompassPainter's output. hasColourNear accepts only nearly opaque matching pixels, so faint
 * anti-aliased edges do not count. cleanup resets isDarkMode because some tests switch it.
 */
#include "passes/azimuth_compass.h"
#include "passes/compass_painters.h"
#include "passes/sky_plot_geometry.h"

#include "app/theme/global_flags.h"

#include "support/test_main.h"

#include <QImage>
#include <QPainter>

namespace {

// On a transparent background, so the corner and absent dots can be checked by alpha.
QImage paintedMini(const CompassPainter& painter, int size) {
    // Four device pixels per logical pixel, so that a 2 px dot is solid in its middle.
    QImage image(size * 4, size * 4, QImage::Format_ARGB32_Premultiplied);
    // The painter works in logical pixels: size 30 gives a 120x120 image painted as 30x30.
    image.setDevicePixelRatio(4);
    image.fill(Qt::transparent);
    QPainter p(&image);
    painter.paint(&p, QSizeF(size, size));
    return image;
}

// Device ratio 1 on opaque black, so a glow reads directly as colour channels above zero.
QImage paintedPlot(const EnlargedCompassPainter& painter, int size = 300) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    painter.paint(&p, QSizeF(size, size));
    return image;
}

// Scales a logical point to device pixels and truncates, so at ratio 4 the point (0.2, 0.2) reads
// pixel (0, 0).
QRgb at(const QImage& image, const QPointF& logical) {
    const double ratio = image.devicePixelRatio();
    return image.pixel(int(logical.x() * ratio), int(logical.y() * ratio));
}

// Whether any pixel within `radius` of `centre` is close to `rgb`.
bool hasColourNear(const QImage& image, const QPointF& centre, double radius, QRgb rgb,
                   int tolerance = 24) {
    // The scan covers a square of side 2·radius, not a circle. For example, radius 1 at ratio 4
    // spans 9x9 device pixels.
    const double ratio = image.devicePixelRatio();
    for (int y = int((centre.y() - radius) * ratio); y <= int((centre.y() + radius) * ratio); ++y)
        for (int x = int((centre.x() - radius) * ratio); x <= int((centre.x() + radius) * ratio);
             ++x) {
            // Pixels outside the image are skipped, so a square reaching past the edge is allowed.
            if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
                continue;
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(rgb)) <= tolerance &&
                std::abs(qGreen(p) - qGreen(rgb)) <= tolerance &&
                std::abs(qBlue(p) - qBlue(rgb)) <= tolerance && qAlpha(p) > 200)
                return true;
        }
    return false;
}

constexpr QRgb kGreen = 0xFF4CAF50;
constexpr QRgb kRed = 0xFFF44336;
constexpr QRgb kBlue = 0xFF2196F3;

} // namespace

class tst_CompassPainters : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { isDarkMode = false; }

    void miniCompassDots_data();
    void miniCompassDots();
    void miniCompassLooksAlikeInBothSchemes();
    void azimuthCompassSizes();
    void skyPlotMarkersAndPeak();
    void skyPlotWithoutPeak_data();
    void skyPlotWithoutPeak();
    void skyPlotLettersFollowTheScheme();
    void markerGlowFadesOut();
};

// Sizes 30 and 40 cover both card sizes, across every combination of present and absent azimuths.
void tst_CompassPainters::miniCompassDots_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("hasAos");
    QTest::addColumn<bool>("hasLos");
    QTest::newRow("card, both") << 30 << true << true;
    QTest::newRow("export card, both") << 40 << true << true;
    QTest::newRow("no LOS: only green") << 30 << true << false;
    QTest::newRow("no AOS: only red") << 40 << false << true;
    QTest::newRow("neither") << 30 << false << false;
}

void tst_CompassPainters::miniCompassDots() {
    QFETCH(int, size);
    QFETCH(bool, hasAos);
    QFETCH(bool, hasLos);
    const double aos = 60, los = 200;
    const CompassPainter painter(hasAos ? std::optional<double>(aos) : std::nullopt,
                                 hasLos ? std::optional<double>(los) : std::nullopt);
    const QImage image = paintedMini(painter, size);
    const QPointF c(size / 2.0, size / 2.0);
    // The dots are expected 2 logical px inside the dial radius.
    const double r = SkyPlotGeometry::dialRadius(size);
    const QPointF aosDot = SkyPlotGeometry::pointAt(c, aos, r - 2);
    const QPointF losDot = SkyPlotGeometry::pointAt(c, los, r - 2);
    QCOMPARE(hasColourNear(image, aosDot, 1, kGreen), hasAos);
    QCOMPARE(hasColourNear(image, losDot, 1, kRed), hasLos);
    // Nothing of either colour anywhere when absent.
    QCOMPARE(hasColourNear(image, c, size / 2.0, kGreen), hasAos);
    QCOMPARE(hasColourNear(image, c, size / 2.0, kRed), hasLos);
    // The dial's centre dot and the transparent corner.
    QVERIFY(hasColourNear(image, c, 0.5, 0xFF720F0F, 40));
    QCOMPARE(qAlpha(at(image, QPointF(0.2, 0.2))), 0);
}

void tst_CompassPainters::miniCompassLooksAlikeInBothSchemes() {
    // The mini dial ignores the colour scheme: both paintings must be identical.
    const CompassPainter painter(10.0, 300.0);
    isDarkMode = false;
    const QImage light = paintedMini(painter, 30);
    isDarkMode = true;
    const QImage dark = paintedMini(painter, 30);
    QCOMPARE(dark, light);
}

void tst_CompassPainters::azimuthCompassSizes() {
    // The default compass size is 30; the optional third argument sets 40.
    AzimuthCompass card(10.0, std::nullopt);
    QCOMPARE(card.size(), QSize(30, 30));
    QCOMPARE(card.compassSize(), 30);
    QCOMPARE(card.losAzimuth(), std::nullopt);
    AzimuthCompass exportCard(std::nullopt, 200.0, 40);
    QCOMPARE(exportCard.size(), QSize(40, 40));
    QVERIFY(!exportCard.accessibleName().isEmpty());
    // A missing AOS is described as N/A, and the 200° LOS is expected to read as S.
    QCOMPARE(exportCard.accessibleDescription(), QStringLiteral("AOS N/A, LOS S"));
    // The widget paints what the painter paints.
    QImage shown(40, 40, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    // Only the widget and its children are rendered, so any difference from the bare painter shows
    // up as a pixel mismatch.
    exportCard.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    QImage painted(40, 40, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    {
        QPainter p(&painted);
        CompassPainter(std::nullopt, 200.0).paint(&p, QSizeF(40, 40));
    }
    QCOMPARE(shown, painted);
}

// On a 300 px plot, r is 140 (size/2 − 10), and the AOS and LOS markers are expected 5 px inside
// it.
void tst_CompassPainters::skyPlotMarkersAndPeak() {
    // AOS in the west, LOS in the east, the samples' peak to the north at 45°.
    const PassRecord samples = PassRecord::parse("[[270, 0], [0, 45], [90, 0]]");
    const EnlargedCompassPainter painter(270.0, 90.0, 45.0, samples);
    const QImage image = paintedPlot(painter);
    const QPointF c(150, 150);
    const double r = 140;
    QVERIFY(hasColourNear(image, SkyPlotGeometry::pointAt(c, 270, r - 5), 3, kGreen));
    QVERIFY(hasColourNear(image, SkyPlotGeometry::pointAt(c, 90, r - 5), 3, kRed));
    // The peak is placed from the samples' maximum, at azimuth 0 and elevation 45.
    const QPointF peak = SkyPlotGeometry::peakPoint(c, r, 0, 45);
    // The blue ring of radius 13 around the peak, and the label in its colour (blue from 25°).
    QVERIFY(hasColourNear(image, peak + QPointF(0, 13), 1.5, kBlue));
    QVERIFY(hasColourNear(image, peak, 5, kBlue));
    // The arrows run from the peak: green towards AOS, red towards LOS, 18 to 36 px out.
    const QPointF towardsAos = SkyPlotGeometry::pointAt(c, 270, r);
    const QPolygonF green = SkyPlotGeometry::arrowTriangle(peak, towardsAos);
    const QPolygonF red = SkyPlotGeometry::arrowTriangle(peak, SkyPlotGeometry::pointAt(c, 90, r));
    // The centroid of each arrow triangle lies inside the filled arrow, so it must carry the
    // arrow's colour.
    QVERIFY(hasColourNear(image, (green[0] + green[1] + green[2]) / 3, 1, kGreen));
    QVERIFY(hasColourNear(image, (red[0] + red[1] + red[2]) / 3, 1, kRed));
    // No line through the samples: the middle of the way to the LOS marker stays empty.
    const QPointF between = (SkyPlotGeometry::pointAt(c, 45, 100));
    QVERIFY(!hasColourNear(image, between, 2, kRed) && !hasColourNear(image, between, 2, kBlue));
}

void tst_CompassPainters::skyPlotWithoutPeak_data() {
    QTest::addColumn<bool>("hasAos");
    QTest::addColumn<bool>("hasLos");
    QTest::addColumn<bool>("hasElevation");
    QTest::newRow("no elevation") << true << true << false;
    QTest::newRow("no LOS") << true << false << true;
    QTest::newRow("no AOS") << false << true << true;
}

// If any of AOS, LOS or elevation is absent and no samples are given, no peak ring is drawn.
// Markers still appear for the azimuths that are present.
void tst_CompassPainters::skyPlotWithoutPeak() {
    QFETCH(bool, hasAos);
    QFETCH(bool, hasLos);
    QFETCH(bool, hasElevation);
    const auto opt = [](bool has, double v) {
        return has ? std::optional<double>(v) : std::nullopt;
    };
    const EnlargedCompassPainter painter(opt(hasAos, 180), opt(hasLos, 90), opt(hasElevation, 60),
                                         std::nullopt);
    // At 280 px, the centre is 140 and r is 130, the same size/2 − 10 as the 300 px plot.
    const QImage image = paintedPlot(painter, 280);
    const QPointF c(140, 140);
    const double r = 130;
    // No peak ring anywhere inside the rings.
    QVERIFY(!hasColourNear(image, c, r - 40, kBlue, 10));
    QCOMPARE(hasColourNear(image, SkyPlotGeometry::pointAt(c, 180, r - 5), 3, kGreen), hasAos);
    QCOMPARE(hasColourNear(image, SkyPlotGeometry::pointAt(c, 90, r - 5), 3, kRed), hasLos);
}

void tst_CompassPainters::skyPlotLettersFollowTheScheme() {
    const EnlargedCompassPainter painter(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    // The north letter sits 35 px inside the 140 px radius.
    const QPointF north = SkyPlotGeometry::pointAt(QPointF(150, 150), 0, 140 - 35);
    isDarkMode = true;
    const QImage dark = paintedPlot(painter);
    isDarkMode = false;
    const QImage light = paintedPlot(painter);
    // Each scheme must show its own letter colour and not the other one.
    QVERIFY(hasColourNear(dark, north, 12, 0xFF64B4FF, 12));
    QVERIFY(!hasColourNear(dark, north, 12, 0xFF3319B5, 12));
    QVERIFY(hasColourNear(light, north, 12, 0xFF3319B5, 12));
    QVERIFY(!hasColourNear(light, north, 12, 0xFF64B4FF, 12));
}

void tst_CompassPainters::markerGlowFadesOut() {
    // The glow shows past the marker's white ring and has died out 36 px from its centre.
    const EnlargedCompassPainter painter(90.0, std::nullopt, std::nullopt, std::nullopt);
    const QImage image = paintedPlot(painter);
    // The marker sits at r − 5 = 135 on the 300 px plot.
    const QPointF marker = SkyPlotGeometry::pointAt(QPointF(150, 150), 90, 135);
    // 12 px below the marker, green must exceed both 8 and red, so the glow is the marker's own
    // colour.
    const QRgb justOutside = at(image, marker + QPointF(0, 12));
    QVERIFY2(qGreen(justOutside) > 8, qPrintable(QString::number(qGreen(justOutside))));
    QVERIFY(qGreen(justOutside) > qRed(justOutside));
    // The offset (−26, −26) is about 36.8 px away, just past where the glow must have reached
    // zero.
    const QRgb faded = at(image, marker + QPointF(-26, -26));
    QCOMPARE(qGreen(faded), 0);
    // Glow falls off with distance.
    QVERIFY(qGreen(at(image, marker + QPointF(-14, -14))) < qGreen(justOutside));
}

SKELVOR_TEST_MAIN(tst_CompassPainters)
#include "tst_compass_painters.moc"
