/*
 * Reads pass records, which are JSON values, into display text: quality grades and their colours,
 * start times, durations, maximum elevation, AOS/LOS azimuths, satellite names and time left until
 * a pass. Time values are taken only from strings in ISO form and are shown as DD-MM-YYYY and
 * HH:MM:SS, in local time or UTC. _parseDateTime goes the other way: it reads the form's
 * DD-MM-YYYY and HH:MM texts into a local date-time, letting fields overflow into the next unit.
 * Integer steps are checked for overflow, and any failure returns nullopt or "N/A" instead of a
 * value.
 */
#include "passes/pass_reading.h"

#include "platform/clock.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 kMsPerSecond = 1000;
constexpr qint64 kMsPerMinute = 60 * kMsPerSecond;
constexpr qint64 kMsPerHour = 60 * kMsPerMinute;
constexpr qint64 kMsPerDay = 24 * kMsPerHour;

// Julian day of 1970-01-01, and how far from it a date-time still fits in milliseconds.
constexpr qint64 kEpochJulianDay = 2440588;
// Bounds the Julian day in _parseDateTime so that day count times kMsPerDay stays within qint64.
constexpr qint64 kMaxDaysFromEpoch = 100000000000LL;

const QString kNotAvailable = QStringLiteral("N/A");

// Division rounded towards minus infinity: C++ gives -1 / 12 == 0, this gives -1, so negative
// month or minute counts borrow from the previous year or day.
qint64 _floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Always in [0, b) for positive b, e.g. _floorMod(-1, 12) == 11.
qint64 _floorMod(qint64 a, qint64 b) {
    return a - _floorDiv(a, b) * b;
}

// The proleptic calendar of ISO 8601 has a year 0; QDate goes from -1 straight to 1.
int _isoYear(const QDate& date) {
    // QDate year -1 (1 BC) becomes ISO year 0, and -2 becomes -1.
    return date.year() < 0 ? date.year() + 1 : date.year();
}

QString _dateText(const QDateTime& t) {
    const QDate d = t.date();
    return PassReading::_padZero(d.day()) + QLatin1Char('-') + PassReading::_padZero(d.month()) +
           QLatin1Char('-') + QString::number(_isoYear(d));
}

QString _clockText(const QDateTime& t, bool withSeconds) {
    const QTime time = t.time();
    QString text = PassReading::_padZero(time.hour()) + QLatin1Char(':') +
                   PassReading::_padZero(time.minute());
    if (withSeconds)
        text += QLatin1Char(':') + PassReading::_padZero(time.second());
    return text;
}

enum class Zone { Local, Utc };
enum class Field { Date, Time };

// A null value gives "N/A"; a value that is not an ISO date-time string is shown as its raw text
// rather than hidden.
QString _formatClock(const PassRecord* value, Zone zone, Field field) {
    if (!value)
        return kNotAvailable;
    const auto parsed = PassReading::parseTimeValue(value);
    if (!parsed)
        return PassReading::valueText(*value);
    const QDateTime t = zone == Zone::Local ? parsed->toLocalTime() : parsed->toUTC();
    return field == Field::Date ? _dateText(t) : _clockText(t, true);
}

// Both helpers use the GCC/Clang overflow builtins and return false instead of wrapping.
bool _add(qint64 a, qint64 b, qint64& out) {
    return !__builtin_add_overflow(a, b, &out);
}

bool _mul(qint64 a, qint64 b, qint64& out) {
    return !__builtin_mul_overflow(a, b, &out);
}

} // namespace

// Grades by the lower bound each value reaches: 50 and above is excellent, so 49.9 is good, 15 is
// fair, 14.9 is poor; no elevation is unknown.
QString PassQuality::of(std::optional<double> maxElevation) {
    if (!maxElevation)
        return unknown;
    const double e = *maxElevation;
    if (e >= 50)
        return excellent;
    if (e >= 30)
        return good;
    if (e >= 15)
        return fair;
    return poor;
}

// Any string other than the four grades, unknown included, gets the last colour.
QColor PassQuality::backgroundColor(const QString& quality) {
    if (quality == excellent)
        return QColor::fromRgba(0xFFC8E6C9);
    if (quality == good)
        return QColor::fromRgba(0xFFBBDEFB);
    if (quality == fair)
        return QColor::fromRgba(0xFFFFE0B2);
    if (quality == poor)
        return QColor::fromRgba(0xFFFFCDD2);
    return QColor::fromRgba(0xFFF5F5F5);
}

