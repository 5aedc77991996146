/*
 * Checks the e-mail and API key texts, and moves the settings page's values between this struct
 * and two stores: the preferences store and the notification settings manager. store walks a span
 * of rows in table order and writes each field to its store. storeAll splits the table around the
 * API key row, hands the key to a caller's writer and writes the later rows when that writer
 * answers. load reads in three stages and returns the last stage it completed, turning a mistyped
 * stored value into its default plus a record in unreadable, which unreadableMessage turns into
 * user text.
 */
#include "app/settings/settings_values.h"

#include "app/alerts/notification_settings_manager.h"
#include "app/catalogue/satellite_defaults.h"
#include "app/settings/preference_keys.h"

#include "platform/preferences.h"

#include <QRegularExpression>

#include <algorithm>

std::optional<QString> SettingsValues::validateEmail(const QString& text) {
    const QString value = text.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    // Built once, on the first call; anchoredPattern requires the whole trimmed text to match, so
    // an address with other words around it is refused.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}")));
    if (!pattern.match(value).hasMatch())
        return QStringLiteral("Please enter a valid email address");
    return std::nullopt;
}

// The rules run in order and the first failing one is reported: a nine-character key is "too
// short" even if it also has no dashes.
std::optional<QString> SettingsValues::validateApiKey(const QString& text) {
    const QString value = text.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    if (value.size() < 10)
        return QStringLiteral("API key seems too short");
    // Measured on the untrimmed text, because the field's limit counts everything typed or pasted,
    // spaces included; a key exactly at the limit is taken as cut.
    if (text.size() >= kApiKeyFieldLimit)
        return QStringLiteral("API key is too long: it may have been cut off");
    if (!value.contains('-'))
        return QStringLiteral("API key format should contain dashes (-)");
    return std::nullopt;
}

// The list follows supportedSatellites in order, each entry enabled; load and store walk only this
// list, so a satellite missing from it is neither read nor written.
SettingsValues::SettingsValues() {
    for (const QString& name : supportedSatellites)
        satelliteEnabled.append({name, SettingsDefaults::satelliteEnabled});
}

// Rows are numbered from 1, and the loop covers both ends; if first is after last, nothing is
// written. storeAll passes Email..MinPassAngle (1 to 4) and then Satellites..DarkMode (6 to 15),
// which together leave out only ApiKey.
void SettingsValues::store(Row first, Row last) const {
    Preferences* prefs = Preferences::instance();
    NotificationSettingsManager& alerts = NotificationSettingsManager::_instance();
    for (int r = int(first); r <= int(last); ++r) {
        switch (Row(r)) {
        case Row::Email:
            prefs->setString(PrefKeys::defaultEmail, email);
            break;
        case Row::GridLocation:
            prefs->setString(PrefKeys::defaultGridLocation, gridLocation);
            break;
        case Row::Callsign:
            prefs->setString(PrefKeys::defaultCallsign, callsign);
            break;
        case Row::MinPassAngle:
            prefs->setDouble(PrefKeys::minPassAngle, minPassAngle);
            break;
        case Row::ApiKey:
            // storeAll's key writer handles this row, so a span that includes it still writes
            // every other row.
            break;
        case Row::Satellites:
            // Each satellite has its own key, the shared prefix plus its name; the list as a whole
            // is not stored.
            for (const auto& [name, enabled] : satelliteEnabled)
                prefs->setBool(PrefKeys::satPrefix + name, enabled);
            break;
        case Row::NotificationsEnabled:
            alerts.setNotificationEnabled(notificationsEnabled);
            break;
        case Row::SoundEnabled:
            alerts.setSoundEnabled(soundEnabled);
            break;
        case Row::VibrationEnabled:
            alerts.setVibrationEnabled(vibrationEnabled);
            break;
        case Row::MinutesBefore:
            alerts.setMinutesBefore(int(minutesBefore)); // whole minutes, cut towards zero
            break;
        case Row::GridHuntingEnabled:
            prefs->setBool(PrefKeys::gridHuntingEnabled, gridHuntingEnabled);
            break;
        case Row::PlaceWorkedGrids:
            prefs->setBool(PrefKeys::placeWorkedGrids, placeWorkedGrids);
            break;
        case Row::PlaceCoverageCircles:
            prefs->setBool(PrefKeys::placeCoverageCircles, placeCoverageCircles);
            break;
        case Row::PlaceGridLines:
            prefs->setBool(PrefKeys::placeGridLines, placeGridLines);
            break;
        case Row::DarkMode:
            prefs->setBool(PrefKeys::darkModeEnabled, darkMode);
            break;
        }
    }
}

