#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The record of one pass alert that was set, as kept in the preferences list
// "scheduled_notifications" (one compact JSON text per record).
struct ScheduledNotification {
    QString id; // the alert's integer id, in decimal
    QString satelliteName;
    QDateTime aosTime;          // local time, as the caller gave it
    QDateTime notificationTime; // aosTime minus minutesBefore
    double maxElevation = 0.0;
    double aosAzimuth = 0.0;
    double losAzimuth = 0.0;
    QString duration; // as the caller wrote it, e.g. "9m 5s" or "N/A"
    int minutesBefore = 0;

    // The nine keys in the order above; reals always with a fraction (45.0).
    nlohmann::ordered_json toJson() const;
    QString toJsonText() const; // compact
    // Nothing when a key is missing or holds another type, or a date does not parse.
    static std::optional<ScheduledNotification> fromJson(const nlohmann::ordered_json& json);
    static std::optional<ScheduledNotification> fromJsonText(const QString& text);

    // "dd-MM-yyyy HH:mm" of aosTime, e.g. "05-03-2025 07:04".
    QString formattedAosTime() const;

    // ISO-8601 as the records write dates: local time without a zone designator, UTC with "Z".
    static QString isoText(const QDateTime& time);
};
