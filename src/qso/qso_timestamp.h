#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>
#include <utility>

// The creation moment of a QSO as the log stores it: wall-clock fields to the microsecond and a
// flag for UTC. QDateTime keeps milliseconds only and turns a local time inside a DST gap into
// an invalid value, so a timestamp read through it would not be written back as it was read.
// Fields are always in range; years are astronomical (year 0 precedes year 1).
class QsoTimestamp {
public:
    QsoTimestamp() = default; // 1970-01-01T00:00:00.000, local
    // Fields out of range are carried into the next unit, as calendar arithmetic does.
    QsoTimestamp(int year, int month, int day, int hour, int minute, int second,
                 int microsecond = 0, bool utc = false);

    // The wall-clock fields of `dateTime` in local time, or in UTC when it is a UTC value.
    static QsoTimestamp fromDateTime(const QDateTime& dateTime);
    // The present local moment, from Clock.
    static QsoTimestamp now();
    // "YYYY-MM-DD" or "YYYYMMDD", optionally "T" or a blank and "hh", "hh:mm" or "hh:mm:ss"
    // (colons optional) with a fraction after "." or "," (its first six digits count), then
    // "Z" or "+hh", "+hh:mm", "+hhmm" (or "-"). A zone offset is converted to UTC. Nothing when
    // the text has another form or a field is out of range.
    static std::optional<QsoTimestamp> parse(QStringView text);
    // Local wall-clock fields with carries (month 13 is January of the next year, second 60 the
    // next minute); nothing when the result lies beyond about 270,000 years from 1970.
    static std::optional<QsoTimestamp> fromFieldsWithCarry(qint64 year, qint64 month, qint64 day,
                                                           qint64 hour, qint64 minute,
                                                           qint64 second);

    // YYYY-MM-DDTHH:MM:SS.mmm, three more digits when the microseconds are not a whole
    // millisecond, then "Z" for a UTC value.
    QString toText() const;

    // The same moment as local wall-clock fields (a local value is returned as it is).
    QsoTimestamp toLocal() const;
    // Orders local values by their wall-clock fields.
    std::pair<qint64, qint64> sortKey() const;

    int year() const { return m_year; }
    int month() const { return m_month; }
    int day() const { return m_day; }
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    int second() const { return m_second; }
    int microsecond() const { return m_microsecond; }
    bool isUtc() const { return m_utc; }
    QDate date() const;
    QTime time() const; // to the millisecond

    bool operator==(const QsoTimestamp&) const = default;

private:
    int m_year = 1970;
    int m_month = 1;
    int m_day = 1;
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
    int m_microsecond = 0;
    bool m_utc = false;
};
