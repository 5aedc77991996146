/*
 * Reads and writes the four alert settings straight through the global Preferences store. Each
 * getter falls back to its SettingsDefaults value when the key is absent. No value is cached, so
 * every call sees the store's current contents.
 */
#include "app/alerts/notification_settings_manager.h"

#include "app/settings/preference_keys.h"
#include "app/settings/settings_values.h"

#include "platform/preferences.h"

// The function-local static is built on first use. It holds no state, so it is only a shared way
// in.
NotificationSettingsManager& NotificationSettingsManager::_instance() {
    static NotificationSettingsManager manager;
    return manager;
}

bool NotificationSettingsManager::isNotificationEnabled() {
    return Preferences::instance()
        ->getBool(PrefKeys::notifEnabled)
        .value_or(SettingsDefaults::notificationsEnabled);
}

bool NotificationSettingsManager::isSoundEnabled() {
    return Preferences::instance()
        ->getBool(PrefKeys::notifSoundEnabled)
        .value_or(SettingsDefaults::soundEnabled);
}

bool NotificationSettingsManager::isVibrationEnabled() {
    return Preferences::instance()
        ->getBool(PrefKeys::notifVibrationEnabled)
        .value_or(SettingsDefaults::vibrationEnabled);
}

// The stored integer, or the default, is passed through int().
int NotificationSettingsManager::getMinutesBefore() {
    return int(Preferences::instance()
                   ->getInt(PrefKeys::notifMinutesBefore)
                   .value_or(SettingsDefaults::minutesBefore));
}

void NotificationSettingsManager::setNotificationEnabled(bool enabled) {
    Preferences::instance()->setBool(PrefKeys::notifEnabled, enabled);
}

void NotificationSettingsManager::setSoundEnabled(bool enabled) {
    Preferences::instance()->setBool(PrefKeys::notifSoundEnabled, enabled);
}

void NotificationSettingsManager::setVibrationEnabled(bool enabled) {
    Preferences::instance()->setBool(PrefKeys::notifVibrationEnabled, enabled);
}

// Any int is stored as given. No range is checked here.
void NotificationSettingsManager::setMinutesBefore(int minutes) {
    Preferences::instance()->setInt(PrefKeys::notifMinutesBefore, minutes);
}
