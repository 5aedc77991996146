#include "passes/timeline_painter.h"

#include "app/theme/global_flags.h"

#include "support/local_zone.h"
#include "support/test_main.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace {

QDateTime start() {
    return QDateTime(QDate(2025, 3, 1), QTime(14, 37), Qt::LocalTime);
}

PassRecord pass(const char* name, int fromMinutes, int toMinutes,
                std::optional<double> maxElevation) {
    PassRecord r = PassRecord::object();
    r["satellite_name"] = name;
    r["start"] = start().addSecs(fromMinutes * 60).toUTC().toString(Qt::ISODate).toStdString();
    r["end"] = start().addSecs(toMinutes * 60).toUTC().toString(Qt::ISODate).toStdString();
    if (maxElevation)
        r["max_elevation"] = *maxElevation;
    return r;
}

// Two rows over 6 hours: ISS (three passes) above AO-7 (two).
TimelinePainter chart() {
    const PassRecordList passes{
        pass("ISS", 20, 40, 45.0),          // 250..350, labelled
        pass("AO-7", 30, 50, std::nullopt), // grey, no label
        pass("ISS", 60, 65, 70.0),          // 25 wide: no label
        pass("ISS", -40, -10, 10.0),        // before the start, red
        pass("AO-7", 300, 440, 20.0),       // runs past the last hour line and the canvas
        PassRecord::parse(R"({"satellite_name": "ISS", "start": "nonsense"})"),
    };
    const TimelineGroups groups = TimelineLayout::organizePassesBySatellite(passes);
    return TimelinePainter(groups.passesBySatellite, groups.satelliteColorMap, start(),
                           start().addSecs(6 * 3600), &TimelineLayout::passStartTime,
                           &TimelineLayout::passEndTime, &TimelineLayout::maxElevation);
}

QImage painted(const TimelinePainter& painter, const QRectF& exposed, QRgb fill = 0xFFFF00FF) {
    const QSize size = painter.canvasSize().toSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    QPainter p(&image);
    painter.paint(&p, exposed);
    return image;
}

bool darkPixelIn(const QImage& image, const QRect& rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                return true;
    return false;
}

} // namespace

class tst_TimelinePainter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_zone = std::make_unique<LocalZone>("Europe/Berlin"); }
    void cleanupTestCase() { m_zone.reset(); }
    void cleanup() { isDarkMode = false; }

    void sizes();
    void barsAndLabels();
    void backgroundFollowsTheScheme();
    void paintsOnlyWhatMeetsTheRectangle_data();
    void paintsOnlyWhatMeetsTheRectangle();
    void scaledPaintingMatchesExport();

private:
    std::unique_ptr<LocalZone> m_zone;
};

void tst_TimelinePainter::sizes() {
    const TimelinePainter painter = chart();
    QCOMPARE(painter.canvasSize(), QSizeF(2300, 180));
    QCOMPARE(painter.timelineWidth, 2100.0);
    QCOMPARE(painter.rowsHeight, 80.0);
    QCOMPARE(painter.hourWidth, 300.0);
    QCOMPARE(painter.rowHeight, 40.0);
    QCOMPARE(painter.passesBySatellite.first().name, QStringLiteral("ISS"));
}

void tst_TimelinePainter::barsAndLabels() {
    const TimelinePainter painter = chart();
    const QImage image = painted(painter, QRectF(QPointF(0, 0), painter.canvasSize()));
    // Row 0 (ISS, 58..82): the labelled bar, the short one, the one before the start.
    QCOMPARE(image.pixel(300, 60), QRgb(0xFF90CAF9)); // 45°: blue 200
    QVERIFY(darkPixelIn(image, QRect(285, 65, 30, 10)));
    QCOMPARE(image.pixel(462, 60), QRgb(0xFFA5D6A7)); // 70°: green 200
    QVERIFY(!darkPixelIn(image, QRect(453, 63, 19, 14)));
    QCOMPARE(image.pixel(60, 60), QRgb(0xFFEF9A9A)); // before the start, over the labels
    // Row 1 (AO-7, 98..122): a grey bar with no label, and one past the last hour line.
    QCOMPARE(image.pixel(350, 101), QRgb(0xFFE0E0E0));
    QVERIFY(!darkPixelIn(image, QRect(310, 102, 80, 16)));
    QCOMPARE(image.pixel(2280, 101), QRgb(0xFFFFCC80)); // 20°: orange 200, beyond 2250
    // The bar's outline in its satellite's colour (AO-7 was the second to appear: green).
    const QRgb edge = image.pixel(350, 98);
    QVERIFY2(qGreen(edge) > qRed(edge) + 30 && qGreen(edge) > qBlue(edge) + 30,
             qPrintable(QString::number(edge, 16)));
}

