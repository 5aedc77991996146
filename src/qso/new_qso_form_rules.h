#pragma once

#include "app/catalogue/satellite_defaults.h"
#include "qso/qso_record.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The ten texts of the New-QSO form, in the order of its rows.
struct QsoFormTexts {
    QString callsign;
    QString grid;
    QString date;
    QString time;
    QString satellite;
    QString mode;
    QString txBand;
    QString txFreq;
    QString rxBand;
    QString rxFreq;

    bool operator==(const QsoFormTexts&) const = default;
};

// What the preset button does with the satellite field's text.
struct SatelliteDefaultsFill {
    std::optional<SatelliteDefaults> defaults; // set the five fields from it when present
    QString message;
};

// The rules of the New-QSO form that need no window: how typed texts become a stored record,
// when the form counts as filled, which satellites the field suggests, and the texts of the
// date, time and preset buttons. The page wires its fields to these.
class NewQsoFormRules {
public:
    // "1430", "14:30" and "143000" as "14:30:00"; "14:30:00" kept; anything else (2:30, 14.30)
    // trimmed but otherwise as typed. Only ASCII digits count; hours and minutes are not
    // range-checked.
    static QString _normalizeTimeFormat(const QString& text);

    // The ten values as they are stored: callsign, grid, mode and both bands trimmed and
    // upper-cased; date, satellite and both frequencies trimmed; the time normalised.
    static QsoFormTexts storedValues(const QsoFormTexts& typed);

    // Every text holds at least one character; blanks count.
    static bool allFieldsFilled(const QsoFormTexts& typed);

    // A new contact from the form: own callsign and grid are the defaults upper-cased (not
    // trimmed), the creation timestamp is `timestamp`.
    static QsoRecord newRecord(const QsoFormTexts& typed, const QString& defaultCallsign,
                               const QString& defaultGrid, const QsoTimestamp& timestamp);
    // The edited contact: the form's values and today's own callsign and grid over `existing`,
    // whose creation timestamp stays.
    static QsoRecord updatedRecord(const QsoRecord& existing, const QsoFormTexts& typed,
                                   const QString& defaultCallsign, const QString& defaultGrid);
    // The form filled from a stored record, its texts as they are.
    static QsoFormTexts textsOf(const QsoRecord& record);

    // Catalogue names, in catalogue order, whose lower-case form contains the typed text
    // lower-cased (not trimmed); none for an empty text.
    static QStringList satelliteSuggestions(const QString& typed);

    // The date ("yyyyMMdd") and time ("HH:mm:ss", 24-hour) texts of `now` in UTC, in English
    // (United States) formatting.
    static QString utcDateText(const QDateTime& now);
    static QString utcTimeText(const QDateTime& now);

    // The preset for the satellite field's text, and the message that goes with it.
    static SatelliteDefaultsFill satelliteDefaultsFor(const QString& satelliteText);
};
