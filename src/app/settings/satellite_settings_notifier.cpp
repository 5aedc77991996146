/*
 * Hands out one notifier, created on first call and never deleted.
 */
#include "app/settings/satellite_settings_notifier.h"

SatelliteSettingsNotifier* SatelliteSettingsNotifier::_instance() {
    static auto* instance = new SatelliteSettingsNotifier();
    return instance;
}