void tst_TimelinePainter::backgroundFollowsTheScheme() {
    const TimelinePainter painter = chart();
    const QRectF all(QPointF(0, 0), painter.canvasSize());
    isDarkMode = true;
    const QImage dark = painted(painter, all);
    QCOMPARE(dark.pixel(2, 178), QRgb(0xFF1E2D3C));
    QCOMPARE(dark.pixel(2297, 2), QRgb(0xFF1E2D3C));
    isDarkMode = false;
    const QImage light = painted(painter, all);
    // The diagonal gradient from light blue 100 to blue 50.
    const QRgb topLeft = light.pixel(0, 0);
    const QRgb bottomRight = light.pixel(2299, 179);
    QVERIFY(std::abs(qRed(topLeft) - 0xB3) <= 2 && std::abs(qBlue(topLeft) - 0xFC) <= 2);
    QVERIFY(std::abs(qRed(bottomRight) - 0xE3) <= 2 && std::abs(qBlue(bottomRight) - 0xFD) <= 2);
}

void tst_TimelinePainter::paintsOnlyWhatMeetsTheRectangle_data() {
    QTest::addColumn<QRect>("band");
    QTest::addColumn<bool>("dark");
    QTest::newRow("a capture band across a row") << QRect(0, 60, 2300, 3) << false;
    QTest::newRow("the axis band") << QRect(0, 0, 2300, 50) << true;
    QTest::newRow("a middle stripe") << QRect(880, 0, 333, 180) << false;
    QTest::newRow("the label column") << QRect(0, 0, 150, 180) << true;
    QTest::newRow("the footer corner") << QRect(1100, 140, 400, 40) << false;
    QTest::newRow("one pixel") << QRect(301, 66, 1, 1) << false;
}

void tst_TimelinePainter::paintsOnlyWhatMeetsTheRectangle() {
    QFETCH(QRect, band);
    QFETCH(bool, dark);
    isDarkMode = dark;
    const TimelinePainter painter = chart();
    const QImage whole = painted(painter, QRectF(QPointF(0, 0), painter.canvasSize()));
    const QImage part = painted(painter, band);
    // Inside the band it is the whole chart's picture (the gradient's rasteriser steps from the
    // start of each span, so it may differ in the last bit); outside it nothing was touched.
    const auto same = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
               std::abs(qBlue(a) - qBlue(b)) <= 2 && qAlpha(a) == qAlpha(b);
    };
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            const QRgb expected = band.contains(x, y) ? whole.pixel(x, y) : QRgb(0xFFFF00FF);
            if (!same(part.pixel(x, y), expected))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
        }
}

void tst_TimelinePainter::scaledPaintingMatchesExport() {
    // An export at a pixel ratio and a zoomed view paint through the same transform: painting
    // the scaled chart in two halves gives the picture painted at once.
    const TimelinePainter painter = chart();
    const QSizeF canvas = painter.canvasSize();
    const auto render = [&](const QList<QRectF>& parts) {
        QImage image((canvas * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        QPainter p(&image);
        p.scale(2, 2);
        for (const QRectF& part : parts)
            painter.paint(&p, part);
        return image;
    };
    const QImage once = render({QRectF(QPointF(0, 0), canvas)});
    const QImage twice =
        render({QRectF(0, 0, canvas.width(), 90), QRectF(0, 90, canvas.width(), 90)});
    QCOMPARE(twice, once);
    QCOMPARE(once.pixel(600, 120), QRgb(0xFF90CAF9));
}

SKELVOR_TEST_MAIN(tst_TimelinePainter)
#include "tst_timeline_painter.moc"
