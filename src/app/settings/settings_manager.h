#pragma once

#include <QString>
#include <QStringList>

class Preferences;

// Read-only access to the station defaults and the followed satellites. It catches nothing: a
// failing store or a value of another type reaches the caller as PreferencesError.
class SettingsManager {
public:
    static SettingsManager& _instance();

    bool getSatelliteEnabled(const QString& name);
    QStringList getEnabledSatellites();
    QString getDefaultGridLocation();
    QString getDefaultCallsign();

private:
    SettingsManager() = default;
    void _initPrefs();
    Preferences* _prefs = nullptr;
};
