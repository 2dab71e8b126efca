// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef STARTUP_SETTINGS_H
#define STARTUP_SETTINGS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The launcher's 38 tunable numbers. Each has a default and bounds; the
// values come from the defaults, then from "launcher-settings.json" in the
// assets folder and then from the player's copy in the write folder.
// They are written once at start-up on the main thread and only read after.
namespace sdlfe::own {

enum class SettingId : std::int32_t {
    catalog_every_hours = 0,
    catalog_at_start,
    catalog_seconds,
    art_seconds,
    releases_seconds,
    releases_count,
    update_check_seconds,
    update_check_count,
    sums_seconds,
    sums_signature_seconds,
    download_connect_seconds,
    download_slow_bytes_per_second,
    download_slow_seconds,
    download_switch_after_seconds,
    download_switch_window_seconds,
    download_switch_bytes_per_second,
    download_switch_max_seconds,
    game_first_frame_seconds,
    game_status_seconds,
    game_status_press_seconds,
    game_setup_describe_seconds,
    game_setup_search_seconds,
    mac_disk_image_seconds,
    linux_appimage_seconds,
    windows_uninstaller_seconds,
    bar_setup_share,
    bar_speed_seconds,
    bar_starting_seconds,
    bar_waiting_seconds,
    log_progress_seconds,
    window_width,
    window_height,
    vsync,
    frames_without_vsync,
    hidden_wake_ms,
    sound_hover_volume,
    sound_select_volume,
    send_update_counts,
};

constexpr int setting_count = 38;

// One row of the settings table.
struct Setting {
    SettingId id = SettingId::catalog_every_hours;
    const char* key = "";
    double default_value = 0;
    double min = 0;
    double max = 0;
    bool whole = false;     // values are rounded to a whole number
    bool zero_off = false;  // 0 is accepted below min and means off
    const char* unit = "";
    const char* help = "";
};

// The 38 rows in id order.
const std::vector<Setting>& settings_table();

// The current value; the defaults until something filled the values. An id
// outside the table gives 0.
double setting(SettingId id);

// Every value back to its default.
void reset_settings();

// Fills the values from the defaults, then from "launcher-settings.json" in
// `assets_folder` and then in `write_folder` (an empty folder is skipped), and
// returns the log lines, without the launcher's prefix or a line feed.
std::vector<std::string> read_settings(const std::string& assets_folder, const std::string& write_folder);

// Applies one settings file's members over the current values; `name` is the
// file's path as it appears in the log lines appended to `lines`.
void apply_settings_text(std::string_view text, const std::string& name, std::vector<std::string>& lines);

// A "launcher-settings.json" text that holds every setting at its default,
// each with a comment member giving its range, unit and help.
std::string settings_defaults_text();

// The number printed with "%.10g".
std::string number_text(double value);

}  // namespace sdlfe::own

#endif
