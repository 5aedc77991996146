#pragma once

// The four alert settings. It catches nothing: a failing store or a value of another type reaches
// the caller as PreferencesError. The store is looked up on every call, so a replaced store (the
// settings page's reset, tests) is always the one read.
class NotificationSettingsManager {
public:
    static NotificationSettingsManager& _instance();

    bool isNotificationEnabled(); // "notif_enabled", false when absent
    bool isSoundEnabled();        // "notif_sound_enabled", true when absent
    bool isVibrationEnabled();    // "notif_vibration_enabled", true when absent
    int getMinutesBefore();       // "notif_minutes_before", 5 when absent

    void setNotificationEnabled(bool enabled);
    void setSoundEnabled(bool enabled);
    void setVibrationEnabled(bool enabled);
    void setMinutesBefore(int minutes);

private:
    NotificationSettingsManager() = default;
};
