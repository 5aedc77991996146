/*
 * Works out the values and texts that the alert list and its exports show for a scheduled alert:
 * the LOS implied by AOS plus a duration text, the conflict level against the alert before it, the
 * countdown, clock and date strings, compass points, quality class and page messages. Every
 * function is static and keeps no state. _detectConflict builds on _calculateLosTime, and the
 * one-argument countdown hands over to the two-argument one with Clock::now(). Quality classes and
 * chip colours are passed straight through to PassQuality.
 */
#include "passes/alert_list_rules.h"

#include "passes/pass_reading.h"
#include "platform/clock.h"
#include "platform/number_format.h"

#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Returned by _formatTime and _formatDate for any date-time that is not valid.
const QString kNotAvailable = QStringLiteral("N/A");

// The digits of a piece with every `unit` letter taken out, as a whole number; 0 when they do not
// read. A sign is allowed ("-5m" reads -5), as the whole-number reader takes one.
qint64 pieceValue(QString piece, QChar unit) {
    piece.remove(unit);
    return PassReading::wholeNumber(piece).value_or(0);
}

} // namespace

QDateTime AlertListRules::_calculateLosTime(const QDateTime& aosTime, const QString& duration) {
    qint64 minutes = 0;
    qint64 seconds = 0;
    // Splitting at single blanks means a double blank yields an empty piece, which matches neither
    // suffix and is skipped.
    for (const QString& piece : duration.split(QLatin1Char(' '))) {
        if (piece.endsWith(QLatin1Char('m')))
            minutes = pieceValue(piece, QLatin1Char('m'));
        else if (piece.endsWith(QLatin1Char('s')))
            seconds = pieceValue(piece, QLatin1Char('s'));
    }
    // Values read from a stored text can be anything; a sum beyond the date range falls back.
    constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 1000 / 120;
    // kLimit keeps minutes * 60 + seconds, and that sum in milliseconds, inside qint64: at most
    // max/2000 seconds, or max/2 milliseconds.
    if (!aosTime.isValid() || std::llabs(minutes) > kLimit || std::llabs(seconds) > kLimit)
        return aosTime.addSecs(600);
    // Example: AOS 10:00:00 with "9m 5s" reads minutes 9 and seconds 5, so LOS is 10:09:05.
    const QDateTime los = aosTime.addSecs(minutes * 60 + seconds);
    return los.isValid() ? los : aosTime.addSecs(600);
}

QString AlertListRules::_detectConflict(const ScheduledNotification* previous,
                                        const ScheduledNotification& alert) {
    if (!previous)
        return green;
    const QDateTime previousAos = previous->aosTime;
    const QDateTime previousLos = _calculateLosTime(previousAos, previous->duration);
    const QDateTime aos = alert.aosTime;
    if (!previousAos.isValid() || !previousLos.isValid() || !aos.isValid())
        return green;
    // Both comparisons are strict, so an alert whose AOS equals the previous AOS is not red and
    // falls through to the yellow test. Example: previous AOS 10:00 with "9m 5s" ends at 10:09:05,
    // so an AOS of 10:05 is red.
    if (aos > previousAos && aos < previousLos)
        return red;
    // The cast comes before the multiplication so that a large minutesBefore cannot overflow int.
    // Example: AOS 10:12 with 5 minutes before gives 10:07, which is earlier than 10:09:05, so the
    // result is yellow.
    const QDateTime alertMoment = aos.addSecs(-qint64(alert.minutesBefore) * 60);
    if (alertMoment.isValid() && alertMoment < previousLos)
        return yellow;
    return green;
}

// Any level other than red or yellow, an unknown text included, gets the green colour.
QColor AlertListRules::conflictColor(const QString& level) {
    if (level == red)
        return QColor::fromRgba(0xFFF44336);
    if (level == yellow)
        return QColor::fromRgba(0xFFFBC02D);
    return QColor::fromRgba(0xFF4CAF50);
}

