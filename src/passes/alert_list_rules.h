#pragma once

#include "app/alerts/notification_model.h"

#include <QColor>
#include <QDateTime>
#include <QString>

// The rules of the scheduled-alert list, without a window: the LOS an alert implies, how it
// overlaps the pass before it, the countdown, its clock texts, directions and quality chip. The
// list page and its exports (screen cards, image sheet, CSV and JSON) all read alerts through
// here, so the four agree.
class AlertListRules {
public:
    static inline const QString green = QStringLiteral("green");
    static inline const QString yellow = QStringLiteral("yellow");
    static inline const QString red = QStringLiteral("red");

    // AOS plus the minutes and seconds of a duration text such as "9m 5s" or "12m". Pieces are
    // split at blanks; one ending in "m" gives the minutes, one ending in "s" the seconds (a later
    // piece of a kind replaces an earlier one, a piece that does not read counts 0, others are
    // ignored). "N/A" gives the AOS itself; a sum that cannot be formed gives AOS + 600 s.
    static QDateTime _calculateLosTime(const QDateTime& aosTime, const QString& duration);

    // "red" when the alert's AOS falls strictly inside the previous pass, "yellow" when its alert
    // moment (AOS minus its minutes before) comes before the previous LOS, else "green"; "green"
    // without a previous entry. Only the immediate predecessor counts.
    static QString _detectConflict(const ScheduledNotification* previous,
                                   const ScheduledNotification& alert);
    // The bar's colour of a level, fully opaque (the card draws it at 60 %).
    static QColor conflictColor(const QString& level);

    // The countdown to AOS against `now` (local): "Started" once AOS is before now, else
    // "1d 3h", "2h 5m", "59m" or "<1m".
    static QString _getTimeUntilPass(const QDateTime& aosTime, const QDateTime& now);
    static QString _getTimeUntilPass(const QDateTime& aosTime); // against the clock

    // HH:MM:SS and DD-MM-YYYY of the date-time's own fields (local or UTC as given); "N/A" for a
    // date-time that is not valid.
    static QString _formatTime(const QDateTime& time);
    static QString _formatDate(const QDateTime& time);

    // One of eight compass points. Sectors of 45° centred on the points, each holding its lower
    // edge; every value outside [22.5, 337.5), 360 and above and negative ones included, is "N".
    static QString _azimuthToDirection(double azimuth);

    // The class of a maximum elevation ("Excellent", "Good", "Fair", "Poor") and its chip colours.
    static QString quality(double maxElevation);
    static QColor qualityBackground(const QString& quality);
    static QColor qualityText(const QString& quality);

    // The texts of the page that count its entries.
    static QString activeCountText(int count); // "1 active notification", "2 active notifications"
    static QString titleText(int count);       // "Scheduled Notifications (2)"
    static QString confirmMessage(const QString& satelliteName);
    static QString cancelledMessage(const QString& satelliteName);
    static QString notCancelledMessage(const QString& satelliteName);
    static QString exportingText(int count); // "Exporting 2 notifications..."

    // The value with one decimal (a tie rounded up) followed by "°".
    static QString degrees(double value);

    // The date-time in UTC; invalid stays invalid.
    static QDateTime utc(const QDateTime& time);
};
