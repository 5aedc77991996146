#pragma once

#include "app/alerts/notification_model.h"
#include "app/export/export_runner.h"
#include "app/export/stale_file_sweep.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

// What the scheduled-alert list exports, headless: the CSV and JSON texts of its alerts, the file
// names, share texts, subjects and messages of its four exports, their parameters for the export
// runner, and the sweep of old export files. The page only starts the runs.
class AlertListExports {
public:
    using Alerts = QList<ScheduledNotification>;

    static inline const QString csvHeader = QStringLiteral(
        "Satellite,AOS Local Time,AOS UTC Time,Duration,Max Elevation,AOS Azimuth,LOS Azimuth,"
        "Pass Quality,Alert Before,TX,RX,Mode,Tone");
    static inline const QString emptyMessage = QStringLiteral("No notifications to export");
    static inline const QString jsonFileName = QStringLiteral("notifications.json");
    static constexpr int kImageSettleDelayMs = 500;

    // A header line and one line per alert, each ending in a line feed; values never quoted.
    static QString _generateCsvContent(const Alerts& alerts);
    // One compact JSON array of one object per alert, keys in a fixed order.
    static QString _generateJsonContent(const Alerts& alerts);

    // "yyyy-MM-dd HH:mm:ss" of the AOS turned to UTC; "N/A" for an invalid one.
    static QString aosUtcText(const ScheduledNotification& alert);

    // File names for the local time `now`.
    static QString csvFileName(const QDateTime& now);
    static QString imageFileName(const QDateTime& now);

    // The share text of all four exports for `count` alerts at the local time `now`, and the one
    // of the e-mail export with its list of attachments.
    static QString shareText(int count, const QDateTime& now);
    static QString emailShareText(int count, const QDateTime& now);
    static QString csvSubject(int count);
    static QString jsonSubject(int count);
    static QString subject(int count); // the e-mail and image exports

    // The image export's message for an error's text (case-sensitive substrings, in order).
    static QString imageFailureMessage(const QString& errorText);

    // The runs' parameters for the list as it is now and the local time `now`.
    static ExportRunner::Parameters csvParameters(const Alerts& alerts, const QDateTime& now);
    static ExportRunner::Parameters jsonParameters(const Alerts& alerts, const QDateTime& now);
    static ExportRunner::Parameters emailParameters(const Alerts& alerts, const QDateTime& now);
    // The image sheet is painted in the current scheme from the list as given, and written at ×3
    // band by band. `written` (may be empty) hears, while `page` is there, that the file's
    // content is complete or its writing failed, before the file is checked and shared.
    static ExportRunner::Parameters imageParameters(const Alerts& alerts, const QDateTime& now,
                                                    QWidget* page, std::function<void()> written);

    // The page's sweep: CSV and PNG files of its two prefixes; "notifications.json" never.
    static StaleFileSweep::Pattern sweepPattern();
};
