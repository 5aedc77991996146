/*
 * Turns ScheduledNotification records into ordered JSON and compact text, and reads them back.
 * Writing goes through isoText for dates and finiteNumber for reals. Reading goes through helpers
 * that give nothing when a key is absent or holds the wrong JSON type. fromJson keeps a record
 * only when all nine fields decode, so one bad field rejects the whole record.
 */
#include "app/alerts/notification_model.h"

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

// A real that cannot be written as a JSON number (NaN, infinity) would come back as null and
// make the whole stored list unreadable; such values mean "unknown", written as 0.0.
double finiteNumber(double v) {
    return std::isfinite(v) ? v : 0.0;
}

std::optional<QString> textValue(const Json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Any JSON number passes here, so an integer such as 45 is read back as 45.0.
std::optional<double> realValue(const Json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

// Only a JSON integer passes, so 5.0 is rejected. A value beyond int, such as 3000000000, gives
// nothing rather than wrapping.
std::optional<int> integerValue(const Json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_number_integer())
        return std::nullopt;
    const auto v = it->get<long long>();
    if (v < INT_MIN || v > INT_MAX)
        return std::nullopt;
    return int(v);
}

// The text must parse as ISO date-time with optional milliseconds. A string that is not a valid
// date gives nothing, the same as a missing key.
std::optional<QDateTime> _date(const Json& json, const char* key) {
    const auto text = textValue(json, key);
    if (!text)
        return std::nullopt;
    const QDateTime t = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

} // namespace

// A UTC time gets a trailing "Z". Any other spec is converted to local time and written without a
// zone, so an offset time comes out as the local clock reading.
QString ScheduledNotification::isoText(const QDateTime& time) {
    if (time.timeSpec() == Qt::UTC)
        return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

Json ScheduledNotification::toJson() const {
    Json j;
    j["id"] = id.toStdString();
    j["satelliteName"] = satelliteName.toStdString();
    j["aosTime"] = isoText(aosTime).toStdString();
    j["notificationTime"] = isoText(notificationTime).toStdString();
    // Keeping every real finite keeps each written record readable by realValue.
    j["maxElevation"] = finiteNumber(maxElevation);
    j["aosAzimuth"] = finiteNumber(aosAzimuth);
    j["losAzimuth"] = finiteNumber(losAzimuth);
    j["duration"] = duration.toStdString();
    j["minutesBefore"] = minutesBefore;
    return j;
}

QString ScheduledNotification::toJsonText() const {
    return QString::fromStdString(toJson().dump());
}

std::optional<ScheduledNotification> ScheduledNotification::fromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    const auto id = textValue(json, "id");
    const auto name = textValue(json, "satelliteName");
    const auto aos = _date(json, "aosTime");
    const auto fires = _date(json, "notificationTime");
    const auto maxEl = realValue(json, "maxElevation");
    const auto aosAz = realValue(json, "aosAzimuth");
    const auto losAz = realValue(json, "losAzimuth");
    const auto duration = textValue(json, "duration");
    const auto minutes = integerValue(json, "minutesBefore");
    if (!id || !name || !aos || !fires || !maxEl || !aosAz || !losAz || !duration || !minutes)
        return std::nullopt;
    return ScheduledNotification{*id,    *name,  *aos,      *fires,  *maxEl,
                                 *aosAz, *losAz, *duration, *minutes};
}

std::optional<ScheduledNotification> ScheduledNotification::fromJsonText(const QString& text) {
    // Parsing with exceptions off turns malformed text into a discarded value instead of throwing,
    // so bad text gives nothing.
    const Json json = Json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded())
        return std::nullopt;
    return fromJson(json);
}

// Fields are taken from aosTime in its own spec, with no conversion to local time.
QString ScheduledNotification::formattedAosTime() const {
    const QDate d = aosTime.date();
    const QTime t = aosTime.time();
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year())
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}
