// paintershot <folder>: the mini compasses, the sky plot and a sample timeline in both schemes,
// as PNG files, for looking at the painters as a user would.
#include "app/theme/font_constants.h"
#include "app/theme/global_flags.h"
#include "passes/compass_painters.h"
#include "passes/timeline_painter.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

namespace {

QDateTime windowStart() {
    return QDateTime(QDate(2025, 3, 1), QTime(14, 37), Qt::LocalTime);
}

PassRecord pass(const QString& name, int from, int to, std::optional<double> elevation) {
    PassRecord r = PassRecord::object();
    r["satellite_name"] = name.toStdString();
    r["start"] = windowStart().addSecs(from * 60).toUTC().toString(Qt::ISODate).toStdString();
    r["end"] = windowStart().addSecs(to * 60).toUTC().toString(Qt::ISODate).toStdString();
    if (elevation)
        r["max_elevation"] = *elevation;
    return r;
}

void save(const QImage& image, const QString& folder, const QString& name) {
    image.save(folder + QLatin1Char('/') + name + (isDarkMode ? "_dark.png" : "_light.png"));
}

void minis(const QString& folder) {
    QImage image(4 * 140, 4 * 50, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(4);
    image.fill(isDarkMode ? QColor(0x2D, 0x3E, 0x50) : QColor(0xE3, 0xF2, 0xFD));
    QPainter p(&image);
    p.translate(5, 10);
    CompassPainter(120.0, 300.0).paint(&p, QSizeF(30, 30));
    p.translate(40, 0);
    CompassPainter(45.0, std::nullopt).paint(&p, QSizeF(30, 30));
    p.translate(40, -5);
    CompassPainter(350.0, 170.0).paint(&p, QSizeF(40, 40));
    save(image, folder, "mini_compass");
}

void skyPlot(const QString& folder, const QString& name, int area,
             const EnlargedCompassPainter& painter) {
    const int disc = area + 20;
    QImage image(disc * 2, disc * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(isDarkMode ? QColor(0x1E, 0x2D, 0x3C) : QColor(0x1E, 0x88, 0xE5));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(isDarkMode ? QColor(0x2D, 0x3E, 0x50) : QColor(Qt::white));
    p.drawEllipse(QRectF(0, 0, disc, disc));
    p.translate(10, 10);
    painter.paint(&p, QSizeF(area, area));
    save(image, folder, name);
}

void timeline(const QString& folder) {
    PassRecordList passes;
    const QStringList names{"ISS", "AO-7", "SO-50", "FO-29", "RS-44"};
    for (int i = 0; i < 30; ++i) {
        const int from = -30 + i * 13;
        const double elevation = (i * 37) % 80 + 3;
        passes << pass(names[(i * 7) % 5], from, from + 5 + (i % 4) * 6,
                       i % 9 == 4 ? std::nullopt : std::optional<double>(elevation));
    }
    const TimelineGroups groups = TimelineLayout::organizePassesBySatellite(passes);
    const TimelinePainter painter(groups.passesBySatellite, groups.satelliteColorMap, windowStart(),
                                  windowStart().addSecs(6 * 3600 + 1800),
                                  &TimelineLayout::passStartTime, &TimelineLayout::passEndTime,
                                  &TimelineLayout::maxElevation);
    for (double scale : {1.0, 0.5}) {
        const QSizeF size = painter.canvasSize() * scale;
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        QPainter p(&image);
        p.scale(scale, scale);
        painter.paint(&p, QRectF(QPointF(0, 0), painter.canvasSize()));
        save(image, folder, scale == 1.0 ? "timeline_1.0" : "timeline_0.5");
    }
    // A close-up at 2x, as the view shows it zoomed in.
    QImage image(1200, 500, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    QPainter p(&image);
    p.scale(2, 2);
    painter.paint(&p, QRectF(0, 0, 600, 250));
    save(image, folder, "timeline_zoomed");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FontConstants::registerFonts();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    const PassRecord samples =
        PassRecord::parse("[[200, 2], [240, 30], [300, 62], [10, 20], [40, 1]]");
    for (bool dark : {false, true}) {
        isDarkMode = dark;
        minis(folder);
        skyPlot(folder, "sky_samples", 300, EnlargedCompassPainter(200.0, 40.0, 62.0, samples));
        skyPlot(folder, "sky_no_samples", 300,
                EnlargedCompassPainter(350.0, 100.0, 27.3, std::nullopt));
        skyPlot(folder, "sky_export", 280, EnlargedCompassPainter(90.0, 270.0, 95.0, std::nullopt));
        skyPlot(folder, "sky_no_values", 300,
                EnlargedCompassPainter(std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        timeline(folder);
    }
    return 0;
}
