/*
 * Creates one shared notifier on first use and hands it to every caller.
 */
#include "app/settings/location_settings_notifier.h"

// Made on the first call and kept for the rest of the run; every later call returns the same
// object.
LocationSettingsNotifier* LocationSettingsNotifier::_instance() {
    static auto* instance = new LocationSettingsNotifier();
    return instance;
}
