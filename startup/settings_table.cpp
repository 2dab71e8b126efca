// SPDX-License-Identifier: GPL-2.0-or-later
#include "startup/settings.h"

#include <array>
#include <cstdio>

namespace sdlfe::own {

namespace {

using Id = SettingId;

// The help texts of two rows quote status-line words; the defaults text
// escapes those quotes. send_update_counts names the counting address's host
// so that the player sees where the counts go.
constexpr std::array<Setting, setting_count> rows = {{
    {Id::catalog_every_hours, "catalog_every_hours", 4, 4, 168, false, true, "hours",
     "the games catalog fetched again while the launcher stays open"},
    {Id::catalog_at_start, "catalog_at_start", 1, 0, 1, true, false, "1 on, 0 off",
     "the games catalog fetched at the start (off: new games only on CHECK FOR UPDATES)"},
    {Id::catalog_seconds, "catalog_seconds", 15, 5, 120, true, false, "seconds",
     "time allowed for the catalog, and again for its signature"},
    {Id::art_seconds, "art_seconds", 15, 5, 120, true, false, "seconds",
     "time allowed for a badge or card the catalog names"},
    {Id::releases_seconds, "releases_seconds", 15, 5, 120, true, false, "seconds",
     "time allowed for a game's releases list"},
    {Id::releases_count, "releases_count", 20, 10, 40, true, false, "releases",
     "releases asked for in each game's list"},
    {Id::update_check_seconds, "update_check_seconds", 20, 5, 120, true, false, "seconds",
     "time allowed for the launcher's own releases list"},
    {Id::update_check_count, "update_check_count", 40, 20, 100, true, false, "releases",
     "releases asked for in the launcher's list"},
    {Id::sums_seconds, "sums_seconds", 60, 15, 300, true, false, "seconds",
     "time allowed for a package's SHA256SUMS"},
    {Id::sums_signature_seconds, "sums_signature_seconds", 30, 10, 300, true, false, "seconds",
     "time allowed for its signature"},
    {Id::download_connect_seconds, "download_connect_seconds", 20, 5, 120, true, false, "seconds",
     "a download gives up when it cannot connect in this long"},
    {Id::download_slow_bytes_per_second, "download_slow_bytes_per_second", 1024, 1, 65536, true, false,
     "bytes a second", "a download slower than this..."},
    {Id::download_slow_seconds, "download_slow_seconds", 60, 15, 600, true, false, "seconds",
     "...for this long is given up"},
    {Id::download_switch_after_seconds, "download_switch_after_seconds", 60, 15, 1800, true, false, "seconds",
     "a game's original files: a source is left for the next one listed only after this long..."},
    {Id::download_switch_window_seconds, "download_switch_window_seconds", 30, 10, 300, true, false, "seconds",
     "...its speed the average over this long..."},
    {Id::download_switch_bytes_per_second, "download_switch_bytes_per_second", 262144, 0, 10485760, true, false,
     "bytes a second", "...when slower than this (0: never)..."},
    {Id::download_switch_max_seconds, "download_switch_max_seconds", 1200, 0, 7200, true, false, "seconds",
     "...or when at that speed it would end after this long (0: never). The last source is never left"},
    {Id::game_first_frame_seconds, "game_first_frame_seconds", 20, 5, 300, false, false, "seconds",
     "after PLAY, how long before the status line says the game is slow to start"},
    {Id::game_status_seconds, "game_status_seconds", 10, 3, 120, true, false, "seconds",
     "time allowed for a game's status at the start"},
    {Id::game_status_press_seconds, "game_status_press_seconds", 30, 5, 300, true, false, "seconds",
     "the same, asked again when PLAY finds it unknown"},
    {Id::game_setup_describe_seconds, "game_setup_describe_seconds", 10, 3, 60, true, false, "seconds",
     "time allowed for a game to say what its setup offers"},
    {Id::game_setup_search_seconds, "game_setup_search_seconds", 120, 30, 600, true, false, "seconds",
     "time allowed for a game's search for its files"},
    {Id::mac_disk_image_seconds, "mac_disk_image_seconds", 120, 30, 600, true, false, "seconds",
     "Mac: time allowed to open an update's or a game's disk image"},
    {Id::linux_appimage_seconds, "linux_appimage_seconds", 600, 60, 3600, true, false, "seconds",
     "Linux: time allowed to unpack a game's AppImage"},
    {Id::windows_uninstaller_seconds, "windows_uninstaller_seconds", 300, 60, 1800, true, false, "seconds",
     "Windows: time allowed for a game's own uninstaller"},
    {Id::bar_setup_share, "bar_setup_share", 0.15, 0, 0.5, false, false, "fraction",
     "the setting-up step's share of one progress bar"},
    {Id::bar_speed_seconds, "bar_speed_seconds", 5, 1, 30, false, false, "seconds",
     "the speed shown is the average over this long"},
    {Id::bar_starting_seconds, "bar_starting_seconds", 2, 0, 10, false, false, "seconds",
     "\"starting...\" until the bytes have come this long"},
    {Id::bar_waiting_seconds, "bar_waiting_seconds", 10, 3, 120, false, false, "seconds",
     "\"waiting for the server...\" after this long without a byte"},
    {Id::log_progress_seconds, "log_progress_seconds", 1, 1, 60, false, false, "seconds",
     "a running download's log line at most this often"},
    {Id::window_width, "window_width", 1280, 640, 7680, true, false, "pixels",
     "the window's width at the start (--window WxH wins)"},
    {Id::window_height, "window_height", 720, 360, 4320, true, false, "pixels", "its height"},
    {Id::vsync, "vsync", 1, 0, 1, true, false, "1 on, 0 off", "frames paced to the display"},
    {Id::frames_without_vsync, "frames_without_vsync", 60, 30, 240, true, false, "a second",
     "frames a second when vsync is off"},
    {Id::hidden_wake_ms, "hidden_wake_ms", 100, 50, 500, true, false, "milliseconds",
     "while covered, minimized or behind a game, the launcher wakes this often"},
    {Id::sound_hover_volume, "sound_hover_volume", 0.7, 0, 1, false, false, "0 to 1", "the menu's rollover sound"},
    {Id::sound_select_volume, "sound_select_volume", 1, 0, 1, false, false, "0 to 1", "the menu's select sound"},
    {Id::send_update_counts, "send_update_counts", 1, 0, 1, true, false, "1 on, 0 off (or true, false)",
     "after an install or update, tell counts.hexfall.games which game and versions (counts only, nothing about "
     "you)"},
}};

// Checked at compile time: row i must carry the id whose number is i, so a row's position in the
// table equals its id's number. An id added without a row in its place, or rows put out of order,
// stops the build here rather than pairing a key with the wrong id.
constexpr bool rows_in_id_order()
{
    for (int i = 0; i < setting_count; ++i) {
        if (static_cast<int>(rows[i].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(rows_in_id_order(), "the settings table must be in id order");

// Written into the "_read_me" string without escaping, which holds because this text has no double
// quotes or backslashes.
constexpr const char* read_me =
    "The launcher's settings, each at its default. To change one, copy this file into the launcher's data folder "
    "and edit that copy (this one is replaced by every update). Out of range: the nearest end is used; anything "
    "else wrong: the default. The log says which.";

// Copies the text and puts a backslash before each double quote, so that a help text stays inside
// its JSON string: the bar_starting_seconds help, which begins with "starting..." in quotes, comes
// out with \" on each side instead. No other character is changed.
std::string escape_quotes(const char* text)
{
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '"') {
            out.push_back('\\');
        }
        out.push_back(*p);
    }
    return out;
}

}  // namespace

// The vector is built from the constexpr rows on the first call only, as a function-local static
// whose set-up C++ makes thread-safe. It is returned by reference and lives until the program
// ends.
const std::vector<Setting>& settings_table()
{
    static const std::vector<Setting> table(rows.begin(), rows.end());
    return table;
}

// %.10g keeps at most ten significant digits and drops trailing zeros, so 0.15 prints as 0.15 and
// 262144 as 262144 rather than 262144.000000. Any such output fits the 64-byte buffer.
std::string number_text(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

// Builds the JSON by hand: a "version" member, the "_read_me" member, then two members per row in
// table order, the setting at its default and an underscored twin holding a text. For
// catalog_every_hours that gives "catalog_every_hours": 4 and "_catalog_every_hours": "4 to 168
// (or 0, off), hours: the games catalog fetched again while the launcher stays open".
std::string settings_defaults_text()
{
    std::string text = "{\n";
    text += "  \"version\": 1,\n";
    text += "  \"_read_me\": \"";
    text += read_me;
    text += "\",\n";
    const std::vector<Setting>& table = settings_table();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Setting& row = table[i];
        text += "  \"";
        text += row.key;
        // Fractional defaults come out in short form: bar_setup_share writes 0.15 and
        // sound_hover_volume writes 0.7.
        text += "\": " + number_text(row.default_value) + ",\n";
        text += "  \"_";
        text += row.key;
        // The range uses min and max as stored: download_switch_bytes_per_second gives "0 to
        // 10485760, bytes a second: ...".
        text += "\": \"" + number_text(row.min) + " to " + number_text(row.max);
        // Only catalog_every_hours sets zero_off, so only its text gains "(or 0, off)". Rows whose
        // min is 0 already show 0 in the range.
        if (row.zero_off) {
            text += " (or 0, off)";
        }
        text += ", ";
        text += row.unit;
        // The help text is the only part escaped; the keys, units and numbers in this table hold
        // no quotes.
        text += ": " + escape_quotes(row.help) + "\"";
        // JSON allows no comma after the last member, so the last row ends with a bare line feed
        // before the closing brace.
        text += i + 1 < table.size() ? ",\n" : "\n";
    }
    text += "}\n";
    return text;
}

}  // namespace sdlfe::own
