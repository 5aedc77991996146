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
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}")));
    if (!pattern.match(value).hasMatch())
        return QStringLiteral("Please enter a valid email address");
    return std::nullopt;
}

std::optional<QString> SettingsValues::validateApiKey(const QString& text) {
    const QString value = text.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    if (value.size() < 10)
        return QStringLiteral("API key seems too short");
    if (text.size() >= kApiKeyFieldLimit)
        return QStringLiteral("API key is too long: it may have been cut off");
    if (!value.contains('-'))
        return QStringLiteral("API key format should contain dashes (-)");
    return std::nullopt;
}

SettingsValues::SettingsValues() {
    for (const QString& name : supportedSatellites)
        satelliteEnabled.append({name, SettingsDefaults::satelliteEnabled});
}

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
            break;
        case Row::Satellites:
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

void SettingsValues::storeAll(const KeyWriter& writeKey,
                              std::function<void(const QString& error)> done) const {
    try {
        store(Row::Email, Row::MinPassAngle);
    } catch (const std::exception& e) {
        done(QString::fromUtf8(e.what()));
        return;
    }
    auto rest = [values = *this, done] {
        try {
            values.store(Row::Satellites, Row::DarkMode);
        } catch (const std::exception& e) {
            done(QString::fromUtf8(e.what()));
            return;
        }
        done(QString());
    };
    if (!writeKey) {
        rest();
        return;
    }
    writeKey(apiKey, [rest, done](QString error) {
        if (!error.isEmpty())
            done(error);
        else
            rest();
    });
}

SettingsValues::Loaded SettingsValues::load(QString* failure) {
    Loaded reached = Loaded::Nothing;
    // The lead time is read with the flags but shown with the angle.
    int storedMinutes = SettingsDefaults::minutesBefore;
    try {
        Preferences* prefs = Preferences::instance();
        NotificationSettingsManager& alerts = NotificationSettingsManager::_instance();
        notificationsEnabled = alerts.isNotificationEnabled();
        soundEnabled = alerts.isSoundEnabled();
        vibrationEnabled = alerts.isVibrationEnabled();
        storedMinutes = alerts.getMinutesBefore();
        gridHuntingEnabled = prefs->getBool(PrefKeys::gridHuntingEnabled)
                                 .value_or(SettingsDefaults::gridHuntingEnabled);
        placeWorkedGrids =
            prefs->getBool(PrefKeys::placeWorkedGrids).value_or(SettingsDefaults::placeWorkedGrids);
        placeCoverageCircles = prefs->getBool(PrefKeys::placeCoverageCircles)
                                   .value_or(SettingsDefaults::placeCoverageCircles);
        placeGridLines =
            prefs->getBool(PrefKeys::placeGridLines).value_or(SettingsDefaults::placeGridLines);
        darkMode = prefs->getBool(PrefKeys::darkModeEnabled).value_or(SettingsDefaults::darkMode);
        reached = Loaded::Flags;

        email = prefs->getString(PrefKeys::defaultEmail).value_or(QString());
        gridLocation = prefs->getString(PrefKeys::defaultGridLocation).value_or(QString());
        callsign = prefs->getString(PrefKeys::defaultCallsign).value_or(QString());
        reached = Loaded::Texts;

        minPassAngle = std::clamp(
            prefs->getDouble(PrefKeys::minPassAngle).value_or(SettingsDefaults::minPassAngle),
            kMinAngle, kMaxAngle);
        minutesBefore = std::clamp(double(storedMinutes), kMinMinutes, kMaxMinutes);
        for (auto& [name, enabled] : satelliteEnabled)
            enabled = prefs->getBool(PrefKeys::satPrefix + name)
                          .value_or(SettingsDefaults::satelliteEnabled);
        reached = Loaded::All;
    } catch (const std::exception& e) {
        if (failure)
            *failure = QString::fromUtf8(e.what());
    }
    return reached;
}