// Every unit is cut from the total seconds. Example: 99000 s gives days 1 and hours 27, so "1d
// 3h". 7500 s gives hours 2 and minutes 125, so "2h 5m". An AOS equal to now gives 0 s and "<1m".
QString AlertListRules::_getTimeUntilPass(const QDateTime& aosTime, const QDateTime& now) {
    if (!aosTime.isValid() || aosTime < now)
        return QStringLiteral("Started");
    const qint64 seconds = now.secsTo(aosTime);
    const qint64 days = seconds / 86400;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60;
    if (days >= 1)
        return QString::number(days) + QStringLiteral("d ") + QString::number(hours % 24) +
               QLatin1Char('h');
    if (hours < 1)
        return minutes < 1 ? QStringLiteral("<1m") : QString::number(minutes) + QLatin1Char('m');
    return QString::number(hours) + QStringLiteral("h ") + QString::number(minutes % 60) +
           QLatin1Char('m');
}

QString AlertListRules::_getTimeUntilPass(const QDateTime& aosTime) {
    return _getTimeUntilPass(aosTime, Clock::now());
}

QString AlertListRules::_formatTime(const QDateTime& time) {
    if (!time.isValid())
        return kNotAvailable;
    return time.toString(QStringLiteral("HH:mm:ss"));
}

// Day and month are padded to two digits; the year is written as its plain number.
QString AlertListRules::_formatDate(const QDateTime& time) {
    if (!time.isValid())
        return kNotAvailable;
    const QDate d = time.date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year());
}

// Negative values pass the first test and come out "N"; 90 gives "E". NaN fails every comparison
// and reaches the last return.
QString AlertListRules::_azimuthToDirection(double az) {
    if (az >= 337.5 || az < 22.5)
        return QStringLiteral("N");
    if (az < 67.5)
        return QStringLiteral("NE");
    if (az < 112.5)
        return QStringLiteral("E");
    if (az < 157.5)
        return QStringLiteral("SE");
    if (az < 202.5)
        return QStringLiteral("S");
    if (az < 247.5)
        return QStringLiteral("SW");
    if (az < 292.5)
        return QStringLiteral("W");
    if (az < 337.5)
        return QStringLiteral("NW");
    return QStringLiteral("N"); // NaN
}

QString AlertListRules::quality(double maxElevation) {
    // An alert always carries an elevation; NaN compares false everywhere and reads "Poor".
    return PassQuality::of(std::isnan(maxElevation) ? -1.0 : maxElevation);
}

QColor AlertListRules::qualityBackground(const QString& quality) {
    return PassQuality::backgroundColor(quality);
}

QColor AlertListRules::qualityText(const QString& quality) {
    return PassQuality::textColor(quality);
}

// Only 2 and more take the plural, so 0 reads "0 active notification".
QString AlertListRules::activeCountText(int count) {
    return QString::number(count) + QStringLiteral(" active notification") +
           (count >= 2 ? QStringLiteral("s") : QString());
}

QString AlertListRules::titleText(int count) {
    return QStringLiteral("Scheduled Notifications (") + QString::number(count) + QLatin1Char(')');
}

QString AlertListRules::confirmMessage(const QString& satelliteName) {
    return QStringLiteral("Are you sure you want to cancel the notification for ") + satelliteName +
           QLatin1Char('?');
}

QString AlertListRules::cancelledMessage(const QString& satelliteName) {
    return QStringLiteral("Notification cancelled for ") + satelliteName;
}

QString AlertListRules::notCancelledMessage(const QString& satelliteName) {
    return QStringLiteral("Could not cancel the notification for ") + satelliteName;
}

QString AlertListRules::exportingText(int count) {
    return QStringLiteral("Exporting ") + QString::number(count) +
           QStringLiteral(" notifications...");
}

QString AlertListRules::degrees(double value) {
    return NumberFormat::oneDecimal(value) + QStringLiteral("°");
}

// Only a valid date-time is converted; an invalid one is returned as given.
QDateTime AlertListRules::utc(const QDateTime& time) {
    return time.isValid() ? time.toUTC() : time;
}
