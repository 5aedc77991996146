/*
 * Reads the station defaults and the per-satellite flags from the Preferences store through one
 * instance made on first use. Each getter fetches the store again through _initPrefs() and reads
 * one key. A missing key gives SettingsDefaults::satelliteEnabled for a satellite and an empty
 * string for a text.
 */
#include "app/settings/settings_manager.h"

#include "app/catalogue/satellite_defaults.h"
#include "app/settings/preference_keys.h"
#include "app/settings/settings_values.h"

#include "platform/preferences.h"

SettingsManager& SettingsManager::_instance() {
    static SettingsManager instance;
    return instance;
}

void SettingsManager::_initPrefs() {
    // Looked up on every call rather than cached once, so a store replaced by a test is seen.
    _prefs = Preferences::instance();
}

bool SettingsManager::getSatelliteEnabled(const QString& name) {
    _initPrefs();
    if (!_prefs)
        return SettingsDefaults::satelliteEnabled;
    // The key is PrefKeys::satPrefix followed by the exact name, so names that differ only in case
    // are separate keys.
    return _prefs->getBool(PrefKeys::satPrefix + name).value_or(SettingsDefaults::satelliteEnabled);
}

QStringList SettingsManager::getEnabledSatellites() {
    QStringList enabled;
    // The result keeps the order of supportedSatellites and holds only names from that list.
    for (const QString& name : supportedSatellites) {
        if (getSatelliteEnabled(name))
            enabled << name;
    }
    return enabled;
}

QString SettingsManager::getDefaultGridLocation() {
    _initPrefs();
    return _prefs->getString(PrefKeys::defaultGridLocation).value_or(QString());
}

QString SettingsManager::getDefaultCallsign() {
    _initPrefs();
    return _prefs->getString(PrefKeys::defaultCallsign).value_or(QString());
}
