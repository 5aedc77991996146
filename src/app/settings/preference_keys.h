#pragma once

// Every key of the preferences store. Readers supply the value for an absent key themselves.
namespace PrefKeys {
inline constexpr const char* darkModeEnabled = "dark_mode_enabled";         // bool, false
inline constexpr const char* defaultEmail = "default_email";                // text, empty
inline constexpr const char* defaultGridLocation = "default_grid_location"; // text, empty
inline constexpr const char* defaultCallsign = "default_callsign";          // text, empty
inline constexpr const char* minPassAngle = "min_pass_angle";               // real, 0.0
inline constexpr const char* n2yoApiKey = "n2yo_api_key";    // credential store (see ApiKeyStore)
inline constexpr const char* satPrefix = "sat_";             // bool, true
inline constexpr const char* notifEnabled = "notif_enabled"; // bool, false
inline constexpr const char* notifSoundEnabled = "notif_sound_enabled";          // bool, true
inline constexpr const char* notifVibrationEnabled = "notif_vibration_enabled";  // bool, true
inline constexpr const char* notifMinutesBefore = "notif_minutes_before";        // int, 5
inline constexpr const char* gridHuntingEnabled = "grid_hunting_enabled";        // bool, false
inline constexpr const char* placeWorkedGrids = "place_worked_grids";            // bool, false
inline constexpr const char* placeCoverageCircles = "place_coverage_circles";    // bool, false
inline constexpr const char* placeGridLines = "place_grid_lines";                // bool, false
inline constexpr const char* scheduledNotifications = "scheduled_notifications"; // list, empty
inline constexpr const char* apiHitCounter = "api_hit_counter";                  // int, 0
inline constexpr const char* lastResetDate = "last_reset_date";                  // text, absent
inline constexpr const char* lastApiKey = "last_api_key";                        // text, empty
inline constexpr const char* usedApiKeysToday = "used_api_keys_today";           // list, empty
inline constexpr const char* firstTimeLaunch = "first_time_launch";              // bool, true
inline constexpr const char* gridLocation = "grid_location";                     // text

// Keys the settings page does not show: base URLs for running against local servers.
// Plain http is accepted only for a loopback host, since the API key travels in the path.
inline constexpr const char* devN2yoBaseUrl = "dev_n2yo_base_url";
inline constexpr const char* devTileUrlLight = "dev_tile_url_light";
inline constexpr const char* devTileUrlDark = "dev_tile_url_dark";
} // namespace PrefKeys