void SettingsValues::storeAll(const KeyWriter& writeKey, StoreDone done) const {
    try {
        store(Row::Email, Row::MinPassAngle);
    } catch (const std::exception& e) {
        // A failure in the first span ends the call here with an empty key error, and the key
        // writer is never called.
        done(QString::fromUtf8(e.what()), QString());
        return;
    }
    // The key lives in another store, which may be missing or locked: its failure must not cost
    // the rows after it, so they are written whatever it answers, and it is told apart.
    auto rest = [values = *this, done](const QString& keyError) {
        // Works on the copy captured by rest, not on this object, so the later rows are written
        // from the values as they stood when storeAll was called, even if the writer answers
        // later.
        try {
            values.store(Row::Satellites, Row::DarkMode);
        } catch (const std::exception& e) {
            done(QString::fromUtf8(e.what()), keyError);
            return;
        }
        done(QString(), keyError);
    };
    // With no writer, the later rows are written at once and the key error is empty.
    if (!writeKey) {
        rest(QString());
        return;
    }
    // The writer can answer now or later; either way, its error string goes to rest, which writes
    // rows 6 to 15 and then calls done.
    writeKey(apiKey, [rest](QString error) { rest(error); });
}

// Fields are assigned as they are read, but reached only moves on when a whole stage is done: an
// error while reading the callsign returns Flags, even though e-mail and grid location were
// already replaced.
SettingsValues::Loaded SettingsValues::load(QString* failure, QList<Unreadable>* unreadable) {
    Loaded reached = Loaded::Nothing;
    // A value stored with another type than its row's spoils that row alone: it reads as its
    // default and is named, so the rest of the page still shows what is stored.
    const auto guarded = [unreadable](Row row, const QString& name, auto read, auto fallback) {
        // Both the read and the fallback are returned, so they must have the same type; a
        // PreferencesError becomes the fallback plus a record, and any other exception escapes to
        // the outer catch and ends the load.
        try {
            return read();
        } catch (const PreferencesError&) {
            if (unreadable)
                unreadable->append({row, name});
            return fallback;
        }
    };
    // The lead time is read with the flags but shown with the angle.
    int storedMinutes = SettingsDefaults::minutesBefore;
    try {
        Preferences* prefs = Preferences::instance();
        NotificationSettingsManager& alerts = NotificationSettingsManager::_instance();
        // An absent key is not an error: value_or gives the row's default, and only a read that
        // raises is listed.
        const auto flag = [&](Row row, const char* key, const char* label, bool fallback) {
            return guarded(
                row, QString::fromUtf8(label),
                [&] { return prefs->getBool(QString::fromUtf8(key)).value_or(fallback); },
                fallback);
        };
        // Read through the alert manager, not by key; a PreferencesError from it falls back to the
        // SettingsDefaults value, as for the other rows.
        notificationsEnabled = guarded(
            Row::NotificationsEnabled, QStringLiteral("Enable Pass Notifications"),
            [&] { return alerts.isNotificationEnabled(); }, SettingsDefaults::notificationsEnabled);
        soundEnabled = guarded(
            Row::SoundEnabled, QStringLiteral("Sound Notification"),
            [&] { return alerts.isSoundEnabled(); }, SettingsDefaults::soundEnabled);
        vibrationEnabled = guarded(
            Row::VibrationEnabled, QStringLiteral("Vibration Notification"),
            [&] { return alerts.isVibrationEnabled(); }, SettingsDefaults::vibrationEnabled);
        // Kept in a local until the last stage, so a load that stops earlier leaves minutesBefore
        // as it was.
        storedMinutes = guarded(
            Row::MinutesBefore, QStringLiteral("Alert Minutes Before Pass"),
            [&] { return alerts.getMinutesBefore(); }, SettingsDefaults::minutesBefore);
        gridHuntingEnabled = flag(Row::GridHuntingEnabled, PrefKeys::gridHuntingEnabled,
                                  "Enable Grid Hunting", SettingsDefaults::gridHuntingEnabled);
        placeWorkedGrids =
            flag(Row::PlaceWorkedGrids, PrefKeys::placeWorkedGrids, "Place Worked Grids on the Map",
                 SettingsDefaults::placeWorkedGrids);
        placeCoverageCircles = flag(Row::PlaceCoverageCircles, PrefKeys::placeCoverageCircles,
                                    "Place Coverage Circles (6000km & 7000km)",
                                    SettingsDefaults::placeCoverageCircles);
        placeGridLines = flag(Row::PlaceGridLines, PrefKeys::placeGridLines,
                              "Place Grid Lines on the Map", SettingsDefaults::placeGridLines);
        darkMode = flag(Row::DarkMode, PrefKeys::darkModeEnabled, "Skelvor Dark Mode",
                        SettingsDefaults::darkMode);
        reached = Loaded::Flags;

        // An absent text and a mistyped one both read as empty.
        const auto text = [&](Row row, const char* key, const char* label) {
            return guarded(
                row, QString::fromUtf8(label),
                [&] { return prefs->getString(QString::fromUtf8(key)).value_or(QString()); },
                QString());
        };
        email = text(Row::Email, PrefKeys::defaultEmail, "Email Address");
        gridLocation =
            text(Row::GridLocation, PrefKeys::defaultGridLocation, "Default Grid Location");
        callsign = text(Row::Callsign, PrefKeys::defaultCallsign, "Callsign");
        reached = Loaded::Texts;

        // Clamped after the read: a stored 120 shows as 90 and -5 as 0. The store keeps the old
        // value until the next save.
        minPassAngle = std::clamp(guarded(
                                      Row::MinPassAngle, QStringLiteral("Minimum Pass Angle"),
                                      [&] {
                                          return prefs->getDouble(PrefKeys::minPassAngle)
                                              .value_or(SettingsDefaults::minPassAngle);
                                      },
                                      SettingsDefaults::minPassAngle),
                                  kMinAngle, kMaxAngle);
        // Widened to double and clamped: a stored 0 shows as 1, 500 as 240.
        minutesBefore = std::clamp(double(storedMinutes), kMinMinutes, kMaxMinutes);
        for (auto& [name, enabled] : satelliteEnabled) {
            const QString key = PrefKeys::satPrefix + name;
            // A mistyped satellite key is listed under that satellite's name, so the Satellites
            // row can appear several times in unreadable.
            enabled = guarded(
                Row::Satellites, name,
                [&] { return prefs->getBool(key).value_or(SettingsDefaults::satelliteEnabled); },
                SettingsDefaults::satelliteEnabled);
        }
        reached = Loaded::All;
    } catch (const std::exception& e) {
        // Only the message is kept; the return value tells the caller which stages hold stored
        // values.
        if (failure)
            *failure = QString::fromUtf8(e.what());
    }
    return reached;
}

// Each name is wrapped in curly quotes. One entry gives the singular sentence; several are joined
// with commas, as in “Callsign”, “Sound Notification”, with the plural wording.
QString SettingsValues::unreadableMessage(const QList<Unreadable>& unreadable) {
    if (unreadable.isEmpty())
        return QString();
    QStringList names;
    for (const auto& u : unreadable)
        names << QStringLiteral("\u201C") + u.name + QStringLiteral("\u201D");
    if (names.size() == 1)
        return QStringLiteral("The stored setting %1 could not be read and was reset")
            .arg(names.first());
    return QStringLiteral("The stored settings %1 could not be read and were reset")
        .arg(names.join(QStringLiteral(", ")));
}
