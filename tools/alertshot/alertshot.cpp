// alertshot <folder>: the scheduled-alert list with red, yellow and green conflict bars, the
// empty list, the exporting scrim and the exported image sheet, in the light and dark schemes,
// as PNG files, for looking at them as a user would. Nothing is shared: the image export is held
// at its settle delay, and the sheet is painted straight into a file.
#include "app/alerts/notification_service.h"
#include "app/export/export_runner.h"
#include "app/settings/preference_keys.h"
#include "app/shell/startup.h"
#include "app/theme/global_flags.h"
#include "passes/alert_sheet_painter.h"
#include "passes/notification_list_page.h"
#include "platform/banded_png_capture.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/preferences.h"
#include "platform/rebuild_notifier.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

const QDateTime kNow(QDate(2025, 3, 5), QTime(9, 0), Qt::LocalTime);

ScheduledNotification alert(int id, const QTime& aos, const QString& duration, int before,
                            const QString& name, double elevation, double aosAz, double losAz) {
    ScheduledNotification a;
    a.id = QString::number(id);
    a.satelliteName = name;
    a.aosTime = QDateTime(kNow.date(), aos, Qt::LocalTime);
    a.notificationTime = a.aosTime.addSecs(-60 * before);
    a.maxElevation = elevation;
    a.aosAzimuth = aosAz;
    a.losAzimuth = losAz;
    a.duration = duration;
    a.minutesBefore = before;
    return a;
}

QList<ScheduledNotification> sample() {
    return {alert(1, QTime(10, 0), "10m 0s", 5, "ISS", 62.4, 310.2, 118.7),
            alert(2, QTime(10, 5), "8m 12s", 5, "AO-91", 34.1, 200.5, 20.0),
            alert(3, QTime(10, 16), "11m 30s", 5, "SO-50", 18.9, 15.0, 160.4),
            alert(4, QTime(12, 40), "9m 5s", 10, "NOPRESET-1", 7.3, 90.0, 270.0)};
}

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Startup::prepareApplication(app);
    if (app.arguments().size() < 2)
        return 2;
    const QString folder = app.arguments().at(1);
    QDir().mkpath(folder);
    Clock::setFixed(kNow);
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("prefs.json"));
    Preferences::setInstance(&prefs);
    NotificationService service;
    // The image export waits at its settle delay for as long as the tool runs.
    ExportRunner::setScheduler([](int, std::function<void()>) {});

    QStackedWidget host;
    host.resize(1024, 700);
    auto* root = new QWidget;
    Navigator nav(&host, root);
    host.show();

    auto shot = [&](const QString& name) {
        wait(400);
        host.grab().save(folder + "/" + name + (isDarkMode ? "_dark.png" : "_light.png"));
    };
    for (bool dark : {false, true}) {
        isDarkMode = dark;
        RebuildNotifier::instance()->forceRebuildWindow();
        prefs.remove(PrefKeys::scheduledNotifications);
        auto* empty = new NotificationListPage(&service);
        nav.push(empty);
        shot("alerts_empty");
        nav.pop();

        QStringList entries;
        for (const auto& a : sample())
            entries << a.toJsonText();
        prefs.setStringList(PrefKeys::scheduledNotifications, entries);
        auto* page = new NotificationListPage(&service);
        nav.push(page);
        shot("alerts_list");
        // The confirmation is a window of its own: the screen is taken with it.
        page->cards().first()->deleteButton()->click();
        wait(400);
        QGuiApplication::primaryScreen()
            ->grabWindow(0)
            .copy(QRect(QPoint(0, 0), host.size()))
            .save(folder + "/alerts_confirm" + (dark ? "_dark.png" : "_light.png"));
        if (QDialog* dialog = page->confirmDialog())
            dialog->reject();
        wait(100);
        page->onExportSelected("image");
        shot("alerts_exporting");
        nav.pop();

        const AlertSheetPainter sheet(sample(), Clock::now());
        QFile file(folder + "/alerts_sheet" + (dark ? "_dark.png" : "_light.png"));
        file.open(QIODevice::WriteOnly);
        BandedPngCapture capture(
            sheet.size(), AlertSheetPainter::kPixelRatio,
            [&sheet](QPainter& p, const QRectF& band) { sheet.paint(p, band); }, false);
        QEventLoop loop;
        QObject::connect(&capture, &BandedPngCapture::finished, &loop, &QEventLoop::quit);
        capture.start(&file);
        loop.exec();
        file.close();
    }
    Preferences::setInstance(nullptr);
    return 0;
}
