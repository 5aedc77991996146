/*
 * Builds everything the scheduled-alert list's four exports need without touching a widget: CSV
 * and JSON texts, file names, share texts, subjects, failure messages and the ExportRunner
 * parameters that tie them together. The CSV and JSON texts each add the satellite's radio preset
 * to every alert row, with "N/A" where no preset is known. The text exports share one parameter
 * builder and differ only in subject, messages and attached files. The image export instead gives
 * the runner a writer that paints an AlertSheetPainter band by band through a BandedPngCapture.
 * The runner calls that writer, and the writer reports back through the runner's done callback.
 */
#include "passes/alert_list_exports.h"

#include "app/catalogue/satellite_defaults.h"
#include "passes/alert_list_rules.h"
#include "passes/alert_sheet_painter.h"
#include "passes/pass_exports.h"
#include "platform/banded_png_capture.h"
#include "platform/clock.h"
#include "platform/number_format.h"

#include <QPainter>
#include <QPointer>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

// Used for every preset field a satellite lacks and for an AOS time that is not valid.
const QString kNotAvailable = QStringLiteral("N/A");

// Every field starts as "N/A", so a satellite without defaults gets "N/A" in all four columns.
struct Preset {
    QString tx = kNotAvailable;
    QString rx = kNotAvailable;
    QString mode = kNotAvailable;
    QString tone = kNotAvailable;
};

// Copies the four radio fields only when getDefaults yields a value; otherwise the preset keeps
// its "N/A" fields.
Preset presetOf(const QString& satelliteName) {
    Preset preset;
    if (const auto d = SatelliteDefaultsData::getDefaults(satelliteName)) {
        preset.tx = d->txFreq;
        preset.rx = d->rxFreq;
        preset.mode = d->mode;
        preset.tone = d->tone;
    }
    return preset;
}

// QString::toStdString encodes as UTF-8, which is what the JSON encoder expects for its strings.
std::string utf8(const QString& text) {
    return text.toStdString();
}

