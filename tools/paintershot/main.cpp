// paintershot <folder>: the mini compasses, the sky plot and a sample timeline in both schemes,
// as PNG files, for looking at the painters as a user would; also the compass dialog with and
// without samples (and the picture it shares), the pass image sheet's cards with their mini
// compasses, and the timeline page at 1.0, zoomed in and while a long export runs.
#include "app/theme/font_constants.h"
#include "app/theme/global_flags.h"
#include "passes/compass_dialog.h"
#include "passes/compass_painters.h"
#include "passes/pass_sheet_painter.h"
#include "passes/pass_timeline_page.h"
#include "passes/timeline_painter.h"
#include "platform/zoom_pan_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>

namespace {

// Fixed local start time, so the shots draw the same passes whenever they run.
QDateTime windowStart() {
    return QDateTime(QDate(2025, 3, 1), QTime(14, 37), Qt::LocalTime);
}

// Minutes are relative to windowStart and stored as UTC ISO text; with no elevation, max_elevation
// is left out, so the painters' no-value path gets drawn.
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
    // The suffix follows the global scheme flag, so each round of main's loop writes its own file.
    image.save(folder + QLatin1Char('/') + name + (isDarkMode ? "_dark.png" : "_light.png"));
}

void minis(const QString& folder) {
    // At ratio 4, 560×200 pixels is a 140×50 logical canvas; the translations put the compasses at
    // (5,10), (45,10) and (85,5), the last 40×40 so it reaches y=45.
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
    // The logical size equals disc because the pixel size is doubled at ratio 2; for area 300 that
    // is 320 logical, 640 pixels, with the painter inset 10 on each side.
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
        // Thirty passes every 13 minutes, from 30 minutes before the window; lengths 5 to 23
        // minutes, elevations 3 to 82, names cycling through all five; i = 4, 13 and 22 have no
        // elevation.
        const int from = -30 + i * 13;
        const double elevation = (i * 37) % 80 + 3;
        passes << pass(names[(i * 7) % 5], from, from + 5 + (i % 4) * 6,
                       i % 9 == 4 ? std::nullopt : std::optional<double>(elevation));
    }
    const TimelineGroups groups = TimelineLayout::organizePassesBySatellite(passes);
    // The window is 6.5 hours long.
    const TimelinePainter painter(groups.passesBySatellite, groups.satelliteColorMap, windowStart(),
                                  windowStart().addSecs(6 * 3600 + 1800),
                                  &TimelineLayout::passStartTime, &TimelineLayout::passEndTime,
                                  &TimelineLayout::maxElevation);
    for (double scale : {1.0, 0.5}) {
        const QSizeF size = painter.canvasSize() * scale;
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        // Any area the painter leaves unpainted stays magenta in the file.
        image.fill(Qt::magenta);
        QPainter p(&image);
        p.scale(scale, scale);
        // The full canvas rectangle is painted under the scale, so the 0.5 image holds the whole
        // timeline at half size.
        painter.paint(&p, QRectF(QPointF(0, 0), painter.canvasSize()));
        save(image, folder, scale == 1.0 ? "timeline_1.0" : "timeline_0.5");
    }
    // A close-up at 2x, as the view shows it zoomed in.
    QImage image(1200, 500, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    QPainter p(&image);
    p.scale(2, 2);
    // At scale 2 the 1200×500 image shows only the canvas's top-left 600×250.
    painter.paint(&p, QRectF(0, 0, 600, 250));
    save(image, folder, "timeline_zoomed");
}

// Runs events in slices of at most 20 ms until ms have passed; the do-while runs once even for 0.
void pump(int ms) {
    QElapsedTimer clock;
    clock.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (clock.elapsed() < ms);
}

void dialogs(const QString& folder) {
    CompassDialog::Values v;
    v.aosAzimuth = 200;
    v.losAzimuth = 40;
    v.maxElevation = 62;
    v.azElTime = PassRecord::parse("[[200, 2], [240, 30], [300, 62], [10, 20], [40, 1]]");
    v.satelliteName = "ISS";
    v.aosTime = QDateTime::fromString("2026-12-14T12:30:00Z", Qt::ISODate).toLocalTime();
    v.location = "LL93eo33";
    for (bool samples : {true, false}) {
        // The second shot drops the samples and changes the azimuths, elevation and name, a long
        // one.
        CompassDialog::Values values = v;
        if (!samples) {
            values.azElTime.reset();
            values.aosAzimuth = 350;
            values.losAzimuth = 100;
            values.maxElevation = 27.3;
            values.satelliteName = "LILACSAT-2 (CAS-3H) with a very long name";
        }
        CompassDialog dialog(values);
        dialog.show();
        // 50 ms of events after show lets the dialog lay out and paint before it is grabbed.
        pump(50);
        save(dialog.grab().toImage(), folder, samples ? "dialog_samples" : "dialog_no_samples");
        // The export picture is taken only for the dialog with samples; an empty capture becomes a
        // null image.
        if (samples)
            save(QImage::fromData(dialog._captureExportWidget().value_or(QByteArray()), "PNG"),
                 folder, "dialog_export");
    }
}

