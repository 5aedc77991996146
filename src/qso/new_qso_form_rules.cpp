/*
 * Turns the new-QSO form's typed texts into stored record values and back. storedValues trims
 * every field, upper-cases the call sign, grid, mode and bands, and brings the time into the
 * HH:MM:SS shape; newRecord and updatedRecord build on it to make or change a QsoRecord, and
 * textsOf fills the form from a record. The rest serve the form directly: the check that no field
 * is empty, satellite name suggestions, current UTC date and time texts in a fixed locale, and a
 * satellite's defaults with a message for the user.
 */
#include "qso/new_qso_form_rules.h"

#include <QLocale>

namespace {

// Only '0' to '9' pass; digits of other scripts, which QChar::isDigit would accept, do not.
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Whether `text` has exactly the shape of `pattern`, where '9' stands for an ASCII digit and
// any other character for itself.
bool hasShape(const QString& text, QStringView pattern) {
    if (text.size() != pattern.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Example: "12:34" against "99:99" passes; "12.34" fails on the '.'.
        if (pattern[i] == u'9' ? !isAsciiDigit(text[i]) : text[i] != pattern[i])
            return false;
    }
    return true;
}

// Qt's pattern letters for these two patterns are the same as the ones the form names.
const QLocale& usEnglish() {
    // Built once on first use and shared by the date and time texts, so their output does not
    // follow the user's locale.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

QString NewQsoFormRules::_normalizeTimeFormat(const QString& text) {
    const QString t = text.trimmed();
    // Example: " 1234 " is trimmed to "1234" and becomes "12:34:00"; "123456" becomes "12:34:56";
    // "12:34" gains ":00". Only the shape is tested, not the ranges of hours and minutes; text of
    // any other shape, such as "1:23", comes back trimmed but otherwise as typed.
    if (hasShape(t, u"99:99:99"))
        return t;
    if (hasShape(t, u"99:99"))
        return t + QStringLiteral(":00");
    if (hasShape(t, u"999999"))
        return t.mid(0, 2) + u':' + t.mid(2, 2) + u':' + t.mid(4, 2);
    if (hasShape(t, u"9999"))
        return t.mid(0, 2) + u':' + t.mid(2, 2) + QStringLiteral(":00");
    return t;
}

QsoFormTexts NewQsoFormRules::storedValues(const QsoFormTexts& typed) {
    // Positional, so the order must match the fields of QsoFormTexts as textsOf also lists them.
    // The date, satellite and frequencies are only trimmed, never upper-cased.
    return QsoFormTexts{
        typed.callsign.trimmed().toUpper(),
        typed.grid.trimmed().toUpper(),
        typed.date.trimmed(),
        _normalizeTimeFormat(typed.time),
        typed.satellite.trimmed(),
        typed.mode.trimmed().toUpper(),
        typed.txBand.trimmed().toUpper(),
        typed.txFreq.trimmed(),
        typed.rxBand.trimmed().toUpper(),
        typed.rxFreq.trimmed(),
    };
}

bool NewQsoFormRules::allFieldsFilled(const QsoFormTexts& t) {
    // Tests the texts as given, so a field of only spaces counts as filled unless the caller
    // passes it through storedValues first.
    for (const QString* text : {&t.callsign, &t.grid, &t.date, &t.time, &t.satellite, &t.mode,
                                &t.txBand, &t.txFreq, &t.rxBand, &t.rxFreq})
        if (text->isEmpty())
            return false;
    return true;
}

QsoRecord NewQsoFormRules::newRecord(const QsoFormTexts& typed, const QString& defaultCallsign,
                                     const QString& defaultGrid, const QsoTimestamp& timestamp) {
    const QsoFormTexts v = storedValues(typed);
    // QsoRecord takes its arguments in its own order (satellite before date, grid after mode), not
    // the form's. The defaults are upper-cased but not trimmed.
    return QsoRecord(v.callsign, v.satellite, v.date, v.time, v.mode, v.grid, v.txBand, v.txFreq,
                     v.rxBand, v.rxFreq, defaultCallsign.toUpper(), defaultGrid.toUpper(),
                     timestamp);
}

QsoRecord NewQsoFormRules::updatedRecord(const QsoRecord& existing, const QsoFormTexts& typed,
                                         const QString& defaultCallsign,
                                         const QString& defaultGrid) {
    const QsoFormTexts v = storedValues(typed);
    // The same stored values as newRecord, but no timestamp is passed; the record copied is the
    // existing one.
    return existing.copyWith(v.callsign, v.satellite, v.date, v.time, v.mode, v.grid, v.txBand,
                             v.txFreq, v.rxBand, v.rxFreq, defaultCallsign.toUpper(),
                             defaultGrid.toUpper());
}

QsoFormTexts NewQsoFormRules::textsOf(const QsoRecord& r) {
    // Fills the form in the field order storedValues uses, with the record's texts as they were
    // stored.
    return QsoFormTexts{r.callsign(), r.grid(),   r.qsoDate(), r.timeOn(), r.satellite(),
                        r.mode(),     r.txBand(), r.txFreq(),  r.rxBand(), r.rxFreq()};
}

QStringList NewQsoFormRules::satelliteSuggestions(const QString& typed) {
    QStringList result;
    // Empty text gives no suggestions rather than the whole list.
    if (typed.isEmpty())
        return result;
    const QString needle = typed.toLower();
    // A case-insensitive substring match that keeps the list's order: typed "o" matches every name
    // with an o or O anywhere in it.
    for (const QString& name : supportedSatellites)
        if (name.toLower().contains(needle))
            result.append(name);
    return result;
}

QString NewQsoFormRules::utcDateText(const QDateTime& now) {
    // Converted to UTC first; the pattern gives eight digits, year then month then day, with no
    // separators.
    return usEnglish().toString(now.toUTC(), QStringLiteral("yyyyMMdd"));
}

QString NewQsoFormRules::utcTimeText(const QDateTime& now) {
    // A 24-hour clock with seconds, the same shape _normalizeTimeFormat produces.
    return usEnglish().toString(now.toUTC(), QStringLiteral("HH:mm:ss"));
}

SatelliteDefaultsFill NewQsoFormRules::satelliteDefaultsFor(const QString& satelliteText) {
    const QString name = satelliteText.trimmed();
    // The message is for the user; a filled optional means the lookup found defaults.
    if (name.isEmpty())
        return {std::nullopt, QStringLiteral("Please enter a satellite name first")};
    // The name is looked up trimmed, in the case it was typed.
    std::optional<SatelliteDefaults> defaults = SatelliteDefaultsData::getDefaults(name);
    if (!defaults)
        return {std::nullopt, QStringLiteral("No defaults found for ") + name};
    return {std::move(defaults), QStringLiteral("Defaults loaded for ") + name};
}