QColor PassQuality::textColor(const QString& quality) {
    if (quality == excellent)
        return QColor::fromRgba(0xFF388E3C);
    if (quality == good)
        return QColor::fromRgba(0xFF1976D2);
    if (quality == fair)
        return QColor::fromRgba(0xFFF57C00);
    if (quality == poor)
        return QColor::fromRgba(0xFFD32F2F);
    return QColor::fromRgba(0xFF616161);
}

// Strings give their content without quotes; any other value is dumped compactly, e.g. the number
// 12.5 as "12.5" and null as "null".
QString PassReading::valueText(const PassRecord& value) {
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    // A text nested in a value may hold bytes that are not UTF-8; the dump never throws on them.
    return QString::fromStdString(
        value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::optional<QDateTime> PassReading::parseIso(const QString& text) {
    // Accepts ISO 8601 text with optional milliseconds; the zone in the text, if any, decides the
    // instant.
    const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

std::optional<QDateTime> PassReading::parseTimeValue(const PassRecord* value) {
    if (!value)
        return std::nullopt;
    // A number is no date-time, whatever its digits would spell.
    if (!value->is_string())
        return std::nullopt;
    return parseIso(valueText(*value));
}

std::optional<QDateTime> PassReading::_getPassStartTime(const PassRecord& record) {
    return parseTimeValue(_getPassValue(record, aosKeys));
}

// When the record has pass.az_el_time, the answer comes only from those samples (elevation at
// index 1): the highest one above 0, or nullopt if none rises above the horizon or the list is
// empty. Without that array, the maxElevationKeys aliases are read, and only a numeric value
// counts.
std::optional<double> PassReading::_getMaxElevation(const PassRecord& record) {
    if (!record.is_object())
        return std::nullopt;
    const auto pass = record.find("pass");
    if (pass != record.end() && pass->is_object()) {
        const auto samples = pass->find("az_el_time");
        if (samples != pass->end() && samples->is_array()) {
            // Only elevations above the horizon count; the aliases are not asked in this case.
            double best = 0.0;
            for (const auto& sample : *samples) {
                if (sample.is_array() && sample.size() >= 2 && sample[1].is_number()) {
                    const double e = sample[1].get<double>();
                    if (e > best)
                        best = e;
                }
            }
            if (best > 0.0)
                return best;
            return std::nullopt;
        }
    }
    const PassRecord* value = _getPassValue(record, maxElevationKeys);
    if (value && value->is_number())
        return value->get<double>();
    return std::nullopt;
}

// Takes the azimuth at index 0 of the first and last samples as AOS and LOS; each side is nullopt
// when that entry is not a number.
PassReading::AzimuthPair PassReading::_getAosLosAzimuth(const PassRecord& record) {
    if (!record.is_object())
        return {};
    const auto pass = record.find("pass");
    if (pass == record.end() || !pass->is_object())
        return {};
    const auto samples = pass->find("az_el_time");
    if (samples == pass->end() || !samples->is_array() || samples->empty())
        return {};
    const PassRecord& first = samples->front();
    const PassRecord& last = samples->back();
    if (!first.is_array() || first.empty() || !last.is_array() || last.empty())
        return {};
    auto azimuth = [](const PassRecord& sample) -> std::optional<double> {
        if (sample[0].is_number())
            return sample[0].get<double>();
        return std::nullopt;
    };
    return {azimuth(first), azimuth(last)};
}

QString PassReading::_getPassDuration(const PassRecord& record) {
    const auto aos = parseTimeValue(_getPassValue(record, aosKeys));
    const auto los = parseTimeValue(_getPassValue(record, losKeys));
    if (!aos || !los)
        return kNotAvailable;
    // Whole seconds, truncated, e.g. 605 s gives "10m 5s"; a LOS at or before AOS gives "N/A".
    const qint64 seconds = (los->toMSecsSinceEpoch() - aos->toMSecsSinceEpoch()) / kMsPerSecond;
    if (seconds <= 0)
        return kNotAvailable;
    return QString::number(seconds / 60) + QStringLiteral("m ") + QString::number(seconds % 60) +
           QLatin1Char('s');
}

// ManySats first takes satellite_name in any non-null form. Both rules then try satellite as an
// object (its name) or as a string. Only OneSat falls back to a satellite_name string last. A
// satellite object without a name gives an empty string and ends the search.
QString PassReading::_getSatelliteName(const PassRecord& record, NameRule rule) {
    if (!record.is_object())
        return QString();
    auto nameOfMap = [](const PassRecord& satellite) {
        const auto name = satellite.find("name");
        if (name == satellite.end() || name->is_null())
            return QString();
        return valueText(*name);
    };
    const auto satellite = record.find("satellite");
    const auto satelliteName = record.find("satellite_name");
    if (rule == NameRule::ManySats && satelliteName != record.end() && !satelliteName->is_null())
        return valueText(*satelliteName);
    if (satellite != record.end() && satellite->is_object())
        return nameOfMap(*satellite);
    if (satellite != record.end() && satellite->is_string())
        return valueText(*satellite);
    if (rule == NameRule::OneSat && satelliteName != record.end() && satelliteName->is_string())
        return valueText(*satelliteName);
    return QString();
}

QString PassReading::_getTimeUntilPass(const PassRecord* aosValue) {
    const auto aos = parseTimeValue(aosValue);
    if (!aos)
        return kNotAvailable;
    // Compares against Clock rather than the system time directly. Past AOS reads "Started"; e.g.
    // 27 h gives "1d 3h", 90 min gives "1h 30m", and 45 s gives "<1m".
    const qint64 diff = aos->toMSecsSinceEpoch() - Clock::currentMSecsSinceEpoch();
    if (diff < 0)
        return QStringLiteral("Started");
    const qint64 days = diff / kMsPerDay;
    const qint64 hours = diff / kMsPerHour;
    const qint64 minutes = diff / kMsPerMinute;
    if (days > 0)
        return QString::number(days) + QStringLiteral("d ") + QString::number(hours % 24) +
               QLatin1Char('h');
    if (hours > 0)
        return QString::number(hours) + QStringLiteral("h ") + QString::number(minutes % 60) +
               QLatin1Char('m');
    if (minutes > 0)
        return QString::number(minutes) + QLatin1Char('m');
    return QStringLiteral("<1m");
}

QString PassReading::_formatDate(const PassRecord* value) {
    return _formatClock(value, Zone::Local, Field::Date);
}

QString PassReading::_formatTime(const PassRecord* value) {
    return _formatClock(value, Zone::Local, Field::Time);
}

QString PassReading::_formatDateUtc(const PassRecord* value) {
    return _formatClock(value, Zone::Utc, Field::Date);
}

QString PassReading::_formatTimeUtc(const PassRecord* value) {
    return _formatClock(value, Zone::Utc, Field::Time);
}

QString PassReading::oneDecimal(double value) {
    return QString::number(value, 'f', 1);
}

QString PassReading::_formatElevation(double value) {
    return oneDecimal(value) + QStringLiteral("°");
}

// The 22.5° shift centres each of the eight 45° sectors on its point: 350 becomes 12.5 (N), 100
// becomes 122.5 (E), and -10 also lands on N after the wrap. Infinite or NaN input gives "N/A".
QString PassReading::_azimuthToDirection(std::optional<double> azimuth) {
    static const char* const kPoints[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    if (!azimuth || !std::isfinite(*azimuth))
        return kNotAvailable;
    double r = std::fmod(*azimuth + 22.5, 360.0);
    if (r < 0)
        r += 360.0;
    // A tiny negative remainder plus 360 can round to 360 itself.
    if (r >= 360.0)
        r = 0.0;
    // The min(7) holds the index inside the table even if rounding leaves r just under 360.
    const int index = std::min(7, int(std::floor(r / 45.0)));
    return QString::fromLatin1(kPoints[index]);
}

// Accepts surrounding spaces and one leading sign followed only by ASCII digits, so "+", "1e3" and
// "1.5" fail. A number too large for qint64 fails in toLongLong.
std::optional<qint64> PassReading::wholeNumber(const QString& part) {
    const QString text = part.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text[j] < QLatin1Char('0') || text[j] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// Pads only to two characters: 5 gives "05", while 123 and -5 are left as they are.
QString PassReading::_padZero(qint64 value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

// Requires exactly three date parts and two time parts, so seconds in the time are rejected. Each
// field may overflow into the next unit, e.g. "31-13-2023" "25:30": month 13 becomes January 2024,
// day 31 becomes 2024-01-31, and 1530 minutes add one day and leave 90, giving 2024-02-01 01:30.
std::optional<QDateTime> PassReading::_parseDateTime(const QString& dateText,
                                                     const QString& timeText) {
    const QStringList dateParts = dateText.split(QLatin1Char('-'));
    const QStringList timeParts = timeText.split(QLatin1Char(':'));
    if (dateParts.size() != 3 || timeParts.size() != 2)
        return std::nullopt;
    const auto day = wholeNumber(dateParts[0]);
    const auto month = wholeNumber(dateParts[1]);
    const auto year = wholeNumber(dateParts[2]);
    const auto hour = wholeNumber(timeParts[0]);
    const auto minute = wholeNumber(timeParts[1]);
    if (!day || !month || !year || !hour || !minute)
        return std::nullopt;

    // The month first (13 is January of the next year), then the day from the first of that
    // month, then the minutes of the day: calendar fields, so that a day with a clock change
    // still starts at its own midnight.
    qint64 monthIndex = 0;
    if (!_add(*month, -1, monthIndex))
        return std::nullopt;
    qint64 isoYear = 0;
    if (!_add(*year, _floorDiv(monthIndex, 12), isoYear))
        return std::nullopt;
    constexpr qint64 kYearLimit = 300000000; // past what a date-time in milliseconds holds
    if (isoYear > kYearLimit || isoYear < -kYearLimit)
        return std::nullopt;
    // Goes back from ISO numbering to QDate's, which has no year 0: ISO 0 becomes -1.
    const int qYear = int(isoYear <= 0 ? isoYear - 1 : isoYear);
    const QDate first(qYear, int(_floorMod(monthIndex, 12)) + 1, 1);
    if (!first.isValid())
        return std::nullopt;

    qint64 hourMinutes = 0;
    qint64 minutes = 0;
    if (!_mul(*hour, 60, hourMinutes) || !_add(hourMinutes, *minute, minutes))
        return std::nullopt;
    qint64 dayOffset = 0;
    qint64 julianDay = 0;
    if (!_add(*day, -1, dayOffset) || !_add(dayOffset, _floorDiv(minutes, 1440), dayOffset) ||
        !_add(first.toJulianDay(), dayOffset, julianDay))
        return std::nullopt;
    if (julianDay - kEpochJulianDay > kMaxDaysFromEpoch ||
        kEpochJulianDay - julianDay > kMaxDaysFromEpoch)
        return std::nullopt;
    const QDate date = QDate::fromJulianDay(julianDay);
    // The floored modulo keeps the minute of day in [0, 1440) even for a negative hour or minute.
    const qint64 minuteOfDay = _floorMod(minutes, 1440);
    const QTime time(int(minuteOfDay / 60), int(minuteOfDay % 60));
    if (!date.isValid())
        return std::nullopt;

    // A wall time that exists is returned as it stands; in an ambiguous autumn hour the choice is
    // left to QDateTime.
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local;
    // A wall time that the spring clock change skips: read it with the offset in force before
    // the change, which lands as far past the change as the time lay inside the gap.
    const QDateTime wall(date, time, Qt::UTC);
    if (!wall.isValid())
        return std::nullopt;
    const qint64 wallMs = wall.toMSecsSinceEpoch();
    // The offset one day before the wall time stands for the offset before the change. For
    // example, with +1 h before a gap from 02:00 to 03:00, 02:30 becomes 01:30 UTC, which reads
    // 03:30 local.
    const int offsetBefore =
        QDateTime::fromMSecsSinceEpoch(wallMs - kMsPerDay, Qt::LocalTime).offsetFromUtc();
    const QDateTime moved =
        QDateTime::fromMSecsSinceEpoch(wallMs - qint64(offsetBefore) * kMsPerSecond, Qt::LocalTime);
    if (!moved.isValid())
        return std::nullopt;
    return moved;
}

// Produces the DD-MM-YYYY and HH:MM forms that _parseDateTime reads back, in the date-time's own
// zone and without seconds.
QString PassReading::_formatDateForInput(const QDateTime& dateTime) {
    return _dateText(dateTime);
}

QString PassReading::_formatTimeForInput(const QDateTime& dateTime) {
    return _clockText(dateTime, false);
}