void sheet(const QString& folder) {
    PassExports::Context c;
    c.page = PassExports::Page::ManySats;
    c.grid = "LL93eo33";
    c.date = "01-03-2025";
    c.time = "14:37";
    const QStringList names{"ISS", "AO-91", "SO-50"};
    for (int i = 0; i < 3; ++i) {
        // Three passes 90 minutes apart, 11 minutes each, with no maximum elevation; the third has
        // two samples, the others three.
        PassRecord r = pass(names[i], 20 + i * 90, 31 + i * 90, std::nullopt);
        r["pass"]["az_el_time"] =
            PassRecord::parse(i == 2 ? "[[10, 0], [60, 20]]" : "[[120, 0], [180, 45], [300, 0]]");
        c.passes << r;
    }
    const PassSheetPainter painter(c, QDateTime(QDate(2025, 3, 1), QTime(14, 0)));
    // The image is cut at the last card's bottom plus a 12 margin rather than the painter's full
    // height.
    const int height = int(painter.cardRects().last().bottom()) + 12;
    QImage image(QSize(painter.size().width(), height) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    QPainter p(&image);
    painter.paint(p, QRectF(0, 0, painter.size().width(), height));
    p.end();
    save(image, folder, "sheet_cards");
}

PassRecordList samplePasses(int hours, int satellites, int each) {
    PassRecordList passes;
    for (int i = 0; i < satellites * each; ++i) {
        // Pass i is round i/satellites of satellite i%satellites, rounds spread evenly over the
        // hours and satellites staggered 7 minutes, starting 10 minutes early; for 6 h, 7
        // satellites, 6 each, i=9 starts at 60+14−10 = 64 minutes.
        const int from = (i / satellites) * hours * 60 / each + (i % satellites) * 7 - 10;
        passes << pass(QStringLiteral("SAT-%1").arg(i % satellites), from, from + 4 + (i % 5) * 4,
                       i % 11 == 5 ? std::nullopt : std::optional<double>((i * 37) % 85 + 2));
    }
    return passes;
}

void timelinePages(const QString& folder) {
    const QDateTime start = windowStart();
    {
        // Forty-two passes over six hours.
        PassTimelinePage page(samplePasses(6, 7, 6), "LL93eo33", start, start.addSecs(6 * 3600));
        page.resize(1280, 800);
        page.show();
        pump(50);
        save(page.grab().toImage(), folder, "timeline_page_1.0");
        page.chartView()->zoomAbout(QPointF(300, 120), 2.5);
        pump(20);
        save(page.grab().toImage(), folder, "timeline_page_zoomed");
    }
    {
        // A one-hour window holding a single pass whose satellite name is empty.
        PassTimelinePage page({pass(QString(), 10, 20, 30.0)}, "LL93eo33", start,
                              start.addSecs(3600));
        page.resize(1024, 640);
        page.show();
        pump(50);
        save(page.grab().toImage(), folder, "timeline_page_empty");
    }
    {
        // The largest window: the export runs for a while, the page turns its progress circle.
        auto* page = new PassTimelinePage(samplePasses(72, 50, 20), "LL93eo33", start,
                                          start.addSecs(72 * 3600));
        // One thousand passes over 72 hours, heap-allocated so it can be deleted mid-export.
        page->resize(1280, 800);
        page->show();
        pump(50);
        page->_exportTimeline();
        // 400 ms of events lets the export get under way before the grab.
        pump(400);
        save(page->grab().toImage(), folder, "timeline_page_exporting");
        // Closing the page stops the capture and discards its file.
        delete page;
        // Events run after the delete so work queued by the close finishes before the next round
        // or exit.
        pump(200);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Nothing the shots export may reach the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    FontConstants::registerFonts();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    const PassRecord samples =
        PassRecord::parse("[[200, 2], [240, 30], [300, 62], [10, 20], [40, 1]]");
    // Every shot is made twice, light then dark; the global flag is set before each round, and
    // save reads it for the file suffix.
    for (bool dark : {false, true}) {
        isDarkMode = dark;
        minis(folder);
        skyPlot(folder, "sky_samples", 300, EnlargedCompassPainter(200.0, 40.0, 62.0, samples));
        skyPlot(folder, "sky_no_samples", 300,
                EnlargedCompassPainter(350.0, 100.0, 27.3, std::nullopt));
        // An elevation above 90 and a smaller area.
        skyPlot(folder, "sky_export", 280, EnlargedCompassPainter(90.0, 270.0, 95.0, std::nullopt));
        skyPlot(folder, "sky_no_values", 300,
                EnlargedCompassPainter(std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        timeline(folder);
        dialogs(folder);
        sheet(folder);
        timelinePages(folder);
    }
    return 0;
}