// Local time with seconds, used only in the share texts' "Export Date" line.
QString exportDate(const QDateTime& now) {
    return now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// Converting to UTC keeps this column independent of the device's zone, unlike the local-time
// column beside it.
QString AlertListExports::aosUtcText(const ScheduledNotification& alert) {
    if (!alert.aosTime.isValid())
        return kNotAvailable;
    return alert.aosTime.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// With an empty list the result is just the header line and its line feed.
QString AlertListExports::_generateCsvContent(const Alerts& alerts) {
    QString csv = csvHeader + QLatin1Char('\n');
    for (const ScheduledNotification& alert : alerts) {
        const Preset preset = presetOf(alert.satelliteName);
        // Thirteen values in the same order as csvHeader's thirteen columns. Angles go through
        // AlertListRules::degrees as text, and an alert set 10 minutes early reads "10 min".
        const QStringList row{
            alert.satelliteName,
            alert.formattedAosTime(),
            aosUtcText(alert),
            alert.duration,
            AlertListRules::degrees(alert.maxElevation),
            AlertListRules::degrees(alert.aosAzimuth),
            AlertListRules::degrees(alert.losAzimuth),
            AlertListRules::quality(alert.maxElevation),
            QString::number(alert.minutesBefore) + QStringLiteral(" min"),
            preset.tx,
            preset.rx,
            preset.mode,
            preset.tone,
        };
        // Values are joined as they stand, with no quoting or escaping.
        csv += row.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return csv;
}

QString AlertListExports::_generateJsonContent(const Alerts& alerts) {
    // ordered_json keeps insertion order, so keys come out in the order they are set below. An
    // empty list gives "[]".
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const ScheduledNotification& alert : alerts) {
        const Preset preset = presetOf(alert.satelliteName);
        nlohmann::ordered_json o;
        o["satellite"] = utf8(alert.satelliteName);
        o["aosLocalTime"] = utf8(alert.formattedAosTime());
        o["aosUtcTime"] = utf8(aosUtcText(alert));
        o["duration"] = utf8(alert.duration);
        // Reals as reals: the encoder writes the shortest form that reads back, 45 as 45.0.
        o["maxElevation"] = alert.maxElevation;
        o["aosAzimuth"] = alert.aosAzimuth;
        o["losAzimuth"] = alert.losAzimuth;
        o["passQuality"] = utf8(AlertListRules::quality(alert.maxElevation));
        // A plain integer of minutes here, without the CSV's " min" suffix.
        o["alertBefore"] = alert.minutesBefore;
        o["tx"] = utf8(preset.tx);
        o["rx"] = utf8(preset.rx);
        o["mode"] = utf8(preset.mode);
        o["tone"] = utf8(preset.tone);
        array.push_back(std::move(o));
    }
    // A name that is not valid UTF-8 is written with replacement characters, never dropped.
    return QString::fromStdString(
        array.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// The timestamp gives each CSV export its own name, so earlier files are not overwritten.
QString AlertListExports::csvFileName(const QDateTime& now) {
    return QStringLiteral("notifications_") + PassExports::timestamp(now) + QStringLiteral(".csv");
}

QString AlertListExports::imageFileName(const QDateTime& now) {
    return QStringLiteral("Scheduled_Notifications_") + PassExports::timestamp(now) +
           QStringLiteral(".png");
}

// For 3 alerts this reads "Scheduled Satellite Pass Notifications", a blank line, "Total
// Notifications: 3", then "Export Date: " with the local time.
QString AlertListExports::shareText(int count, const QDateTime& now) {
    return QStringLiteral("Scheduled Satellite Pass Notifications\n\nTotal Notifications: ") +
           QString::number(count) + QStringLiteral("\nExport Date: ") + exportDate(now);
}

// The e-mail export attaches both files, so its text adds a line for each format.
QString AlertListExports::emailShareText(int count, const QDateTime& now) {
    return shareText(count, now) +
           QStringLiteral("\n\nAttached files:\n- CSV format for spreadsheet applications\n- JSON "
                          "format for data processing");
}

QString AlertListExports::csvSubject(int count) {
    return QStringLiteral("Scheduled Notifications CSV - ") + QString::number(count) +
           QStringLiteral(" Passes");
}

QString AlertListExports::jsonSubject(int count) {
    return QStringLiteral("Scheduled Notifications JSON - ") + QString::number(count) +
           QStringLiteral(" Passes");
}

QString AlertListExports::subject(int count) {
    return QStringLiteral("Scheduled Notifications - ") + QString::number(count) +
           QStringLiteral(" Passes");
}

// "space" and "storage" deliberately map to the same message. The general message is passed as the
// last argument for errors no key matches.
QString AlertListExports::imageFailureMessage(const QString& errorText) {
    static const ExportRunner::FailureTable messages{
        {QStringLiteral("render_context"),
         QStringLiteral("Unable to generate image. Please try again")},
        {QStringLiteral("image_conversion"),
         QStringLiteral("Failed to create image. Please try again")},
        {QStringLiteral("file_creation"),
         QStringLiteral("Unable to save image file. Please check storage permissions")},
        {QStringLiteral("permission"),
         QStringLiteral("Storage permission denied. Please enable storage access in Settings")},
        {QStringLiteral("space"),
         QStringLiteral("Not enough storage space. Please free up some space and try again")},
        {QStringLiteral("storage"),
         QStringLiteral("Not enough storage space. Please free up some space and try again")},
    };
    return ExportRunner::failureMessage(errorText, messages, QStringLiteral("Export failed. Please try again later"));
}

namespace {

// What the three text exports share: unchecked files that stay when the share fails or the
// facility is missing, the page as anchor, the list's share text and "Share cancelled".
ExportRunner::Parameters textExport(const AlertListExports::Alerts& alerts, const QString& text,
                                    const QString& subject, const QString& success,
                                    const QString& failurePrefix) {
    ExportRunner::Parameters p;
    p.empty = alerts.isEmpty();
    p.emptyMessage = AlertListExports::emptyMessage;
    p.verify = false;
    p.shareText = text;
    p.subject = subject;
    p.anchor = true;
    p.successMessage = success;
    p.dismissedMessage = QStringLiteral("Share cancelled");
    // The raw error is appended to the export's own prefix, as in "Failed to share CSV: " followed
    // by the error.
    p.failureMessage = [failurePrefix](const QString& error) { return failurePrefix + error; };
    p.deleteOnFailure = false;
    return p;
}

// The lambda holds its own copy of the alerts, so the file shows the list as it was when the
// parameters were built. The text is only generated when the runner asks for it.
ExportRunner::File csvFile(const AlertListExports::Alerts& alerts) {
    ExportRunner::File file;
    file.text = [alerts] { return AlertListExports::_generateCsvContent(alerts).toUtf8(); };
    file.name = [](const QDateTime& now) { return AlertListExports::csvFileName(now); };
    return file;
}

ExportRunner::File jsonFile(const AlertListExports::Alerts& alerts) {
    ExportRunner::File file;
    file.text = [alerts] { return AlertListExports::_generateJsonContent(alerts).toUtf8(); };
    // The time is ignored: every JSON export reuses "notifications.json".
    file.name = [](const QDateTime&) { return AlertListExports::jsonFileName; };
    return file;
}

} // namespace

ExportRunner::Parameters AlertListExports::csvParameters(const Alerts& alerts,
                                                         const QDateTime& now) {
    // The count feeds both the share text and the subject.
    const int n = int(alerts.size());
    ExportRunner::Parameters p = textExport(alerts, shareText(n, now), csvSubject(n),
                                            QStringLiteral("CSV shared successfully"),
                                            QStringLiteral("Failed to share CSV: "));
    p.files << csvFile(alerts);
    return p;
}

ExportRunner::Parameters AlertListExports::jsonParameters(const Alerts& alerts,
                                                          const QDateTime& now) {
    const int n = int(alerts.size());
    ExportRunner::Parameters p = textExport(alerts, shareText(n, now), jsonSubject(n),
                                            QStringLiteral("JSON shared successfully"),
                                            QStringLiteral("Failed to share JSON: "));
    p.files << jsonFile(alerts);
    return p;
}

ExportRunner::Parameters AlertListExports::emailParameters(const Alerts& alerts,
                                                           const QDateTime& now) {
    const int n = int(alerts.size());
    ExportRunner::Parameters p = textExport(alerts, emailShareText(n, now), subject(n),
                                            QStringLiteral("Files shared successfully"),
                                            QStringLiteral("Failed to share via email: "));
    // CSV first, then JSON, matching the order of the attachment lines in emailShareText.
    p.files << csvFile(alerts) << jsonFile(alerts);
    return p;
}

ExportRunner::Parameters AlertListExports::imageParameters(const Alerts& alerts,
                                                           const QDateTime& now, QWidget* page,
                                                           std::function<void()> written) {
    ExportRunner::Parameters p;
    p.empty = alerts.isEmpty();
    p.emptyMessage = emptyMessage;
    // Gives the page time to settle before the capture starts.
    p.settleDelayMs = kImageSettleDelayMs;
    ExportRunner::File file;
    file.name = [](const QDateTime& at) { return imageFileName(at); };
    // Guards the callback: `written` is only called while the page still exists.
    QPointer<QWidget> guard(page);
    // Writes the file itself through a capture instead of supplying a text, since the sheet is
    // painted band by band.
    file.writer = [alerts, guard, written](QIODevice* out, QObject* run, ExportRunner::Done done) {
        // The countdown chips and the export date are those of the capture.
        auto sheet = std::make_shared<const AlertSheetPainter>(alerts, Clock::now());
        // The capture is parented to the run, and its paint lambda keeps the shared sheet alive
        // for as long as the capture holds that lambda.
        auto* capture = new BandedPngCapture(
            sheet->size(), AlertSheetPainter::kPixelRatio,
            [sheet](QPainter& painter, const QRectF& band) { sheet->paint(painter, band); }, false,
            run);
        // Limits how many bytes each painted band may take.
        capture->setBandBytes(AlertSheetPainter::kBandBytes);
        QObject::connect(capture, &BandedPngCapture::finished, run,
                         [capture, done, guard, written](const QString& error) {
                             // Deferred deletion, because the capture is still emitting this
                             // signal.
                             capture->deleteLater();
                             // The runner checks and shares the file within this call.
                             done(error);
                             if (guard && written)
                                 written();
                         });
        capture->start(out);
    };
    p.files << file;
    // Unlike the text exports, the image file is checked, and it is deleted when the export fails.
    p.verify = true;
    const int n = int(alerts.size());
    p.shareText = shareText(n, now);
    p.subject = subject(n);
    p.anchor = true;
    p.successMessage = QStringLiteral("Notifications exported and shared successfully");
    p.dismissedMessage = QStringLiteral("Export cancelled");
    // When sharing is unavailable the file stays, and the message tells the user its path.
    p.unavailableMessage = [](const QString& path) {
        return QStringLiteral("Sharing unavailable. Image saved to: ") + path;
    };
    p.failureMessage = &imageFailureMessage;
    p.deleteOnFailure = true;
    // Set only when `written` is non-empty, so failures reach the page's callback as well as
    // successes.
    if (written)
        p.afterFailure = written;
    return p;
}

StaleFileSweep::Pattern AlertListExports::sweepPattern() {
    // Prefixes and suffixes. "notifications.json" matches neither prefix, since it lacks the
    // underscore, and .json is not among the suffixes, so it is never swept.
    return {{QStringLiteral("Scheduled_Notifications_"), QStringLiteral("notifications_")},
            {QStringLiteral(".png"), QStringLiteral(".csv")}};
}
