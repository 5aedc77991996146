/*
 * QsoTimestamp keeps broken-down calendar fields down to the microsecond, plus a UTC flag. It
 * converts through a count of days since 1970-01-01 with daysFromCivil and civilFromDays, so
 * out-of-range fields such as month 13 or a negative second carry into days and come back as a
 * valid date. parse reads ISO-like text with an extended or basic date, an optional time, a
 * fraction and a zone, then hands the fields to the constructor to be carried. toText writes the
 * fields back, and sortKey orders timestamps by day and then by microsecond of the day.
 * fromDateTime, toLocal and date pass through QDateTime and QDate Julian day numbers, shifted by
 * the Julian day of 1970-01-01.
 */
#include "qso/qso_timestamp.h"

#include "platform/clock.h"

namespace {

constexpr qint64 kSecondsPerDay = 86400;
constexpr qint64 kMicrosPerSecond = 1000000;
// Julian day number of 1970-01-01.
constexpr qint64 kUnixEpochJulianDay = 2440588;
// About 270,000 years either side of 1970: no carry reaches an overflow inside this range.
constexpr qint64 kDayLimit = 100000000;
// Larger fields cannot come from a date or a time a person typed; they would overflow the carry.
constexpr qint64 kFieldLimit = 1000000000000;

// This rounds toward negative infinity, unlike C++ division, which truncates: floorDiv(-1, 12) is
// -1 where -1 / 12 is 0, and the month and day carries need that for negative inputs.
qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date with astronomical years (H. Hinnant's
// days_from_civil); month 1-12, any day of it.
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d) {
    // January and February count as months of the previous year, so that a leap day falls at the
    // end of the shifted year.
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Example: 1970-01-01 gives y 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 +
    // 135080 - 719468 is 0.
    return era * 146097 + doe - 719468;
}

void civilFromDays(qint64 z, int& year, int& month, int& day) {
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2));
}

