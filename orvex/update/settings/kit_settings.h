// The kit's tunable settings: built-in defaults, overridden in layers by the
// settings file beside the game's program, the catalog's values kept in the
// user folder's live settings file, and the settings file in the user
// folder. One process-wide copy, started once; readers take a copy whenever
// they need a value.
#ifndef ORVEX_UPDATE_SETTINGS_KIT_SETTINGS_H
#define ORVEX_UPDATE_SETTINGS_KIT_SETTINGS_H

#include <functional>
#include <string>
#include <vector>

namespace orvex {

// Takes one line of the settings' log; an empty hook logs nothing.
using SettingsLogHook = std::function<void(const std::string&)>;

// Every value lies within its bounds (inclusive) once read from a layer; the
// bounds are kept by apply_settings_json.
struct KitSettings {
    int hint_starts = 3;                    // 0..20; the in-game menu's SETUP hint shows when not 0
    double hint_seconds = 10;               // 3..60
    double hint_fade_in_seconds = 0.4;      // 0..2
    double hint_fade_out_seconds = 0.8;     // 0..3
    double update_notice_seconds = 15;      // 3..60
    int check_listed = 6;                   // 1..50; file names a file check's result lists
    double click_volume = 1.0;              // 0..1
    double hover_volume = 0.7;              // 0..1
    std::string report_url;                 // empty (the game's own) or an https:// address
    std::vector<std::string> catalogs;      // empty (the game's own) or up to 5 https:// addresses
    int update_check_hours = 24;            // 12..720
    int catalog_seconds = 20;               // 5..120
    int releases_seconds = 20;              // 5..120
    int releases_count = 20;                // 10..40
    int sums_seconds = 20;                  // 10..300
    int count_seconds = 3;                  // 3..60
    int download_connect_seconds = 20;      // 5..120
    int download_slow_bytes_per_second = 1024;       // 1..65536
    int download_slow_seconds = 60;                  // 15..600
    int download_switch_after_seconds = 60;          // 15..1800
    int download_switch_window_seconds = 30;         // 10..300
    int download_switch_bytes_per_second = 262144;   // 0..10485760
    int download_switch_max_seconds = 1200;          // 0..7200
    int live_every_hours = 4;               // 1..168; the live settings file's refresh age

    bool operator==(const KitSettings&) const = default;
};

// The name of the settings file beside the game's program and in its user
// folder.
inline constexpr const char* kKitSettingsFileName = "setup-kit-settings.json";

// Starts the settings from the layers: the first call with a non-empty
// `program_folder` wins and keeps both folders and the hook; every other
// call changes nothing. The hook is called with the settings' lock held, so
// it must not call back into these functions.
void start_kit_settings(const std::string& program_folder, const std::string& user_folder, const SettingsLogHook& log);

// A copy of the current settings: the defaults before any start. Never
// reads a file.
KitSettings kit_settings();

// Puts `settings` in place and returns the settings to not started: a
// later start_kit_settings reads the layers again and replaces them.
void set_kit_settings(const KitSettings& settings);

} // namespace orvex

#endif
