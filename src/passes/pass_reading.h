#pragma once

#include "app/n2yo/n2yo_service.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

// The quality class of a pass by its maximum elevation, and the chip colours of each class. Views
// keep and compare the class as its text; every view and export that shows a quality asks here.
class PassQuality {
public:
    static inline const QString excellent = QStringLiteral("Excellent");
    static inline const QString good = QStringLiteral("Good");
    static inline const QString fair = QStringLiteral("Fair");
    static inline const QString poor = QStringLiteral("Poor");
    static inline const QString unknown = QStringLiteral("Unknown");

    // "Excellent" from 50°, "Good" from 30°, "Fair" from 15°, "Poor" below, "Unknown" without one.
    static QString of(std::optional<double> maxElevation);

    // Background and text colour of the chip of a class text; any other text is grey.
    static QColor backgroundColor(const QString& quality);
    static QColor textColor(const QString& quality);
};

// The tolerant readers of a pass record that every pass view goes through: alias keys, clock
// texts, angles, directions, durations and the start of the search window. Nothing here throws;
// a value that cannot be read answers its placeholder ("N/A", the empty text or nothing). The
// readers hold no state and cache nothing, so a view that redraws reads the record afresh.
//
// Time texts with "Z" or an offset name an instant; texts without a zone are local time. All
// comparisons are between instants.
class PassReading {
public:
    // Whose rule names the satellite of a record (the two pass pages differ, see
    // _getSatelliteName).
    enum class NameRule { OneSat, ManySats };

    // Alias keys, tried in this order; the first whose value is present and not null wins.
    static constexpr std::array<const char*, 5> aosKeys{"start", "start_time", "aos_time", "aos",
                                                        "time"};
    static constexpr std::array<const char*, 4> losKeys{"end", "end_time", "los_time", "los"};
    static constexpr std::array<const char*, 4> maxElevationKeys{"max_elevation", "elevation",
                                                                 "max_el", "peak_elevation"};
    // The compass dialog's own list for the AOS it shows.
    static constexpr std::array<const char*, 4> compassAosKeys{"startUTC", "start_utc", "aos",
                                                               "start"};

    struct AzimuthPair {
        std::optional<double> aos;
        std::optional<double> los;
        bool operator==(const AzimuthPair&) const = default;
    };

    // The value of the first key whose value is present and not null; nullptr when none is (or
    // the record is not a map). The pointer lives as long as the record is not changed.
    template <std::size_t N>
    static const PassRecord* _getPassValue(const PassRecord& record,
                                           const std::array<const char*, N>& keys) {
        if (!record.is_object())
            return nullptr;
        for (const char* key : keys) {
            const auto it = record.find(key);
            if (it != record.end() && !it->is_null())
                return &*it;
        }
        return nullptr;
    }

    // A value's text: a text as it stands, anything else (a number) as its JSON text.
    static QString valueText(const PassRecord& value);
    // An ISO-8601 date-time; nothing when the text does not parse.
    static std::optional<QDateTime> parseIso(const QString& text);
    // The value's text parsed as ISO-8601; nothing for a null pointer or an unparsable text.
    static std::optional<QDateTime> parseTimeValue(const PassRecord* value);

    static std::optional<QDateTime> _getPassStartTime(const PassRecord& record);
    static std::optional<double> _getMaxElevation(const PassRecord& record);
    static AzimuthPair _getAosLosAzimuth(const PassRecord& record);
    // "9m 5s" from the AOS and LOS texts; "N/A" when either is missing or unreadable, or the
    // pass does not last a whole second.
    static QString _getPassDuration(const PassRecord& record);
    static QString _getSatelliteName(const PassRecord& record, NameRule rule);
    // "Started", "1d 1h", "3h 7m", "45m", "<1m" against the clock; "N/A" without a readable AOS.
    static QString _getTimeUntilPass(const PassRecord* aosValue);

    // DD-MM-YYYY / HH:MM:SS in local time or in UTC; "N/A" for nothing, the value's own text when
    // it does not parse.
    static QString _formatDate(const PassRecord* value);
    static QString _formatTime(const PassRecord* value);
    static QString _formatDateUtc(const PassRecord* value);
    static QString _formatTimeUtc(const PassRecord* value);

    // The number with exactly one decimal, a tie rounded up (12.25 gives "12.3").
    static QString oneDecimal(double value);
    // oneDecimal + "°".
    static QString _formatElevation(double value);
    // One of the eight compass points; "N/A" for nothing. A sector's lower edge belongs to it.
    static QString _azimuthToDirection(std::optional<double> azimuth);

    static QColor _getQualityColor(const QString& quality) {
        return PassQuality::backgroundColor(quality);
    }
    static QColor _getQualityTextColor(const QString& quality) {
        return PassQuality::textColor(quality);
    }

    static QString _padZero(qint64 value);

    // A whole decimal number with an optional sign; blanks around it do not count. Nothing for
    // anything else, and for a number beyond 64 bits.
    static std::optional<qint64> wholeNumber(const QString& text);

    // The start typed into the form: "DD-MM-YYYY" and "HH:MM" as local time. Out-of-range values
    // carry over into the next larger unit as the calendar does (day 32 of January is
    // 1 February, 10:60 is 11:00); a wall time that a clock change skips moves on by the gap.
    // Nothing when the texts are not three and two whole numbers, or the result is beyond what
    // a date-time holds.
    static std::optional<QDateTime> _parseDateTime(const QString& dateText,
                                                   const QString& timeText);
    // The form's texts for a date-time, without conversion.
    static QString _formatDateForInput(const QDateTime& dateTime);
    static QString _formatTimeForInput(const QDateTime& dateTime);
};