bool isLeap(qint64 y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(qint64 y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12; parse checks the month before calling this.
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Reads `count` ASCII digits at `pos`.
bool digits(QStringView text, qsizetype& pos, int count, int& value) {
    if (pos + count > text.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[pos + i];
        if (!isDigit(c))
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    // pos moves only on success, so a failed read leaves the cursor in place, though value may
    // already hold part of a number.
    pos += count;
    return true;
}

bool at(QStringView text, qsizetype pos, char16_t c) {
    return pos < text.size() && text[pos] == c;
}

QString pad(qint64 value, int width) {
    return QString::number(value).rightJustified(width, u'0');
}

} // namespace

QsoTimestamp::QsoTimestamp(int year, int month, int day, int hour, int minute, int second,
                           int microsecond, bool utc) {
    const qint64 monthIndex = qint64(month) - 1;
    // Example: year 2023, month 13 gives monthIndex 12 and a carry of 1, so the result is 2024,
    // month 1.
    const qint64 y = year + floorDiv(monthIndex, 12);
    const qint64 m = monthIndex - floorDiv(monthIndex, 12) * 12 + 1;
    const qint64 micros =
        ((qint64(hour) * 60 + minute) * 60 + second) * kMicrosPerSecond + microsecond;
    const qint64 dayCarry = floorDiv(micros, kSecondsPerDay * kMicrosPerSecond);
    const qint64 ofDay = micros - dayCarry * kSecondsPerDay * kMicrosPerSecond;
    // Days are counted from the first of the normalised month, so day 0 or a day past the month's
    // end rolls into the next or previous month, and an hour of 24 adds one day.
    civilFromDays(daysFromCivil(y, m, 1) + day - 1 + dayCarry, m_year, m_month, m_day);
    const qint64 seconds = ofDay / kMicrosPerSecond;
    m_hour = int(seconds / 3600);
    m_minute = int(seconds / 60 % 60);
    m_second = int(seconds % 60);
    m_microsecond = int(ofDay % kMicrosPerSecond);
    m_utc = utc;
}

QsoTimestamp QsoTimestamp::fromDateTime(const QDateTime& dateTime) {
    // Only Qt::UTC counts as UTC; every other time spec is turned into local wall time first.
    const bool utc = dateTime.timeSpec() == Qt::UTC;
    const QDateTime wall = utc ? dateTime : dateTime.toLocalTime();
    const QDate d = wall.date();
    const QTime t = wall.time();
    QsoTimestamp result;
    civilFromDays(d.toJulianDay() - kUnixEpochJulianDay, result.m_year, result.m_month,
                  result.m_day);
    result.m_hour = t.hour();
    result.m_minute = t.minute();
    result.m_second = t.second();
    result.m_microsecond = t.msec() * 1000;
    result.m_utc = utc;
    return result;
}

QsoTimestamp QsoTimestamp::now() {
    return fromDateTime(Clock::now());
}

std::optional<QsoTimestamp> QsoTimestamp::fromFieldsWithCarry(qint64 year, qint64 month, qint64 day,
                                                              qint64 hour, qint64 minute,
                                                              qint64 second) {
    // Rejecting fields beyond 10^12 before any multiplication keeps hour * 3600 far inside qint64;
    // the later limits on the year and the day count bound daysFromCivil and civilFromDays.
    for (const qint64 field : {year, month, day, hour, minute, second})
        if (field > kFieldLimit || field < -kFieldLimit)
            return std::nullopt;
    const qint64 monthIndex = month - 1;
    const qint64 y = year + floorDiv(monthIndex, 12);
    const qint64 m = monthIndex - floorDiv(monthIndex, 12) * 12 + 1;
    if (y > 300000 || y < -300000)
        return std::nullopt;
    const qint64 seconds = (hour * 60 + minute) * 60 + second;
    const qint64 dayCarry = floorDiv(seconds, kSecondsPerDay);
    const qint64 days = daysFromCivil(y, m, 1) + day - 1 + dayCarry;
    if (days > kDayLimit || days < -kDayLimit)
        return std::nullopt;
    const qint64 ofDay = seconds - dayCarry * kSecondsPerDay;
    QsoTimestamp result;
    civilFromDays(days, result.m_year, result.m_month, result.m_day);
    result.m_hour = int(ofDay / 3600);
    result.m_minute = int(ofDay / 60 % 60);
    result.m_second = int(ofDay % 60);
    return result;
}

std::optional<QsoTimestamp> QsoTimestamp::parse(QStringView text) {
    qsizetype pos = 0;
    int year = 0, month = 0, day = 0;
    if (!digits(text, pos, 4, year))
        return std::nullopt;
    // The date is either dashed on both sides or has no dashes at all, so a mixed form such as
    // YYYY-MMDD fails at the second dash check.
    if (at(text, pos, u'-')) {
        ++pos;
        if (!digits(text, pos, 2, month) || !at(text, pos, u'-'))
            return std::nullopt;
        ++pos;
        if (!digits(text, pos, 2, day))
            return std::nullopt;
    } else if (!digits(text, pos, 2, month) || !digits(text, pos, 2, day)) {
        return std::nullopt;
    }
    // The date is checked strictly here, so a 30th of February is refused even though the
    // constructor would carry it.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, micros = 0;
    bool utc = false;
    qint64 offsetSeconds = 0;
    if (pos < text.size()) {
        if (text[pos] != u'T' && text[pos] != u' ')
            return std::nullopt;
        ++pos;
        if (!digits(text, pos, 2, hour))
            return std::nullopt;
        // Minutes and seconds each take an optional colon and then two digits; on failure pos is
        // restored, and short-circuiting means a fraction is read only after both have been read.
        const auto twoMore = [&](int& field) {
            const qsizetype start = pos;
            if (at(text, pos, u':'))
                ++pos;
            if (digits(text, pos, 2, field))
                return true;
            pos = start;
            return false;
        };
        if (twoMore(minute) && twoMore(second) && (at(text, pos, u'.') || at(text, pos, u','))) {
            ++pos;
            int count = 0;
            while (pos < text.size() && isDigit(text[pos])) {
                if (count < 6)
                    micros = micros * 10 + (text[pos].unicode() - u'0');
                ++count;
                ++pos;
            }
            if (count == 0)
                return std::nullopt;
            // Digits past the sixth are consumed but dropped, and shorter fractions are scaled up:
            // ".5" becomes 500000 microseconds.
            for (; count < 6; ++count)
                micros *= 10;
        }
        // A leap second 60 is refused.
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
        if (at(text, pos, u' '))
            ++pos;
        if (at(text, pos, u'Z') || at(text, pos, u'z')) {
            ++pos;
            utc = true;
        } else if (at(text, pos, u'+') || at(text, pos, u'-')) {
            const int sign = text[pos] == u'-' ? -1 : 1;
            ++pos;
            int offsetHours = 0, offsetMinutes = 0;
            if (!digits(text, pos, 2, offsetHours))
                return std::nullopt;
            const qsizetype start = pos;
            if (at(text, pos, u':'))
                ++pos;
            // The minutes of an offset are optional, so "+05" is five hours; restoring pos leaves
            // a lone colon to fail the end-of-text check.
            if (!digits(text, pos, 2, offsetMinutes)) {
                pos = start;
                offsetMinutes = 0;
            }
            if (offsetHours > 23 || offsetMinutes > 59)
                return std::nullopt;
            utc = true;
            // Example: 12:00:00+02:00 gives 7200, so the constructor receives second -7200 and
            // carries it to 10:00:00Z.
            offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
        }
        // Any character left after the zone rejects the whole text.
        if (pos != text.size())
            return std::nullopt;
    }
    // An offset is taken away from the wall clock to give the UTC fields.
    return QsoTimestamp(year, month, day, hour, minute, int(second - offsetSeconds), micros, utc);
}

QString QsoTimestamp::toText() const {
    QString yearText;
    // Years outside 0 to 9999 get a sign and six digits, the ISO expanded form.
    if (m_year >= 0 && m_year <= 9999)
        yearText = pad(m_year, 4);
    else
        yearText = QChar(m_year < 0 ? u'-' : u'+') + pad(qAbs(qint64(m_year)), 6);
    QString text = yearText + u'-' + pad(m_month, 2) + u'-' + pad(m_day, 2) + u'T' +
                   pad(m_hour, 2) + u':' + pad(m_minute, 2) + u':' + pad(m_second, 2) + u'.' +
                   pad(m_microsecond / 1000, 3);
    // Milliseconds are always written and microseconds only when they are non-zero: 500000 writes
    // ".500" and 123456 writes ".123456".
    if (m_microsecond % 1000 != 0)
        text += pad(m_microsecond % 1000, 3);
    // A local timestamp is written with no zone suffix at all.
    if (m_utc)
        text += u'Z';
    return text;
}

QsoTimestamp QsoTimestamp::toLocal() const {
    if (!m_utc)
        return *this;
    // The epoch seconds come from the fields alone; the microseconds are put back afterwards
    // because that path through QDateTime keeps no part of a second.
    const qint64 seconds = daysFromCivil(m_year, m_month, m_day) * kSecondsPerDay +
                           (m_hour * 60 + m_minute) * 60 + m_second;
    QsoTimestamp local =
        fromDateTime(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toLocalTime());
    local.m_microsecond = m_microsecond;
    return local;
}

// The UTC flag takes no part, so local and UTC timestamps with the same fields have equal keys.
std::pair<qint64, qint64> QsoTimestamp::sortKey() const {
    return {daysFromCivil(m_year, m_month, m_day),
            ((qint64(m_hour) * 60 + m_minute) * 60 + m_second) * kMicrosPerSecond + m_microsecond};
}

QDate QsoTimestamp::date() const {
    return QDate::fromJulianDay(daysFromCivil(m_year, m_month, m_day) + kUnixEpochJulianDay);
}

// QTime takes milliseconds, so the sub-millisecond part is dropped here.
QTime QsoTimestamp::time() const {
    return QTime(m_hour, m_minute, m_second, m_microsecond / 1000);
}
